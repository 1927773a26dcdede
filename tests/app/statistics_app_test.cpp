// The statistics through the real binary: a game played to a win by a script, the figures on
// the screen, the same figures after the game is started again, in every theme and on
// portrait and landscape windows.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>

#include "engine/platform/Prefs.h"
#include "game/board/DataRecords.h"
#include "game/board/GameManager.h"
#include "game/board/Palette.h"
#include "game/screens/ThemePainter.h"
#include "tests/app/RunBinary.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kDevice = "statistics-app-device";

// The colour of one pixel of a PNG; black when it cannot be read.
engine::Color PixelOf(const std::filesystem::path& png, int x, int y) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (loaded == nullptr) return engine::colors::kBlack;
    // RGBA32 fixes the byte order as R, G, B, A whatever the PNG held, so p[0] to p[2] below are
    // the colour and a pixel is four bytes wide. Rows are stepped by pitch, since a row may be
    // padded beyond width * 4.
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const auto* p = static_cast<const std::uint8_t*>(image->pixels) + y * image->pitch + x * 4;
    const engine::Color c{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
    SDL_FreeSurface(image);
    return c;
}

// Allows about 5 of 255 steps per channel, which absorbs the rounding to 8 bits. Alpha is not
// compared.
bool Near(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f &&
           std::abs(a.b - b.b) < 0.02f;
}

// Each test has one data folder, and every Play starts the binary on it again, so games and
// figures saved by one run are found by the next.
class StatisticsApp : public ::testing::Test {
  protected:
    // Declared before data, which is built from it: members are initialised in this order.
    testing_support::TempDir dir;
    std::string data = (dir / "data").string();
    game::DataGame level = testing_support::ReadLevel("Medium/Level_0.json");

    // Opens the store the binary uses, works on it and closes it again.
    template <class Work>
    auto WithPrefs(Work work) {
        return testing_support::WithStoredPrefs(data, work);
    }

    void SetUp() override {
        std::filesystem::create_directories(data);
        // With both marks stored before the first run, no tutorial stands between the scripted
        // taps and the board.
        WithPrefs([] {
            game::GameManager::SetTutorialDone(true);
            game::GameManager::SetFirstMistakeDone(true);
            return true;
        });
    }

    Outcome Play(const std::string& script, std::vector<std::string> extra = {}) {
        const auto path = dir / "script.txt";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the binary reads it. Each Play overwrites the previous script.
        std::ofstream(path) << script;
        std::vector<std::string> args = {"--headless", "--data-dir", data,         "--device-id",
                                         kDevice,      "--script",   path.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunNinefold(args);
    }
};

TEST_F(StatisticsApp, AWinPlayedByAScriptShowsAndStaysInEveryThemeAndShape) {
    std::string script =
        std::string(testing_support::kWaitStartupCheck) + "tap ButtonMedium\nwait 1\n";
    for (int cell = 0; cell < 81; ++cell) {
        // Given cells are skipped. An open cell whose solution is 7 adds a tap on the cell and
        // then "tap 7".
        if (!level.blocks[cell].canEdit) continue;
        script += "tap " + testing_support::CellName(cell) + "\ntap " +
                  std::to_string(level.blocks[cell].andNum) + "\n";
    }
    // After the win a second Medium game is started and left unfinished, hence 2 started, 1 won,
    // 50% and a streak of 1. Easy was never played, so its rate has nothing to divide by and shows
    // a placeholder.
    script += "wait 3\ntap ButtonWinNewGame\nwait 0.5\ntap ButtonMedium\nwait 1\n";
    script += "tap ButtonStats\nexpect-visible StatsPanel\n";
    script += "expect-text LabelStatsStarted 2\nexpect-text LabelStatsWon 1\n";
    script += "expect-text LabelStatsWinRate 50%\nexpect-text LabelStatsStreak 1\n";
    script += "expect-text LabelStatsBestStreak 1\ntap ButtonStatsEasy\n";
    script += "expect-text LabelStatsStarted 0\nexpect-text LabelStatsWinRate \xE2\x80\x93\n";
    const Outcome won = Play(script);
    ASSERT_EQ(won.exitCode, 0) << won.output;

    // Read only after the binary has exited, and formatted by the game's own function so that it
    // can be compared with the label text below.
    const std::string best = WithPrefs([] {
        return game::GameManager::GetTimeString(engine::Prefs::GetFloat(
            game::GameManager::HighScoreKey(game::GameManager::Medium), -1.0f));
    });
    ASSERT_NE(best, "00 : 00");

    struct Shape {
        const char* name;
        int width, height;
    };
    for (const Shape shape : {Shape{"portrait", 1080, 1920}, Shape{"landscape", 1920, 1080}}) {
        for (int theme = 0; theme < game::kThemeCount; ++theme) {
            SCOPED_TRACE(std::string(shape.name) + ", theme " + std::to_string(theme));
            // The theme goes into the store between runs, so the next start of the binary picks it
            // up.
            WithPrefs([theme] {
                engine::Prefs::SetInt(game::kSelectedThemeKey, theme);
                return true;
            });
            const auto shot = dir / ("stats-" + std::to_string(theme) + shape.name + ".png");
            // The Medium game under way is continued, not started again.
            std::string again =
                std::string(testing_support::kWaitStartupCheck) + "tap ButtonStats\n";
            // These stay the same through every shape and theme, as no run here starts or wins a
            // game. With a single win the best and the average time are equal, so both lines
            // expect the same text.
            again += "expect-text LabelStatsStarted 2\nexpect-text LabelStatsWon 1\n";
            again += "expect-text LabelStatsBestTime " + best + "\n";
            again += "expect-text LabelStatsAverageTime " + best + "\n";
            again += "shot " + shot.string() + "\nkey escape\nexpect-hidden StatsPanel\n";
            const Outcome run =
                Play(again, {"--set", "display.headless_width=" + std::to_string(shape.width),
                             "--set", "display.headless_height=" + std::to_string(shape.height)});
            ASSERT_EQ(run.exitCode, 0) << run.output;
            // The shot was taken with the panel still open. The sampled row is 1780 in portrait
            // and 940 in landscape, nine pixels above the strip's top edge, and x = 4 keeps to the
            // left margin.
            const game::Theme& colours = game::BuiltInThemes()[theme];
            // Above the banner's strip at the bottom (420 dpi: 131 pixels).
            EXPECT_TRUE(Near(PixelOf(shot, 4, shape.height - 140),
                             game::ColourOf(colours, game::ThemeRole::Background)))
                << "the screen is painted in the theme chosen";
        }
    }
}

}  // namespace
