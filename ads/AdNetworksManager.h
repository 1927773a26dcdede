#pragma once

#include <functional>
#include <string>

namespace ads {

// The ad operations game code calls. Until the ad network is wired in, the manager only
// logs what it is asked.
class IAdnetworksManager {
public:
    virtual ~IAdnetworksManager() = default;
    // Asks for an interstitial at the named placement ("" is the default unit).
    virtual void ShowInterstitial(const std::string& name) = 0;
};

class AdNetworksManager : public IAdnetworksManager {
public:
    // The manager game code talks to.
    static IAdnetworksManager* Current();
    static AdNetworksManager* instance();

    void ShowInterstitial(const std::string& name) override;
    // The in-play request: the identifier names the placement; intervals and caps decide.
    void _ShowInterstitial(std::function<void()> onAdClosed, const std::string& identifier,
                           bool isForced, bool isSkipTimersCheck);
};

}  // namespace ads
