#pragma once

#include <string>
#include <utility>
#include <vector>

namespace services {

// Reports scores to the maker's forwarding server. Until that is wired in it only logs.
class NetworkStatsSender {
  public:
    static void SubmitScore(int score, bool isNewRecord);
    static void SubmitAmount(int amount, bool isNewRecord);
    static void SubmitCustomStats(const std::vector<std::pair<std::string, std::string>>& stats,
                                  bool isNewRecord);
};

}  // namespace services
