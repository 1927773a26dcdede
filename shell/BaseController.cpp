/*
 * Brings up a scene's shell objects and, through them, the app object that carries music and
 * sound. CreateBaseController fills a controller while it is inactive; activating it runs Awake,
 * which copies the template when no GameMaster lives, and Start then looks up JobWorker, which
 * sits on that same app object, to announce the scene. A later controller that finds a GameMaster
 * alive skips the copy and only announces its scene.
 */
#include "shell/BaseController.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/platform/Prefs.h"
#include "shell/GameConfig.h"
#include "shell/GameMaster.h"
#include "shell/JobWorker.h"
#include "shell/Music.h"
#include "shell/Sound.h"

namespace shell {

namespace {

// Scene content of the app object: the main music starts with the app.
class MusicAtStart : public engine::Behaviour {
  protected:
    void Start() override {
        if (Music* music = Music::instance()) music->Play(Music::Type::MainMusic);
    }
};

}  // namespace

void BaseController::Awake() {
    if (GameMaster::instance() == nullptr && gameMaster) {
        gameObject().world().Instantiate(*gameMaster);
    }
}

void BaseController::Start() {
    JobWorker* worker = JobWorker::instance();
    // Raised only when a handler is already in place, so one added after this Start misses the
    // scene.
    if (worker != nullptr && worker->onEnterScene.Count() > 0) worker->onEnterScene(sceneName);
}

engine::Routine BaseController::SavePrefs() {
    for (;;) {
        // The wait comes first, so the earliest write falls five seconds after the routine starts.
        co_await engine::WaitSeconds{5.0};
        engine::Prefs::Save();
    }
}

engine::Prefab GameMasterPrefab() {
    return engine::Prefab{
        "GameMaster", [](engine::GameObject& root) {
            root.AddComponent<GameMaster>();
            root.AddComponent<JobWorker>();

            engine::World& world = root.world();
            engine::GameObject& musicObject = world.Create("Music", &root);
            auto& channel = musicObject.AddComponent<engine::AudioSource>();
            channel.SetLoop(true);
            auto& music = musicObject.AddComponent<Music>();
            music.audioSource = engine::MakeRef(&channel);
            // The null fills index 0 so that the calm loop sits at index 1, the slot played as
            // MainMusic.
            music.musicClips = {nullptr, engine::Synth::CalmMusicLoop()};
            musicObject.AddComponent<MusicAtStart>();

            engine::GameObject& soundObject = world.Create("Sound", &root);
            auto& effects = soundObject.AddComponent<engine::AudioSource>();
            auto& loop = soundObject.AddComponent<engine::AudioSource>();
            auto& sound = soundObject.AddComponent<Sound>();
            sound.audioSource = engine::MakeRef(&effects);
            sound.loopAudioSource = engine::MakeRef(&loop);
            sound.buttonClips = {engine::Synth::Click()};
            sound.otherClips = {engine::Synth::WinJingle(), engine::Synth::ErrorBuzz()};
        }};
}

engine::GameObject& CreateBaseController(engine::World& world, std::string sceneName) {
    // Made first, so the config object already exists when the activation below wakes the
    // controller and, with it, a new app object.
    world.Create("GameConfig").AddComponent<GameConfig>();
    engine::GameObject& object = world.Create("BaseController");
    // Inactive while it is filled, so its Awake already sees the template.
    object.SetActive(false);
    auto& controller = object.AddComponent<BaseController>();
    controller.gameMaster = GameMasterPrefab();
    controller.sceneName = sceneName.empty() ? world.sceneName() : std::move(sceneName);
    object.SetActive(true);
    return object;
}

}  // namespace shell
