#pragma once

#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace shell {

class GameConfig;

// The scene's controller: makes sure the persistent app object exists (a copy of
// `gameMaster` when none lives) and announces the scene on the event hub at its start.
class BaseController : public engine::Behaviour {
  public:
    std::optional<engine::Prefab> gameMaster;
    std::string sceneName;

    // Writes the preference store to disk every 5 seconds while `host` lives. Nothing
    // starts it by default.
    static engine::Routine SavePrefs();

  protected:
    void Awake() override;
    void Start() override;
};

// The persistent app object's template: "GameMaster" with GameMaster (first, so a surplus
// copy removes itself before anything else wakes) and JobWorker, a child "Music" (a looping
// AudioSource and Music with the calm loop as MainMusic, started at once) and a child "Sound"
// (two AudioSources and Sound: a click for dialog buttons; Other1 the win jingle, Other2
// the error buzz).
engine::Prefab GameMasterPrefab();

// The scene's shell objects: root "BaseController" (BaseController with GameMasterPrefab()
// and `sceneName`, the world's scene name when empty) and root "GameConfig" (GameConfig
// with its defaults: one hint per rewarded video). Creating it makes the GameMaster when
// none lives. Returns the controller object; the config is GameConfig::instance().
engine::GameObject& CreateBaseController(engine::World& world, std::string sceneName = "");

}  // namespace shell
