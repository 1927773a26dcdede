#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/tween/TweenCore.h"

namespace engine {

// Steps every tween once a frame, in LateUpdate, so values set by Update code and routines
// are animated before drawing. It lives on a hidden object kept across scene loads, made
// the first time a tween starts in a world.
class TweenRunner final : public Behaviour {
  public:
    static constexpr const char* kObjectName = "[Tweens]";

    TweenRunner();
    ~TweenRunner() override;

    // The current world's runner, made on first use.
    static TweenRunner& Get();
    // The current world's runner, or nullptr; never creates one (safe during teardown).
    static TweenRunner* Find();

    void Add(std::shared_ptr<detail::TweenCore> tween);
    bool IsTweening(const void* key) const;
    int Cancel(const void* key, bool complete);
    void CancelAll();
    std::size_t ActiveCount() const;

  protected:
    void LateUpdate() override;

  private:
    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
};

}  // namespace engine
