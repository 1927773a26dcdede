#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ads {

// The placement text every banner creation and every interstitial and rewarded show hands to
// the mediation SDK: the remote "max_placement" value, with the custom placements after a "|".
class Placements {
  public:
    static constexpr const char* PLACEMENT_KEY_REMOTE = "max_placement";
    static constexpr const char* kInvalid = "max_placement_invalid";

    // Takes the remote value now when remote configuration has been fetched, else once it is.
    static void RetrievePlacements();
    // "max_placement_invalid" until retrieved.
    static std::string Get();
    // Adds or replaces a custom placement; an empty identifier becomes "plc_" + the count.
    static void AddPlacementCustom(const std::string& placement, std::string identifier);

    static bool isRetrieved() { return _isRetrieved; }
    // Back to the state at launch (tests).
    static void ResetForTests();

  private:
    static void Set(const std::string& plc);
    static std::string CustomSuffix();

    static inline std::string _placementCurrent;
    static inline bool _isRetrieved = false;
    // Identifier -> placement, in the order first added.
    static inline std::vector<std::pair<std::string, std::string>> _placementsCustom;
    static inline unsigned long long updatedToken_ = 0;
};

}  // namespace ads
