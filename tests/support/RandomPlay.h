#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Display.h"
#include "app/UiScriptScreen.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Result.h"
#include "tests/support/DevServer.h"
#include "tests/support/TempDir.h"

namespace testing_support {

// What a leak would grow: live objects, running routines and tweens, event handlers.
struct LiveCounts {
    std::size_t objects = 0;
    std::size_t routines = 0;
    std::size_t tweens = 0;
    std::int64_t handlers = 0;
    bool operator==(const LiveCounts&) const = default;
};
LiveCounts SampleLiveCounts(engine::Engine& engine);
std::string ToString(const LiveCounts& counts);
// The counts once work in flight (a request on loopback, say) has had up to a second of real
// time to end: what is left above `level` then is held, not passing through.
LiveCounts SampleAtRest(engine::Engine& engine, const LiveCounts& level);
// The host objects of the running routines, for a failure message.
std::string RoutineHosts(engine::Engine& engine);

// The game scene headless on a 540x960 display over a fresh data folder, with the shipped
// settings and every endpoint on a dev server of its own, past the start-up check.
class SoakRig {
  public:
    SoakRig() = default;
    ~SoakRig();
    SoakRig(const SoakRig&) = delete;
    SoakRig& operator=(const SoakRig&) = delete;

    engine::Status Start(const std::filesystem::path& sourceRoot);

    engine::Engine& engine() { return *engine_; }
    app::UiScriptScreen& screen() { return *screen_; }

  private:
    TempDir dir_;
    DevServer server_;
    std::filesystem::path oldResources_;
    std::unique_ptr<app::Display> display_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<app::UiScriptScreen> screen_;
    bool started_ = false;
};

// Seeded random play over the real game scene through its own taps and keys: digits, notes,
// undo and redo, erase, hints and explained steps, filled notes, rewarded videos and
// interstitials (closed through the ads stand-in's test controller), pause, restart, settings
// and theme changes, the statistics and the daily month, the back key and new games. Each game
// ends won, lost or abandoned, and then play settles at a fresh game so every sample is taken
// in the same state.
class RandomPlay {
  public:
    // Holds the wall clock (DateTime's override) to the simulated time while it lives.
    RandomPlay(engine::Engine& engine, app::UiScriptScreen& screen, std::uint32_t seed);
    ~RandomPlay();
    RandomPlay(const RandomPlay&) = delete;
    RandomPlay& operator=(const RandomPlay&) = delete;

    // Brings the scene to a fresh game at rest (the first sample's state).
    void Settle();
    // One game of about `seconds` of simulated play, then Settle.
    void PlayGame(double seconds);

    double simulatedSeconds() const { return simulated_; }
    int actions() const { return actions_; }
    int videos() const { return videos_; }
    int interstitials() const { return interstitials_; }
    int wins() const { return wins_; }
    int losses() const { return losses_; }

  private:
    void Step(double seconds);
    void Act();
    bool Tap(const std::string& name);
    void Key(engine::KeyCode key);
    void Back();
    void EnterDigit(bool right);
    void Finish();
    void CloseFullScreenAd();
    bool Playing() const;

    engine::Engine& engine_;
    app::UiScriptScreen& screen_;
    std::mt19937 random_;
    double simulated_ = 0;
    int actions_ = 0;
    int videos_ = 0;
    int interstitials_ = 0;
    int wins_ = 0;
    int losses_ = 0;
    std::int64_t clock_;
};

}  // namespace testing_support
