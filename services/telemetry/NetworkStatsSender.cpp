#include "services/telemetry/NetworkStatsSender.h"

#include <string>

#include "engine/platform/Log.h"

namespace services {

void NetworkStatsSender::SubmitScore(int score, bool isNewRecord) {
    engine::Log("NetworkStatsSender: score " + std::to_string(score) +
                (isNewRecord ? " (record)" : "") + " not sent (no stats server yet)");
}

void NetworkStatsSender::SubmitAmount(int amount, bool isNewRecord) {
    engine::Log("NetworkStatsSender: amount " + std::to_string(amount) +
                (isNewRecord ? " (record)" : "") + " not sent (no stats server yet)");
}

void NetworkStatsSender::SubmitCustomStats(
    const std::vector<std::pair<std::string, std::string>>& stats, bool isNewRecord) {
    std::string pairs;
    for (const auto& [name, value] : stats) pairs += " " + name + "=" + value;
    engine::Log("NetworkStatsSender: custom stats" + pairs + (isNewRecord ? " (record)" : "") +
                " not sent (no stats server yet)");
}

}  // namespace services
