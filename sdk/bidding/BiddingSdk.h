#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

// Stand-in for the ad-bidding SDK: before the mediation SDK loads an ad, the game asks it for a
// bid, whose payload (or error) it hands on to the mediation SDK. Requests answer after a
// latency on the main thread, and fail while offline or as the settings script.
namespace sdk::bidding {

// What a successful bid delivers; the payload is opaque to the game.
class BidResponse {
  public:
    explicit BidResponse(std::string payload) : payload_(std::move(payload)) {}
    const std::string& payload() const { return payload_; }

  private:
    std::string payload_;
};

class BidError {
  public:
    BidError(int code, std::string message) : code_(code), message_(std::move(message)) {}
    int code() const { return code_; }
    const std::string& message() const { return message_; }

  private:
    int code_;
    std::string message_;
};

// The codes of BidError.
namespace bid_error {
inline constexpr int kNoBid = 204;          // no buyer for this slot now
inline constexpr int kNoNetwork = -1009;    // no network reachable
inline constexpr int kNotInitialized = -1;  // Initialize was never called
}  // namespace bid_error

class BiddingSdk {
  public:
    static void Initialize(const std::string& appId);
    static bool IsInitialized();
    // The mediation the bids are for ("max").
    static void SetMediationNetwork(const std::string& network);
    static void EnableTesting(bool enabled);
    static void EnableLogging(bool enabled);
    static bool IsTestMode();
};

// One bid request of a size for a slot. Main thread only. Own it with std::shared_ptr
// (std::make_shared): the SDK keeps a request alive while its answer is on the way.
class BidRequest : public std::enable_shared_from_this<BidRequest> {
  public:
    enum class Kind { Banner, Video };
    using SuccessHandler = std::function<void(const BidResponse&)>;
    using FailureHandler = std::function<void(const BidError&)>;

    virtual ~BidRequest() = default;
    BidRequest(const BidRequest&) = delete;
    BidRequest& operator=(const BidRequest&) = delete;

    void SetSuccessHandler(SuccessHandler handler) { onSuccess_ = std::move(handler); }
    void SetFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }
    // Asks for a bid: one handler runs after sdk.bidding.latency_seconds (default 0.3) of real
    // time, on the main thread. A request asked again while it waits answers once.
    void LoadAd();
    // Ends the request: an answer on the way is dropped and later loads do nothing.
    void DestroyFetchManager();

    Kind kind() const { return kind_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& slotId() const { return slotId_; }

  protected:
    BidRequest(Kind kind, int width, int height, std::string slotId);

  private:
    friend class TestController;
    // Delivers the answer `token` stands for, if it is still this request's.
    static void Answer(std::uint64_t token);
    static engine::Routine AnswerAfter(std::uint64_t token, double seconds);

    Kind kind_;
    int width_, height_;
    std::string slotId_;
    SuccessHandler onSuccess_;
    FailureHandler onFailure_;
    std::size_t record_;         // its line in the test controller's list
    std::uint64_t generation_;   // the SDK's run it belongs to
    std::uint64_t pending_ = 0;  // the answer on the way, 0 when none
    bool destroyed_ = false;
};

class BannerBidRequest : public BidRequest {
  public:
    BannerBidRequest(int width, int height, std::string slotId)
        : BidRequest(Kind::Banner, width, height, std::move(slotId)) {}
};

class VideoBidRequest : public BidRequest {
  public:
    VideoBidRequest(int width, int height, std::string slotId)
        : BidRequest(Kind::Video, width, height, std::move(slotId)) {}
};

// Scripts the bidding SDK in tests and lists what it was asked.
class TestController {
  public:
    // Not initialised, no requests, no scripted answers or overrides; answers on the way are
    // dropped.
    static void Reset();
    // The next answers, in order, before the settings and the network decide again.
    static void ScriptSuccess(std::string payload);
    static void ScriptFailure(int code, std::string message);
    static void SetLatencySeconds(double seconds);
    static void SetFails(int count);  // the next `count` answers fail (as sdk.bidding.fails)
    // Delivers every answer on the way now; how many there were.
    static int CompletePendingNow();

    struct Request {
        BidRequest::Kind kind;
        int width, height;
        std::string slotId;
        int loads = 0;
        bool destroyed = false;
    };
    // Every request made since the reset, in order of creation.
    static std::vector<Request> requests();

    static std::string appId();
    static std::string mediationNetwork();
    static bool isLoggingEnabled();
};

}  // namespace sdk::bidding
