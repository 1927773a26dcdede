/*
 * Plays the part of a bidding SDK inside the process: it answers bid requests after a delay,
 * without contacting a server. LoadAd stores the request under a token and starts a timer on a
 * hidden object; when the timer ends, the token leads back to the request, an answer is decided
 * and one of its handlers is called. Scripted answers go first, then the SDK's own state, the
 * network and a configured number of failures. All of this lives in one shared state without
 * locks, so calls belong on the main thread. The test controller scripts, hurries and resets that
 * state.
 */
#include "sdk/bidding/BiddingSdk.h"

#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

namespace sdk::bidding {
namespace {

constexpr double kDefaultLatencySeconds = 0.3;

// The hidden object the answers' timers run on; it survives scene loads.
class BiddingHost final : public engine::Behaviour {};

// One prepared answer. The payload counts only for a success, the code and message only for a
// failure.
struct Scripted {
    bool success = true;
    std::string payload;
    int code = 0;
    std::string message;
};

struct BiddingState {
    // Taken when the state is first used, and again on Reset, so whichever thread does that counts
    // as the main one from then on.
    std::thread::id mainThread = std::this_thread::get_id();
    bool initialized = false;
    std::string appId, network;
    bool testing = false, logging = false;
    // Requests refer to their entry by index. Entries are only ever appended until Reset clears
    // them, so an index stays valid within its generation.
    std::vector<TestController::Request> requests;
    // The answers on the way; each holds its request alive until it is delivered.
    std::map<std::uint64_t, std::shared_ptr<BidRequest>> pending;
    std::deque<Scripted> scripted;
    // Empty means no test has set a value and the setting applies.
    std::optional<double> latency;
    // Empty means the setting has not been read yet; after that it counts down.
    std::optional<int> failsLeft;
    bool latencyReported = false, failsReported = false;
    // Starts at 1 because a request uses 0 to say that it is not waiting.
    std::uint64_t nextToken = 1;
    std::uint64_t serial = 0;
    // Bumped by Reset, so requests and routines of an earlier run change nothing.
    std::uint64_t generation = 0;
    engine::Ref<BiddingHost> host;
};

BiddingState& State() {
    static BiddingState state;
    return state;
}

// The last few characters of an id, for log lines: never the whole value.
std::string Tag(const std::string& id) {
    if (id.empty()) return "(no id)";
    // At most four characters and at most half of the id: "12345678" becomes "...5678", "abc"
    // becomes "...c", and a single character shows only the dots.
    const std::size_t shown = std::min<std::size_t>(4, id.size() / 2);
    return "..." + id.substr(id.size() - shown);
}

void BidLog(const std::string& line) {
    engine::Log("Bidding: " + line);
}

// The SDK's own chatter, only while logging is enabled.
void Verbose(const std::string& line) {
    if (State().logging) BidLog(line);
}

// Callers return at once on false, so a call from another thread is logged and leaves the state
// unchanged.
bool OnMainThread(const char* call) {
    if (std::this_thread::get_id() == State().mainThread) return true;
    engine::LogError(std::string("Bidding: ") + call +
                     " called off the main thread; ignored (hand SDK work to the main thread)");
    return false;
}

const char* KindWord(BidRequest::Kind kind) {
    return kind == BidRequest::Kind::Banner ? "banner" : "video";
}

double LatencySeconds() {
    BiddingState& s = State();
    // A value set by a test wins and is not checked here; AnswerAfter treats anything not above
    // zero as the next frame.
    if (s.latency) return *s.latency;
    const double seconds =
        engine::Settings::GetDouble("sdk.bidding.latency_seconds", kDefaultLatencySeconds);
    // The finite check is needed for NaN, which a comparison with zero alone would let through.
    // The setting is read for each load, but a bad value is reported only once.
    if (!std::isfinite(seconds) || seconds < 0.0) {
        if (!s.latencyReported) {
            engine::LogError(
                "Bidding: sdk.bidding.latency_seconds must be a number of seconds "
                "of 0 or more; using 0.3");
        }
        s.latencyReported = true;
        return kDefaultLatencySeconds;
    }
    return seconds;
}

bool TakeScriptedFailure() {
    BiddingState& s = State();
    // The setting is read once, on first need. With a value of 2, the first two answers that get
    // this far fail and the third is a bid; answers decided earlier, such as by a missing network,
    // use up none of the count.
    if (!s.failsLeft) {
        const int fails = engine::Settings::GetInt("sdk.bidding.fails", 0);
        if (fails < 0 && !s.failsReported) {
            engine::LogError("Bidding: sdk.bidding.fails must be 0 or more; using 0");
            s.failsReported = true;
        }
        s.failsLeft = std::max(0, fails);
    }
    if (*s.failsLeft <= 0) return false;
    --*s.failsLeft;
    return true;
}

BiddingHost* Host() {
    BiddingState& s = State();
    // The Ref turns empty when the object is destroyed, and the next load then creates a new host.
    if (BiddingHost* host = s.host.get()) return host;
    if (!engine::World::HasCurrent()) {
        engine::LogError("Bidding: no world to run on; the request cannot be answered");
        return nullptr;
    }
    engine::World& world = engine::World::Current();
    engine::GameObject& object = world.Create("BiddingSdk");
    world.DontDestroyOnLoad(object);
    BiddingHost& host = object.AddComponent<BiddingHost>();
    s.host = engine::MakeRef(&host);
    return &host;
}

// What the answer to a request is: a scripted one first, then the SDK's own state.
Scripted Decide(const BidRequest& request) {
    // Runs when the answer is due, not when the load was asked for, so initialising or losing the
    // network during the wait still counts. A scripted answer is used even if the SDK was never
    // initialised.
    BiddingState& s = State();
    if (!s.scripted.empty()) {
        Scripted next = std::move(s.scripted.front());
        s.scripted.pop_front();
        return next;
    }
    if (!s.initialized) {
        return {false, "", bid_error::kNotInitialized, "The bidding SDK is not initialised"};
    }
    if (engine::Device::internetReachability() == engine::NetworkReachability::NotReachable) {
        return {false, "", bid_error::kNoNetwork, "No network connection"};
    }
    if (TakeScriptedFailure()) return {false, "", bid_error::kNoBid, "No bid"};
    // Opaque to the game; it names the size and a serial, never the slot.
    std::string payload = std::string(s.testing ? "testbid:" : "bid:") + KindWord(request.kind()) +
                          ":" + std::to_string(request.width()) + "x" +
                          std::to_string(request.height()) + ":" + std::to_string(++s.serial);
    // With testing on, the first generated bid for a 320 by 50 banner reads
    // "testbid:banner:320x50:1". The serial grows only with bids made here, not with scripted
    // ones.
    return {true, std::move(payload), 0, ""};
}

}  // namespace

// --- the SDK ----------------------------------------------------------------------------------

void BiddingSdk::Initialize(const std::string& appId) {
    if (!OnMainThread("Initialize")) return;
    BiddingState& s = State();
    // An empty id is logged as an error but does not stop the initialisation. A later call simply
    // replaces the id.
    if (appId.empty()) engine::LogError("Bidding: initialising without an app id");
    s.appId = appId;
    s.initialized = true;
    BidLog("initialised for app " + Tag(appId));
}

bool BiddingSdk::IsInitialized() {
    return State().initialized;
}

void BiddingSdk::SetMediationNetwork(const std::string& network) {
    if (!OnMainThread("SetMediationNetwork")) return;
    State().network = network;
    Verbose("mediation network: " + network);
}

void BiddingSdk::EnableTesting(bool enabled) {
    if (!OnMainThread("EnableTesting")) return;
    State().testing = enabled;
    BidLog(std::string("test mode ") + (enabled ? "on" : "off"));
}

void BiddingSdk::EnableLogging(bool enabled) {
    if (!OnMainThread("EnableLogging")) return;
    State().logging = enabled;
}

bool BiddingSdk::IsTestMode() {
    return State().testing;
}

// --- requests ---------------------------------------------------------------------------------

BidRequest::BidRequest(Kind kind, int width, int height, std::string slotId)
    : kind_(kind), width_(width), height_(height), slotId_(std::move(slotId)) {
    BiddingState& s = State();
    // The generation and the index together identify the record: the index means something only
    // while the generation is still current.
    generation_ = s.generation;
    record_ = s.requests.size();
    s.requests.push_back({kind, width, height, slotId_, 0, false});
    if (width <= 0 || height <= 0) {
        engine::LogError("Bidding: a " + std::string(KindWord(kind)) + " request of " +
                         std::to_string(width) + " x " + std::to_string(height) +
                         " has no size; no buyer will bid on it");
    }
}

void BidRequest::LoadAd() {
    if (!OnMainThread("LoadAd")) return;
    BiddingState& s = State();
    // Must come before the record is touched, since Reset empties the list and the old index could
    // lie outside it or point at another request.
    if (generation_ != s.generation) {
        BidLog("a request from before the SDK was reset was asked to load; ignored");
        return;
    }
    // Counts every call in this generation, including those turned away below because the request
    // is destroyed or already waiting.
    ++s.requests[record_].loads;
    if (destroyed_) {
        BidLog(std::string("the ") + KindWord(kind_) + " request for slot " + Tag(slotId_) +
               " was destroyed; it loads nothing");
        return;
    }
    if (pending_ != 0) {
        Verbose("the request for slot " + Tag(slotId_) + " is already waiting for its answer");
        return;
    }
    // The stored answer needs shared ownership to keep the request alive even if the caller lets
    // go of it; a request on the stack or in a unique_ptr yields null here.
    std::shared_ptr<BidRequest> self = weak_from_this().lock();
    if (!self) {
        engine::LogError(
            "Bidding: LoadAd on a request not owned by a std::shared_ptr; create "
            "it with std::make_shared");
        return;
    }
    // Checked before the request is marked as waiting, so a load that fails for want of a world
    // can be tried again.
    BiddingHost* host = Host();
    if (host == nullptr) return;
    pending_ = s.nextToken++;
    s.pending[pending_] = std::move(self);
    Verbose(std::string("asking for a ") + KindWord(kind_) + " bid of " + std::to_string(width_) +
            " x " + std::to_string(height_) + " for slot " + Tag(slotId_));
    // The routine gets only the token, never the request. If the token is gone by the time it
    // wakes, it does nothing.
    host->StartRoutine(AnswerAfter(pending_, LatencySeconds()));
}

void BidRequest::DestroyFetchManager() {
    if (!OnMainThread("DestroyFetchManager")) return;
    BiddingState& s = State();
    destroyed_ = true;
    if (pending_ != 0) {
        // The map may hold the last owner: keep the request alive until this call returns.
        auto keep = weak_from_this().lock();
        // Removing the token is what cancels the answer: the timer may still run out, but Answer
        // then finds nothing.
        s.pending.erase(pending_);
        pending_ = 0;
    }
    // After a Reset the index no longer belongs to this request, so only the object's own flag is
    // set.
    if (generation_ == s.generation) s.requests[record_].destroyed = true;
    Verbose("the request for slot " + Tag(slotId_) + " was destroyed");
}

engine::Routine BidRequest::AnswerAfter(std::uint64_t token, double seconds) {
    // Even without latency the answer waits for the next frame, so a handler does not run inside
    // the LoadAd call that led to it.
    if (seconds > 0.0) {
        co_await engine::WaitRealSeconds{seconds};
    } else {
        co_await engine::NextFrame{};
    }
    Answer(token);
}

void BidRequest::Answer(std::uint64_t token) {
    BiddingState& s = State();
    auto it = s.pending.find(token);
    if (it == s.pending.end()) return;  // destroyed, reset or already answered
    // The request is taken out and marked idle before any handler runs. A handler may thus load
    // again, destroy the request or reset the SDK, while the local pointer keeps the object alive
    // until this function ends.
    std::shared_ptr<BidRequest> request = std::move(it->second);
    s.pending.erase(it);
    request->pending_ = 0;
    Scripted answer = Decide(*request);
    if (answer.success) {
        Verbose("bid received for slot " + Tag(request->slotId_));
        // Called through a copy, so a handler that replaces the request's handler does not destroy
        // the function it is running in.
        SuccessHandler handler = request->onSuccess_;
        if (handler) {
            handler(BidResponse(std::move(answer.payload)));
        } else {
            BidLog("a bid arrived for a request without a success handler; dropped");
        }
        return;
    }
    BidLog(std::string("no ") + KindWord(request->kind_) + " bid for slot " +
           Tag(request->slotId_) + ": " + answer.message + " (" + std::to_string(answer.code) +
           ")");
    FailureHandler handler = request->onFailure_;
    if (handler) {
        handler(BidError(answer.code, std::move(answer.message)));
    } else {
        BidLog("a bid failure arrived for a request without a failure handler; dropped");
    }
}

// --- test controller --------------------------------------------------------------------------

void TestController::Reset() {
    BiddingState& s = State();
    // The timers run on the host, so it goes first; the next load makes a new one.
    if (BiddingHost* host = s.host.get()) host->gameObject().world().Destroy(host->gameObject());
    std::map<std::uint64_t, std::shared_ptr<BidRequest>> dropped;
    // Moved out of the state first, so that requests losing their last owner are not destroyed in
    // the middle of replacing it.
    dropped.swap(s.pending);
    for (auto& [token, request] : dropped) request->pending_ = 0;
    // The only value carried over, one higher, which is how surviving requests are recognised as
    // belonging to an earlier run.
    const std::uint64_t generation = s.generation + 1;
    s = BiddingState{};
    s.generation = generation;
    // The last owners of dropped requests may go here; nothing of the state is touched.
    dropped.clear();
}

void TestController::ScriptSuccess(std::string payload) {
    // Scripted answers form a queue: each delivered answer takes the oldest, whichever request it
    // belongs to.
    State().scripted.push_back({true, std::move(payload), 0, ""});
}

void TestController::ScriptFailure(int code, std::string message) {
    State().scripted.push_back({false, "", code, std::move(message)});
}

void TestController::SetLatencySeconds(double seconds) {
    // Applies to loads made from now on; requests already waiting keep the delay they started
    // with.
    State().latency = seconds;
}

void TestController::SetFails(int count) {
    // Also keeps the setting from being read, and a negative count becomes 0.
    State().failsLeft = std::max(0, count);
}

int TestController::CompletePendingNow() {
    std::vector<std::uint64_t> tokens;
    // The tokens are copied first because Answer erases from the map and handlers may add to it.
    // Requests loaded by a handler are not in the copy and stay pending. The result counts the
    // requests waiting at the start, even if a handler cancels one of them on the way.
    for (const auto& [token, request] : State().pending) tokens.push_back(token);
    for (std::uint64_t token : tokens) BidRequest::Answer(token);
    return static_cast<int>(tokens.size());
}

std::vector<TestController::Request> TestController::requests() {
    // A copy, so the caller's list does not change with later requests or a Reset.
    return State().requests;
}

std::string TestController::appId() {
    return State().appId;
}

std::string TestController::mediationNetwork() {
    return State().network;
}

bool TestController::isLoggingEnabled() {
    return State().logging;
}

}  // namespace sdk::bidding
