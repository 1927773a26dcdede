#pragma once

namespace services {

// Reports scores to the maker's forwarding server. Until that is wired in it only logs.
class NetworkStatsSender {
  public:
    static void SubmitScore(int score, bool isNewRecord);
    static void SubmitAmount(int amount, bool isNewRecord);
};

}  // namespace services
