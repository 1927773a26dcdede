/*
 * Keeps a dark layer over the game until a check passes, either because IsVpnDetected finds
 * nothing or because the server vouches for the player. Check is the one entry: a find leads to a
 * stored verdict, a new request or a notice, and RequestData calls Check again when it ends, so a
 * verdict is acted on in one place. Results go through SetIsTestPassed, which also sets the
 * direction of the layer's fade. The pending and retrieving flags keep dialogs and requests from
 * overlapping, and generation_ ties a reply to the check that asked for it.
 */
#include "services/telemetry/VpnCheckerController.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiBuild.h"
#include "kit/Flows.h"
#include "services/engagement/MobileNativePopupsController.h"
#include "services/telemetry/AppInstallChecker.h"
#include "services/telemetry/GAIDGetter.h"
#include "services/telemetry/QueryText.h"

namespace services {
namespace {

constexpr const char* kVpnInterface = "tun0";
constexpr const char* kDefaultEndpoint = "https://stats.ninefold.example/c/s";
// A reply body is logged up to this many bytes.
constexpr std::size_t kLoggedBodyBytes = 512;

// A transport error, no status, or a status of 400 and above: no verdict from the body.
bool ReplyFailed(long status, std::string_view error) {
    return !error.empty() || status < 1 || status >= 400;
}

bool NetworkReachable() {
    return engine::Device::internetReachability() != engine::NetworkReachability::NotReachable;
}

}  // namespace

ServerResponseData ReadServerResponse(std::string_view body) {
    ServerResponseData data;
    // An unparsable body, a missing field or a value that is not a boolean, such as the string
    // "true", leaves the default in place.
    try {
        const nlohmann::json reply = nlohmann::json::parse(body);
        if (!reply.is_object()) return data;
        auto field = reply.find("isValidUser");
        if (field != reply.end() && field->is_boolean()) data.isValidUser = field->get<bool>();
    } catch (const std::exception&) {
        // Not JSON: no vouching.
    }
    return data;
}

ServerResponseData ReadServerReply(int status, std::string_view error, std::string_view body) {
    // The body of a failed reply is not read, so an error page cannot vouch for the player.
    if (ReplyFailed(status, error)) return ServerResponseData{};
    return ReadServerResponse(body);
}

void VpnCheckerController::Log(std::string_view msg) const {
    if (isLog) engine::Log("###VpnCheck: " + std::string(msg));
}

void VpnCheckerController::AwakeSingleton() {
    isLog = engine::Settings::GetBool("services.vpn.log", true);
    packages = engine::Settings::GetStringList("services.vpn.packages");
    if (!_panel) InitPanel();
    AdoptPanel();
}

void VpnCheckerController::AdoptPanel() {
    engine::GameObject* panel = _panel.get();
    if (panel == nullptr) return;
    engine::CanvasGroup* group = panel->GetComponent<engine::CanvasGroup>();
    if (group == nullptr) group = &panel->AddComponent<engine::CanvasGroup>();
    _cg = engine::MakeRef(group);
    if (engine::Button* button = panel->GetComponent<engine::Button>()) {
        // Each call adds a listener, so adopt a panel once: a second call would make one tap run
        // two checks.
        button->onClick.Add([self = engine::MakeRef(this)] {
            if (VpnCheckerController* checker = self.get()) checker->CheckOnRestore();
        });
    }
    // Shown by the first fade, from transparent.
    panel->SetActive(false);
}

void VpnCheckerController::OnDestroySingleton() {
    // request_ owns nothing: it is empty once RequestData has let go of the request.
    if (std::shared_ptr<engine::HttpRequest> request = request_.lock()) request->Abort();
}

void VpnCheckerController::OnDisable() {
    // Its routines stopped with it; the next fade starts afresh.
    _transitionRunning = false;
}

// A translucent black veil over everything on a canvas of its own, taking every tap.
void VpnCheckerController::InitPanel() {
    Log("Init panel");
    engine::World& world = gameObject().world();
    engine::GameObject& canvas =
        engine::ui::CreateCanvas(world, kCanvasName, kCanvasOrder, {1080, 1920}, 0.5f);
    canvas.SetParent(&gameObject());
    engine::GameObject& layer = engine::ui::CreateChild(canvas, kLayerName);
    engine::ui::Stretch(layer);
    engine::Image& image = engine::ui::AddImage(layer, {0.0f, 0.0f, 0.0f, 0.5f});
    auto& button = layer.AddComponent<engine::Button>();
    button.SetTargetGraphic(&image);
    button.pressedTint = {1.0f, 1.0f, 1.0f, 1.0f};  // a tap shows no change
    _panel = layer.ref();
}

void VpnCheckerController::Start() {
    // The game starts out blocked: the test counts as failed until the first check,
    // kFirstCheckSeconds later or sooner if something else asks for one.
    SetIsTestPassed(false);
    kit::Flows::ActionDelayed(
        [self = engine::MakeRef(this)] {
            if (VpnCheckerController* checker = self.get()) checker->Check();
        },
        kFirstCheckSeconds);
}

void VpnCheckerController::SetIsTestPassed(bool value) {
    Log(std::string("SET isTestPassed TO ") + engine::log::TrueFalse(value));
    // Compared before the assignment; listeners hear of real changes only, and last, when the flag
    // and the layer's target already agree.
    const bool changed = value != _isTestPassed;
    _isTestPassed = value;
    // The reference is empty once the layer has been destroyed, for example with its scene; a new
    // one is built so that a failed test can still cover the game.
    if (!_panel) {
        InitPanel();
        AdoptPanel();
    }
    SetPanelState(!value);
    if (changed) onTestPassedChanged.Raise(value);
}

void VpnCheckerController::SetPanelState(bool isActive) {
    _targetState = isActive;
    // Only a layer on its way in takes taps: one fading out after a pass lets them through to
    // the game, rather than setting the test back with a check the player never asked for.
    if (engine::CanvasGroup* group = _cg.get()) group->SetBlocksRaycasts(isActive);
    if (_transitionRunning) return;
    // Set before the start, because Transition may clear it in its first step; set afterwards it
    // would stay true and block later fades.
    _transitionRunning = true;
    _transition = StartRoutine(Transition());
}

// Reads the target every frame, so a change in mid-fade turns it round.
engine::Routine VpnCheckerController::Transition() {
    engine::GameObject* panel = _panel.get();
    engine::CanvasGroup* group = _cg.get();
    if (panel == nullptr || group == nullptr) {
        _transitionRunning = false;
        co_return;
    }
    if (_targetState && !panel->activeSelf()) {
        group->SetAlpha(0.0f);
        panel->SetActive(true);
    }
    while (true) {
        const float step = static_cast<float>(engine::Time::deltaTime() * kFadeSpeed);
        // At a kFadeSpeed of 2 a frame of 0.1 seconds moves alpha by 0.2. Clamping keeps the last
        // step from overshooting: 0.9 goes to 1, not to 1.1.
        const float alpha = std::clamp(group->alpha() + (_targetState ? step : -step), 0.0f, 1.0f);
        group->SetAlpha(alpha);
        if (_targetState ? alpha >= 1.0f : alpha <= 0.0f) break;
        co_await engine::NextFrame{};
        // The layer may have gone with its scene meanwhile.
        panel = _panel.get();
        group = _cg.get();
        if (panel == nullptr || group == nullptr) {
            _transitionRunning = false;
            co_return;
        }
    }
    panel->SetActive(_targetState);
    _transitionRunning = false;
    _transition = {};
}

void VpnCheckerController::Update() {
    // Tested every frame until the test passes, so each kind of follow-up under way (dialog,
    // request, postponed check, retry) holds it back; otherwise they would pile up.
    if (!_isTestPassed && !isShowingMessage() && !isRetrievingData && !checkPostponed_ &&
        !retryPending_ && engine::Time::time() > kIdleCheckAfterSeconds) {
        Check();
    }
    _updTimer += engine::Time::deltaTime();
    // Equal values are the wrong pair: passed with the layer still wanted, or failed with it on
    // its way out.
    if (_updTimer >= kPanelCheckSeconds) {
        _updTimer = 0.0;
        // The layer's target is to be shown exactly while the test has not passed.
        if (_panel && _targetState == _isTestPassed) SetPanelState(!_targetState);
    }
}

void VpnCheckerController::OnApplicationFocus(bool focused) {
    if (!focused) return;
    // The network may have changed while the app was away, so the old verdict is dropped before
    // the check.
    ResetVerdict();
    Check();
    // A second look for a test still failing by then. Its reset also aborts a request still under
    // way from the first.
    kit::Flows::ActionDelayed(
        [self = engine::MakeRef(this)] {
            VpnCheckerController* checker = self.get();
            if (checker == nullptr || checker->_isTestPassed) return;
            checker->Log("Check by FOCUS_DELAYED - test is not passed");
            checker->ResetVerdict();
            checker->Check();
        },
        kFocusRecheckSeconds);
}

bool VpnCheckerController::isShowingMessage() const {
    return messagePending_ || MobileNativePopupsController::isShowingNow();
}

void VpnCheckerController::Check() {
    if (isShowingMessage()) {
        // One postponed check at a time, however often it is asked for meanwhile.
        if (checkPostponed_) return;
        checkPostponed_ = true;
        kit::Flows::ActionDelayed(
            [self = engine::MakeRef(this)] {
                if (VpnCheckerController* checker = self.get()) {
                    // Cleared first, so that Check can postpone itself again if a dialog is still
                    // up.
                    checker->checkPostponed_ = false;
                    checker->Check();
                }
            },
            kDialogRetrySeconds);
        return;
    }
    Log(">> CHECK");
    // The interfaces are read now: only the server's verdict needs the advertising id.
    if (IsVpnDetected()) {
        _OnVpnFoundHandler();
    } else {
        _OnVpnNotFoundHandler();
    }
}

void VpnCheckerController::_OnVpnNotFoundHandler() {
    SetIsTestPassed(true);
    Log("VPN not detected. Continue.");
}

void VpnCheckerController::_OnVpnFoundHandler() {
    Log("_OnVpnFoundHandler");
    if (isDataRetrieved) {
        if (_severData.isValidUser) {
            SetIsTestPassed(true);
            Log("VPN allowed. Continue.");
        } else {
            Log("VPN not allowed!");
            ShowMessage();
        }
        return;
    }
    // The request under way calls Check itself when it ends.
    if (isRetrievingData) return;
    if (NetworkReachable()) {
        RequestWhenIdIsSet();
        return;
    }
    Log("No internet connection");
    // Dismissing this notice only clears the pending flag; the frame loop then checks again.
    ShowNotice(" ", _MSG_NO_INTERNET_TEXT, "Ok", false);
}

void VpnCheckerController::ShowMessage() {
    if (isShowingMessage()) return;
    ShowNotice(_MSG_HEADER, _MSG_TEXT, _MSG_BTN, true);
}

void VpnCheckerController::ShowNotice(std::string title, std::string text, std::string button,
                                      bool quitOnDismiss) {
    MobileNativePopupsController* popups = MobileNativePopupsController::instance();
    // Without a popup controller nothing may be marked pending: no handler would come to clear the
    // flag, and checks would be postponed again and again.
    if (popups == nullptr) return;
    messagePending_ = true;
    const engine::Ref<VpnCheckerController> self = engine::MakeRef(this);
    std::function<void()> onDismiss;
    if (quitOnDismiss) {
        onDismiss = [self] {
            if (VpnCheckerController* checker = self.get()) {
                checker->messagePending_ = false;
                checker->QuitApp();
            }
        };
    }
    popups->ShowMessage(
        std::move(title), std::move(text), std::move(button),
        [self] {
            if (VpnCheckerController* checker = self.get()) {
                checker->messagePending_ = false;
                checker->TryAgain();
            }
        },
        onDismiss ? onDismiss : [self] {
            if (VpnCheckerController* checker = self.get()) checker->messagePending_ = false;
        });
}

// The verdict goes at once: a check that runs before the delayed one (a postponed one, or the
// frame loop's) would otherwise show the old refusal again without asking the server.
void VpnCheckerController::TryAgain() {
    Log("Try again click");
    isDataRetrieved = false;
    retryPending_ = true;  // the frame loop leaves the next check to it
    kit::Flows::ActionDelayed(
        [self = engine::MakeRef(this)] {
            VpnCheckerController* checker = self.get();
            if (checker == nullptr) return;
            checker->retryPending_ = false;
            checker->Check();
        },
        kTryAgainSeconds);
}

void VpnCheckerController::QuitApp() {
    Log("Quit app");
    engine::Application::Quit();
}

void VpnCheckerController::CheckOnRestore() {
    ResetVerdict();
    Check();
}

// Discards both the stored verdict and the one being asked for. A request started at generation 4
// finds 5 when it wakes, drops its reply and calls Check, which can ask anew; until then
// isRetrievingData stays true and keeps a second request from starting.
void VpnCheckerController::ResetVerdict() {
    SetIsTestPassed(false);
    isDataRetrieved = false;
    ++generation_;
    if (std::shared_ptr<engine::HttpRequest> request = request_.lock()) request->Abort();
}

bool VpnCheckerController::CheckVpnNetworkInterfaces() {
    const std::vector<std::string> names = engine::Device::networkInterfaceNames();
    return std::any_of(names.begin(), names.end(), [](const std::string& name) {
        // Matched anywhere in the name: "tun0" and "tun01" count, "tun1" does not.
        return name.find(kVpnInterface) != std::string::npos;
    });
}

bool VpnCheckerController::CheckVpnByApplication() const {
    for (const std::string& package : packages) {
        if (AppInstallChecker::CheckAppInstallation(package)) {
            Log("VPN Found " + package);
            return true;
        }
    }
    Log("NO VPN installed");
    return false;
}

std::string VpnCheckerController::GetRequestURI() {
    bool hadUserInfo = false;
    const std::string endpoint = WithoutUserInfo(
        engine::Settings::GetString("endpoints.vpn_check", kDefaultEndpoint), &hadUserInfo);
    if (hadUserInfo) {
        engine::LogError(
            "###VpnCheck: endpoints.vpn_check names a user or password; the check sends none");
    }
    // The endpoint must come without a query of its own, as "?package=" opens one here. Built for
    // each request, so it carries the advertising id of that moment.
    _requestUri = endpoint +
                  "?package=" + engine::PercentEncode(engine::Application::identifier()) +
                  "&gaid=" + engine::PercentEncode(GAIDGetter::gaid());
    return _requestUri;
}

bool VpnCheckerController::IsLayerUp() const {
    const engine::GameObject* panel = _panel.get();
    // Asks for the whole hierarchy: a layer that is active itself but under an inactive parent is
    // not up.
    return panel != nullptr && panel->activeInHierarchy();
}

float VpnCheckerController::LayerAlpha() const {
    const engine::CanvasGroup* group = _cg.get();
    return IsLayerUp() && group != nullptr ? group->alpha() : 0.0f;
}

// The request counts as under way from now, while it waits for the advertising id, so no
// second one is asked for meanwhile.
void VpnCheckerController::RequestWhenIdIsSet() {
    isRetrievingData = true;
    GAIDGetter::ExecuteOnAdvertisingId([self = engine::MakeRef(this)] {
        if (self) kit::Flows::StartFlow(RequestData(self));
    });
}

// Runs as a flow of its own, so the checker may be destroyed during the wait. It holds only a weak
// reference and looks the pointer up again afterwards.
engine::Routine VpnCheckerController::RequestData(engine::Ref<VpnCheckerController> self) {
    VpnCheckerController* checker = self.get();
    if (checker == nullptr) co_return;
    checker->isRetrievingData = true;
    // Read when the id is there, not when the request was asked for: a reset during the wait for
    // the id does not void it.
    const std::uint64_t generation = checker->generation_;
    const std::string uri = checker->GetRequestURI();
    engine::HttpOptions options = engine::Http::DefaultOptions();
    options.logFailures = false;  // the outcome is logged below
    std::shared_ptr<engine::HttpRequest> request =
        engine::Http::Get(uri, {{"vd", CheckVpnNetworkInterfaces() ? "true" : "false"}}, options);
    // Lets ResetVerdict and OnDestroySingleton abort the request; this coroutine's own pointer
    // keeps it alive.
    checker->request_ = request;

    // The request is not cancelled at the timeout; the check just stops waiting for it.
    auto timedOut = std::make_shared<bool>(false);
    kit::Flows::ActionDelayed([timedOut] { *timedOut = true; }, TIMEOUT);
    const engine::HttpRequest* pending = request.get();
    const bool* late = timedOut.get();
    co_await engine::WaitIdleUntil{[pending, late] { return pending->done() || *late; }};

    checker = self.get();
    if (checker == nullptr) co_return;
    checker->request_.reset();
    if (generation != checker->generation_) {
        checker->Log("= Request dropped: the check was reset");
    } else if (request->done()) {
        if (ReplyFailed(request->status(), request->error())) {
            checker->Log("= Request Error: " + request->error());
        } else {
            checker->Log("= Request responce: " +
                         engine::log::Excerpt(request->text(), kLoggedBodyBytes));
        }
        // A failed reply counts as retrieved too, with default data: Check then acts on it instead
        // of sending the next request at once.
        checker->_severData = ReadServerReply(request->status(), request->error(), request->text());
        checker->isDataRetrieved = true;
    } else if (!checker->_isTestPassed) {
        // No verdict is stored on a timeout. The notice marks itself pending, so the Check below
        // is postponed rather than asking the server again straight away.
        checker->ShowNotice("", message_timeout, "Ok", false);
    }
    // Cleared before Check, which would otherwise stop at this flag and ask for no new request
    // after a dropped one.
    checker->isRetrievingData = false;
    checker->Check();
}

}  // namespace services
