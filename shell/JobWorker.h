#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace shell {

// The app's event hub. Only onEnterScene is raised (by BaseController, with the scene name).
class JobWorker : public engine::Behaviour {
  public:
    engine::Event<const std::string&> onEnterScene;
    engine::Event<> onLink2Store;
    engine::Event<> onDailyGiftReceived;
    engine::Event<> onShowBanner;
    engine::Event<> onCloseBanner;
    engine::Event<> onShowFixedBanner;
    engine::Event<> onShowInterstitial;

    static JobWorker* instance() { return instance_; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    static inline JobWorker* instance_ = nullptr;
};

}  // namespace shell
