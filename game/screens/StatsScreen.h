#pragma once

#include <array>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/board/GameManager.h"
#include "game/board/StatsRecord.h"

namespace game {

// The statistics screen: the figures of one difficulty at a time (game/board/Statistics),
// chosen with a tab per difficulty, and a reset behind a yes/no question. It opens on the
// current game's difficulty; the back key closes it, and S opens and closes it where a tap
// on its header button would.
class StatsScreen : public engine::Behaviour {
  public:
    // The screen of the scene; nullptr when there is none.
    static StatsScreen* Current() { return current_; }

    // --- scene wiring ---------------------------------------------------------------------
    engine::Ref<engine::GameObject> panel;
    // Per difficulty: the look of the chosen tab, and of the others.
    struct Tab {
        engine::Ref<engine::GameObject> chosen;
        engine::Ref<engine::GameObject> plain;
    };
    std::array<Tab, GameManager::kGameModeCount> tabs;
    engine::Ref<engine::Label> started, won, winRate, bestTime, averageTime, streak, bestStreak;
    // The header's button that opens the screen: the key acts only where it could be tapped.
    engine::Ref<engine::RectTransform> opener;

    bool IsOpen() const;
    void Open();
    void Close();
    // Shows the figures of `mode` and marks its tab.
    void Show(GameManager::GameModeType mode);
    GameManager::GameModeType shown() const { return shown_; }
    // Asks before every difficulty's figures go back to zero.
    void AskReset();

    static constexpr const char* kResetTitle = "Reset statistics?";
    static constexpr const char* kResetMessage =
        "Games, times and streaks of every difficulty go back to zero. This cannot be undone.";
    static constexpr const char* kResetToast = "Statistics reset";
    static constexpr float kToastSeconds = 1.5f;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    bool OpenerReachable() const;

    GameManager::GameModeType shown_ = GameManager::Easy;
    StatsRecord record_;  // read when the screen opens and after a reset
    static inline StatsScreen* current_ = nullptr;
};

}  // namespace game
