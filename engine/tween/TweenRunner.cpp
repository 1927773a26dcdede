#include "engine/tween/TweenRunner.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {
namespace {
Ref<TweenRunner> g_runner;
// Moves whenever a runner is made or freed, so a search that found none stays valid until then.
std::uint64_t g_runnersEpoch = 1;
const World* g_searchedWorld = nullptr;
std::uint64_t g_searchedEpoch = 0;

bool InCurrentWorld(TweenRunner* runner) {
    return runner != nullptr && World::HasCurrent() &&
           &runner->gameObject().world() == &World::Current();
}
}  // namespace

TweenRunner::TweenRunner() {
    ++g_runnersEpoch;
}
TweenRunner::~TweenRunner() {
    ++g_runnersEpoch;
}

// Cells ask whether they are tweening on every redraw: the answer, runner or none, is kept
// until a runner comes or goes, instead of a search of every behaviour per call.
TweenRunner* TweenRunner::Find() {
    if (TweenRunner* cached = g_runner.get(); InCurrentWorld(cached)) return cached;
    if (!World::HasCurrent()) return nullptr;
    const World& world = World::Current();
    if (g_searchedWorld == &world && g_searchedEpoch == g_runnersEpoch && !g_runner) return nullptr;
    TweenRunner* found = world.FindObjectOfType<TweenRunner>(true);
    if (found != nullptr && found->gameObject().isPendingDestroy()) found = nullptr;
    g_runner = MakeRef(found);
    g_searchedWorld = &world;
    g_searchedEpoch = g_runnersEpoch;
    return found;
}

TweenRunner& TweenRunner::Get() {
    if (TweenRunner* existing = Find()) return *existing;
    World& world = World::Current();
    GameObject& host = world.Create(kObjectName);
    world.DontDestroyOnLoad(host);
    TweenRunner& runner = host.AddComponent<TweenRunner>();
    g_runner = MakeRef(&runner);
    return runner;
}

void TweenRunner::Add(std::shared_ptr<detail::TweenCore> tween) {
    tweens_.push_back(std::move(tween));
    Engine::RequestFrame();
}

bool TweenRunner::IsTweening(const void* key) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [key](const auto& t) { return !t->finished() && t->target().key() == key; });
}

int TweenRunner::Cancel(const void* key, bool complete) {
    int cancelled = 0;
    // Index loop over the tweens present now: a completion may start new ones.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::shared_ptr<detail::TweenCore> t = tweens_[i];
        if (t->finished() || t->target().key() != key) continue;
        t->Finish(complete);
        ++cancelled;
    }
    return cancelled;
}

void TweenRunner::CancelAll() {
    // Marked only: the next step sweeps them, so this is safe from a completion callback.
    for (const auto& t : tweens_) t->Finish(false);
}

std::size_t TweenRunner::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(tweens_.begin(), tweens_.end(),
                                                  [](const auto& t) { return !t->finished(); }));
}

void TweenRunner::LateUpdate() {
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Held here: a completion callback may cancel or add tweens while this one runs.
        std::shared_ptr<detail::TweenCore> t = tweens_[i];
        t->Step(t->realTime() ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
    std::erase_if(tweens_, [](const auto& t) { return t->finished(); });
    // Game-time tweens stand still at a time scale of 0: no frames needed for them then.
    const bool moving = std::any_of(tweens_.begin(), tweens_.end(), [](const auto& t) {
        return t->realTime() || Time::timeScale() > 0.0;
    });
    if (moving) Engine::RequestFrame();
}

}  // namespace engine
