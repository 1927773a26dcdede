#pragma once

namespace sdk::mediation {

// A developer's look at the test ads without the game's ad code: the setting
// sdk.mediation.demo_on_start = "banner", "interstitial" or "rewarded" initialises the SDK (if
// nothing has) and shows one ad of that format as soon as it has loaded. Empty, the default,
// does nothing; any other text is logged and ignored. Call once the scene is loaded.
void StartDemoFromSettings();

}  // namespace sdk::mediation
