/*
 * Turns scores, amounts and custom pairs into GET addresses and sends them spaced by a throttle
 * interval. A submit builds the whole address at once and hands it to the base class, whose
 * consent gate leads to SendEvent; _Send then starts the request or parks the address in
 * _queueRequests, which _WaitQueue drains. The score cooldown sums points on game time before an
 * address exists, while the throttle spaces finished addresses on UTC time. AwakeSingleton has to
 * run before a submit, as it fills _serverList.
 */
#include "services/telemetry/NetworkStatsSender.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "kit/OrbLogger.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"
#include "services/telemetry/GAIDGetter.h"
#include "services/telemetry/QueryText.h"

namespace services {
namespace {

constexpr const char* kName = "appspot-stats-sender";
constexpr const char* kThrottleKey = "score_submit_throttle_time";
// Ends in a slash because _StatsStringBase appends "progress" directly; a configured
// endpoints.stats_base needs one too.
constexpr const char* kDefaultBase = "https://stats.ninefold.example/games/";

// "&name=value", both percent-encoded, so no reported text can add or end a parameter.
std::string Parameter(const std::string& name, const std::string& value) {
    // The leading "&" relies on the base address having opened the query with game_id: score 120
    // gives "&score=120".
    return "&" + engine::PercentEncode(name) + "=" + engine::PercentEncode(value);
}

const char* Flag(bool value) {
    return value ? "True" : "False";
}

// The id as a log line may show it.
std::string Shown(const std::string& id) {
    return kit::OrbLoggerSettings::IsLogSensitiveData() ? id : std::string("<id hidden>");
}

// `text` with the id, as sent, hidden unless the kit logger allows sensitive data.
std::string Hidden(std::string text, const std::string& id) {
    // An empty id has to leave here: an empty search text matches at every position, so the loop
    // below would insert text without end.
    if (id.empty() || kit::OrbLoggerSettings::IsLogSensitiveData()) return text;
    const std::string sent = engine::PercentEncode(id);
    for (std::size_t at = text.find(sent); at != std::string::npos; at = text.find(sent, at + 1)) {
        text.replace(at, sent.size(), Shown(id));
    }
    return text;
}

}  // namespace

void NetworkStatsSender::AwakeSingleton() {
    _name = kName;
    bool hadUserInfo = false;
    _serverList[ServerType::newServer] = WithoutUserInfo(
        engine::Settings::GetString("endpoints.stats_base", kDefaultBase), &hadUserInfo);
    if (hadUserInfo) {
        engine::LogError("Analytics [" + _name +
                         "]: endpoints.stats_base names a user or password; stats send none");
    }
    // Backdated by a full cooldown, so the first score need not wait for one. With a cooldown of
    // 10 and waking at 3 the mark is -7, and a score at 3.5 sees 10.5 seconds elapsed and is sent.
    _timeLastSend = engine::Time::time() - _cooldown;
}

// Routines end with the host's disabling; the next held request starts the wait again.
void NetworkStatsSender::OnDisable() {
    // The base clears its flag for the consent queue; _isWaitQueue guards the separate throttle
    // queue. Left set, it would keep _Send from starting a new wait.
    GdprDependAnalyticsService::OnDisable();
    _isWaitQueue = false;
}

NetworkStatsSender* NetworkStatsSender::Live() {
    NetworkStatsSender* self = instance();
    // Without a sender the event is dropped, not held for later.
    if (self == nullptr)
        engine::Log("Analytics [" + std::string(kName) + "]: no sender in this frame; not sent");
    return self;
}

void NetworkStatsSender::SubmitScore(int score, bool isNewRecord) {
    if (NetworkStatsSender* self = Live()) {
        // The factor is applied here, before the queues, so an event that waits keeps the one in
        // force when it was submitted.
        self->_SubmitEvent(Parameter("score", std::to_string(self->GetScoreMultiplied(score))) +
                           Parameter("is_new_record", Flag(isNewRecord)));
    }
}

void NetworkStatsSender::SubmitAmount(int amount, bool isNewRecord) {
    if (NetworkStatsSender* self = Live()) {
        self->_SubmitEvent(Parameter("amount", std::to_string(amount)) +
                           Parameter("is_new_record", Flag(isNewRecord)));
    }
}

void NetworkStatsSender::SubmitScoreAmount(int score, int amount, bool isNewRecord) {
    if (NetworkStatsSender* self = Live()) {
        self->_SubmitEvent(Parameter("score", std::to_string(self->GetScoreMultiplied(score))) +
                           Parameter("amount", std::to_string(amount)) +
                           Parameter("is_new_record", Flag(isNewRecord)));
    }
}

void NetworkStatsSender::SubmitCustomStats(
    const std::vector<std::pair<std::string, std::string>>& stats, bool isNewRecord) {
    if (NetworkStatsSender* self = Live()) {
        std::string parameters;
        for (const auto& [name, value] : stats) parameters += Parameter(name, value);
        self->_SubmitEvent(parameters + Parameter("is_new_record", Flag(isNewRecord)));
    }
}

void NetworkStatsSender::SubmitScoreCooldown(int score, bool isNewRecord) {
    // With a cooldown of 10 and the last send at 100, 5 points at 104 are held and 7 more at 111
    // send 12. SubmitScore multiplies the sum, so the factor of the sending moment counts.
    _scoreDelayed += score;
    const double now = engine::Time::time();
    const double elapsed = now - _timeLastSend;
    if (elapsed > _cooldown) {
        Log("SubmitScoreCooldown " + std::to_string(_scoreDelayed));
        _timeLastSend = now;
        SubmitScore(_scoreDelayed, isNewRecord);
        _scoreDelayed = 0;
    } else if (!_isIgnoreOnCooldown) {
        Log("Not submit - cooldown: " + std::to_string(elapsed) +
            " delayed: " + std::to_string(_scoreDelayed));
    } else {
        Log("Not submit - cooldown: " + std::to_string(elapsed));
        // In this mode points earned during the cooldown are lost, the ones just added included.
        _scoreDelayed = 0;
    }
}

void NetworkStatsSender::SubmitScoreCooldownForced(bool isNewRecord) {
    Log("Force SubmitScoreCooldown " + std::to_string(_scoreDelayed));
    _timeLastSend = engine::Time::time();
    if (_scoreDelayed > 0) {
        SubmitScore(_scoreDelayed, isNewRecord);
        _scoreDelayed = 0;
    }
}

void NetworkStatsSender::SubmitScoreAmountCooldownForced(int amount, bool isNewRecord) {
    Log("Force SubmitScoreCooldown " + std::to_string(_scoreDelayed));
    _timeLastSend = engine::Time::time();
    // The amount travels with a held score; with none held it is not reported and just the
    // cooldown restarts.
    if (_scoreDelayed > 0) {
        SubmitScoreAmount(_scoreDelayed, amount, isNewRecord);
        _scoreDelayed = 0;
    }
}

void NetworkStatsSender::SetScoreMultiplier(int multiplier, int seconds) {
    _scoreMultiplier = multiplier;
    _multiplierDuration = seconds;
    _multiplierStartsTime = engine::DateTime::UtcNow();
    _isMultiplierSet = true;
}

void NetworkStatsSender::SetScoreMultiplier(int multiplier) {
    _scoreMultiplier = multiplier;
    // Drops a running period, whose end would otherwise set the new factor back to 1.
    _isMultiplierSet = false;
}

int NetworkStatsSender::GetScoreMultiplied(int score) {
    Log("SCORE " + std::to_string(score) + " MULT " + std::to_string(_scoreMultiplier));
    // No timer ends the period; it is checked at each use. A factor of 2 set for 60 seconds turns
    // 50 into 100 up to and including second 60, and leaves 50 after it.
    if (_isMultiplierSet &&
        engine::DateTime::UtcNow() > _multiplierStartsTime.AddSeconds(_multiplierDuration)) {
        _scoreMultiplier = 1;
        _isMultiplierSet = false;
    }
    return score * _scoreMultiplier;
}

std::string NetworkStatsSender::AppIdentifier() const {
    return _isCustomIdentifier ? _identifierCustom : engine::Application::identifier();
}

void NetworkStatsSender::SetAppIdentifier(const std::string& identifier) {
    _isCustomIdentifier = !identifier.empty();
    _identifierCustom = identifier;
    Log(std::string(_isCustomIdentifier ? "Set custom identifier: " : "Set default identifier: ") +
        AppIdentifier());
}

float NetworkStatsSender::ThrottleTime() {
    // The remote value is kept once read, so later remote changes have no effect on this object.
    // Until then the scene value is returned without being kept.
    if (_IsThrottleTimeSet) return _throttleTime;
    FirebaseRemoteConfigController* remote = FirebaseRemoteConfigController::instance();
    if (remote != nullptr && remote->isUpdated()) {
        _throttleTime = remote->GetValue<float>(kThrottleKey, throttleTime);
        _IsThrottleTimeSet = true;
        return _throttleTime;
    }
    return throttleTime;
}

bool NetworkStatsSender::CheckConditions() {
    return GAIDGetter::isGaidSet();
}

// An empty result tells _SubmitEvent to drop the event: no address for the server, or no valid
// advertising id.
std::string NetworkStatsSender::_StatsStringBase(ServerType server) {
    const auto base = _serverList.find(server);
    if (base == _serverList.end()) return {};
    std::string address =
        base->second + "progress?game_id=" + engine::PercentEncode(AppIdentifier());
    const std::string id = GAIDGetter::gaid();
    Log("gaid: " + Shown(id));
    if (!GAIDGetter::IsIdValid(id)) {
        Log("Gaid is incorrect. Check userId...");
        Log("No GAID and no UserId!");
        return {};
    }
    Log("GAID OK: " + Shown(id));
    address += "&gaid=" + engine::PercentEncode(id);
    Log("Base URL: " + Hidden(address, id));
    return address;
}

void NetworkStatsSender::_SubmitEvent(const std::string& parameters) {
    const std::string base = _StatsStringBase(_server);
    if (base.empty()) {
        Log("Can't make correct url string... Not send score");
        return;
    }
    // Fixed now, with the advertising id of this moment.
    std::string address = base + parameters;
    // The base class still applies the consent gate. With the id not set, the event waits for
    // GAIDGetter's callback and is lost if the sender is gone by then.
    if (CheckConditions()) {
        LogEvent(std::move(address));
        return;
    }
    GAIDGetter::ExecuteOnAdvertisingId(
        [self = engine::MakeRef(this), address = std::move(address)] {
            if (NetworkStatsSender* sender = self.get()) sender->LogEvent(address);
        });
}

void NetworkStatsSender::SendEvent(const std::string& name, const std::string& parameters) {
    (void)name;
    _Send(parameters);
}

double NetworkStatsSender::SecondsSinceLastSend() const {
    const std::int64_t ticks = engine::DateTime::UtcNow().ticks - _lastSendTime.ticks;
    // Whole milliseconds: 1.2345 seconds give 1234 and return 1.234. _lastSendTime starts at tick
    // zero, so the first request finds the interval long past.
    const std::int64_t millis = ticks / (engine::DateTime::kTicksPerSecond / 1000);
    return static_cast<double>(millis) / 1000.0;
}

void NetworkStatsSender::_Send(const std::string& statsStr) {
    if (SecondsSinceLastSend() < ThrottleTime()) {
        _queueRequests.push_back(statsStr);
        if (!_isWaitQueue) StartRoutine(_WaitQueue());
        return;
    }
    // Stamped at the start of the request, so a slow reply does not delay the next one.
    _lastSendTime = engine::DateTime::UtcNow();
    engine::Log("RequestString = " + Hidden(statsStr, GAIDGetter::AdvertisingIdentifier()));
    StartRoutine(SendRequest(statsStr));
}

engine::Routine NetworkStatsSender::_WaitQueue() {
    // Set before the first wait, so further parked addresses join this routine instead of starting
    // another.
    _isWaitQueue = true;
    while (!_queueRequests.empty()) {
        // Waits on equality too, where _Send would already let the address pass; one taken off the
        // front is therefore not parked again at the back. With an interval of 1 second, three
        // events sent together leave at 0, just after 1 and just after 2 seconds.
        if (SecondsSinceLastSend() <= ThrottleTime()) {
            co_await engine::NextFrame{};
            continue;
        }
        std::string next = std::move(_queueRequests.front());
        _queueRequests.pop_front();
        _Send(next);
    }
    _isWaitQueue = false;
}

engine::Routine NetworkStatsSender::SendRequest(std::string requestUri) {
    Log("Send Request ");
    std::shared_ptr<engine::HttpRequest> request = engine::Http::Get(requestUri);
    Log("Send Request SENDED");
    {
        // A named wait: GCC 12 destroys a lambda with captures twice when it is a temporary
        // inside the co_await expression.
        engine::WaitIdleUntil done{[request] { return request->done(); }};
        co_await std::move(done);
    }
    // A status of 400 or above fails even without a transport error, and failures are logged
    // whatever _isLog says.
    if (!request->error().empty() || request->status() >= 400) {
        engine::Log("= Request Error: " + request->error());
    } else {
        Log("= Request responce: " + engine::log::Excerpt(request->text()));
    }
}

}  // namespace services
