/*
 * Builds the placement text from one remote value and a list of custom entries, all held in static
 * members. RetrievePlacements must run before Get returns anything but the invalid marker; if the
 * configuration is not ready, it subscribes once and runs again on the update.
 */
#include "ads/Placements.h"

#include "ads/AdNetworksHelper.h"
#include "kit/OrbLogger.h"
#include "services/consent_config/FirebaseRemoteConfigController.h"

namespace ads {

using services::FirebaseRemoteConfigController;

void Placements::RetrievePlacements() {
    FirebaseRemoteConfigController* remote = AdNetworksHelper::RemoteConfig();
    if (remote == nullptr) return;
    if (remote->isUpdated()) {
        Set(remote->GetValue<std::string>(PLACEMENT_KEY_REMOTE, ""));
        return;
    }
    if (updatedToken_ != 0) return;  // already waiting for the update
    updatedToken_ = remote->onUpdated.Add([] {
        if (FirebaseRemoteConfigController* r = AdNetworksHelper::RemoteConfig()) {
            r->onUpdated.Remove(updatedToken_);
        }
        // Zeroed before the call below, whose waiting check would otherwise return at once.
        updatedToken_ = 0;
        RetrievePlacements();
    });
}

void Placements::Set(const std::string& plc) {
    // An empty remote value counts as retrieved too, so Get then returns only the custom part.
    _isRetrieved = true;
    _placementCurrent = plc;
    kit::OrbDebug::Log("Retrieved placement: " + plc);
}

std::string Placements::Get() {
    if (!_isRetrieved) return kInvalid;
    return _placementCurrent + CustomSuffix();
}

// With "shop" and "level" stored, "main" becomes "main|shop level"; with none, the suffix is empty
// and no bar is added.
std::string Placements::CustomSuffix() {
    std::string suffix;
    if (!_placementsCustom.empty()) {
        suffix = "|";
        bool first = true;
        for (const auto& [identifier, placement] : _placementsCustom) {
            if (!first) suffix += " ";
            suffix += placement;
            first = false;
        }
    }
    kit::OrbDebug::Log("Placement custom: " + suffix);
    return suffix;
}

void Placements::AddPlacementCustom(const std::string& placement, std::string identifier) {
    // With two entries stored, the next unnamed one becomes "plc_2".
    if (identifier.empty()) identifier = "plc_" + std::to_string(_placementsCustom.size());
    for (auto& entry : _placementsCustom) {
        if (entry.first == identifier) {
            entry.second = placement;
            return;
        }
    }
    _placementsCustom.emplace_back(std::move(identifier), placement);
}

void Placements::ResetForTests() {
    _placementCurrent.clear();
    _isRetrieved = false;
    _placementsCustom.clear();
    updatedToken_ = 0;
}

}  // namespace ads
