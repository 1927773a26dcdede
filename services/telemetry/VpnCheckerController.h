#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "kit/SingletonMono.h"

namespace engine {
class CanvasGroup;
class GameObject;
class HttpRequest;
}  // namespace engine

namespace services {

// The server's verdict on this player.
struct ServerResponseData {
    bool isValidUser = false;
};

// Reads a reply body: a JSON object whose "isValidUser" is a boolean gives that verdict;
// any other body (not JSON, not an object, no such field, another kind) means not valid.
ServerResponseData ReadServerResponse(std::string_view body);
// The verdict of a whole reply: a transport error, no status or a status of 400 and above
// mean not valid whatever the body says; otherwise the body decides.
ServerResponseData ReadServerReply(int status, std::string_view error, std::string_view body);

// Keeps the game behind a blocking layer while a VPN is up, unless the maker's server vouches
// for the player. The layer fades in at start and whenever the test is set back; it goes once
// a check passes: at once without a VPN interface, else when the server's verdict is "valid".
// A refused verdict shows a native warning whose "Try Again" checks again and whose dismissal
// quits. At most one check waits for the advertising id or the server at a time.
//
// For the ad initializer that waits on it: subscribe to onTestPassedChanged (raised on the
// main thread, synchronously, whenever the value changes) and read isTestPassed() once after
// subscribing, as the test may already have passed. Main thread only, except adding and
// removing handlers.
class VpnCheckerController : public kit::SingletonMono<VpnCheckerController> {
  public:
    static constexpr const char* _MSG_HEADER = "Warning";
    static constexpr const char* _MSG_TEXT =
        "In order to play this game you must disable your VPN connection";
    static constexpr const char* _MSG_BTN = "Try Again";
    static constexpr const char* _MSG_NO_INTERNET_TEXT =
        "An internet connection is required to play this game, please check your internet "
        "connection and retry";
    static constexpr double TIMEOUT = 10.0;
    static constexpr const char* message_timeout =
        "Please check your internet connection and try again";

    // The layer's stable names, and its canvas order: above the game, its overlays and the
    // walkthrough (40), below the consent panel (45) and the native dialogs (80), which the
    // check may wait on.
    static constexpr const char* kCanvasName = "CanvasVpnChecker";
    static constexpr const char* kLayerName = "VpnBlockingLayer";
    static constexpr int kCanvasOrder = 44;
    // Start-up: the first check comes this long after the first frame; the per-frame check
    // only after kIdleCheckAfterSeconds of engine time.
    static constexpr double kFirstCheckSeconds = 2.0;
    static constexpr double kIdleCheckAfterSeconds = 5.0;
    static constexpr double kDialogRetrySeconds = 0.3;
    static constexpr double kTryAgainSeconds = 0.5;
    static constexpr double kPanelCheckSeconds = 0.5;
    static constexpr double kFocusRecheckSeconds = 5.0;
    // Alpha per second of a fade: a whole fade takes an eighth of a second.
    static constexpr double kFadeSpeed = 8.0;

    // The blocking layer, with a CanvasGroup (added when missing) and a Button whose tap checks
    // again. Set it before the object wakes to use the scene's own; otherwise a plain one is
    // built (InitPanel).
    engine::Ref<engine::GameObject> _panel;

    // VPN app packages CheckVpnByApplication looks for; setting services.vpn.packages.
    std::vector<std::string> packages;
    // "###VpnCheck: " lines; setting services.vpn.log (default true).
    bool isLog = true;

    bool isTestPassed() const { return _isTestPassed; }
    engine::Event<bool> onTestPassedChanged;

    // A verdict is at hand, and what it said; a request waits for the id or the server.
    bool isDataRetrieved = false;
    ServerResponseData _severData;
    bool isRetrievingData = false;

    // One detection pass.
    void Check();
    // Sets the test back, forgets the verdict and checks again (the layer's tap).
    void CheckOnRestore();
    // The native dialogs' retry: forgets the verdict now and checks again half a second later.
    void TryAgain();
    void QuitApp();
    // A native dialog is up, or one of this checker's is on its way.
    bool isShowingMessage() const;

    // Some interface's name contains "tun0".
    static bool CheckVpnNetworkInterfaces();
    static bool IsVpnDetected() { return CheckVpnNetworkInterfaces(); }
    // Some package of `packages` is installed.
    bool CheckVpnByApplication() const;
    // endpoints.vpn_check + "?package=" + the app's identifier + "&gaid=" + the filtered
    // advertising id, both percent-encoded; kept as the last request address.
    std::string GetRequestURI();
    const std::string& requestUri() const { return _requestUri; }

    // The layer is up (shown or fading); its alpha.
    bool IsLayerUp() const;
    float LayerAlpha() const;

    void Log(std::string_view msg) const;

  protected:
    void AwakeSingleton() override;
    void OnDestroySingleton() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void OnDisable() override;

  private:
    void SetIsTestPassed(bool value);
    void InitPanel();
    // Takes `_panel` as the layer: its canvas group (added when missing) and its tap.
    void AdoptPanel();
    void SetPanelState(bool isActive);
    engine::Routine Transition();
    void _OnVpnFoundHandler();
    void _OnVpnNotFoundHandler();
    void ShowMessage();
    // A one-button native message of this checker; `onAction` is TryAgain.
    void ShowNotice(std::string title, std::string text, std::string button, bool quitOnDismiss);
    // Sets the test back and forgets the verdict; a request under way is aborted, as its
    // answer would be stale.
    void ResetVerdict();
    void RequestWhenIdIsSet();
    static engine::Routine RequestData(engine::Ref<VpnCheckerController> self);

    engine::Ref<engine::CanvasGroup> _cg;
    engine::RoutineHandle _transition;
    bool _transitionRunning = false;
    bool _targetState = false;
    bool _isTestPassed = false;
    double _updTimer = 0.0;
    std::string _requestUri;
    // A check waits out a native dialog / a TryAgain waits its half second.
    bool checkPostponed_ = false;
    bool retryPending_ = false;
    // One of this checker's messages is queued or up.
    bool messagePending_ = false;
    // Bumped by every reset: a reply to a request sent before it is dropped.
    std::uint64_t generation_ = 0;
    std::weak_ptr<engine::HttpRequest> request_;
};

}  // namespace services
