#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/DateTime.h"
#include "services/telemetry/GdprDependAnalyticsService.h"

namespace services {

// Reports the player's progress to the stats forwarding server as GET requests: the base
// address + "progress?game_id=" + app id + "&gaid=" + advertising id + the event's
// parameters, every name and value percent-encoded. A request is only built with a valid
// advertising id (GAIDGetter), which is empty unless both consents are granted; it then waits
// for the consent gate and the id, and leaves at most one per throttle interval, oldest
// first. Nothing is retried or stored. Log lines show the id only where the kit logger allows
// sensitive data.
class NetworkStatsSender : public GdprDependAnalyticsService<NetworkStatsSender, std::string> {
  public:
    enum class ServerType { newServer = 0 };
    using Stats = std::vector<std::pair<std::string, std::string>>;

    // What the board and the login report, through the live sender (made when missing).
    static void SubmitScore(int score, bool isNewRecord);
    static void SubmitAmount(int amount, bool isNewRecord);
    static void SubmitScoreAmount(int score, int amount, bool isNewRecord);
    static void SubmitCustomStats(const std::vector<std::pair<std::string, std::string>>& stats,
                                  bool isNewRecord);

    // Scores summed over a cooldown of `_cooldown` seconds of game time.
    void SubmitScoreCooldown(int score, bool isNewRecord);
    void SubmitScoreCooldownForced(bool isNewRecord);
    void SubmitScoreAmountCooldownForced(int amount, bool isNewRecord);

    // A factor on reported scores, for `seconds` of wall-clock time or without expiry.
    void SetScoreMultiplier(int multiplier, int seconds);
    void SetScoreMultiplier(int multiplier);
    int GetScoreMultiplied(int score);

    // The custom id when set, else the application identifier; an empty text reverts.
    std::string AppIdentifier() const;
    void SetAppIdentifier(const std::string& identifier);

    // The least seconds between two requests: the remote "score_submit_throttle_time" once
    // remote configuration is updated (read once), else throttleTime.
    float ThrottleTime();

    bool CheckConditions() override;

    // Scene data.
    float throttleTime = 1.0f;
    float _cooldown = 10.0f;
    bool _isIgnoreOnCooldown = false;

    // The request addresses waiting for the interval.
    const std::deque<std::string>& queueRequests() const { return _queueRequests; }

  protected:
    void AwakeSingleton() override;
    void OnDisable() override;
    void OnInitialization() override {}
    void SendEvent(const std::string& name, const std::string& parameters) override;

  private:
    static NetworkStatsSender* Live();
    void _SubmitEvent(const std::string& parameters);
    std::string _StatsStringBase(ServerType server);
    void _Send(const std::string& statsStr);
    double SecondsSinceLastSend() const;
    engine::Routine _WaitQueue();
    engine::Routine SendRequest(std::string requestUri);

    std::map<ServerType, std::string> _serverList;
    ServerType _server = ServerType::newServer;
    int _scoreMultiplier = 1;
    engine::DateTime _multiplierStartsTime;
    int _multiplierDuration = 0;
    bool _isMultiplierSet = false;
    bool _isCustomIdentifier = false;
    std::string _identifierCustom;
    double _timeLastSend = 0.0;
    int _scoreDelayed = 0;
    bool _isWaitQueue = false;
    engine::DateTime _lastSendTime{0, engine::DateTime::Kind::Utc};
    bool _IsThrottleTimeSet = false;
    float _throttleTime = 0.0f;
    std::deque<std::string> _queueRequests;
};

}  // namespace services
