/*
 * Turns the engine's protected lifecycle hooks into an ordered list of strings that a test can
 * compare. Each override passes its name to Note, which appends it to a log the test owns, so
 * recorders that share one log reveal their order relative to each other.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace testing_support {

// A behaviour that writes "<tag>.<Hook>" to a shared list for every hook it receives.
class Recorder : public engine::Behaviour {
  public:
    Recorder(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}

  protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "Blur"); }

  private:
    void Note(const char* hook) { log_.push_back(tag_ + "." + hook); }
    // Held by reference, so the list must outlive the recorder, including its OnDestroy.
    std::vector<std::string>& log_;
    std::string tag_;
};

}  // namespace testing_support
