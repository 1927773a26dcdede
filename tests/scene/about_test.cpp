// The About box: the version, the window's keys and an accurate privacy note, on a card that
// holds all of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "game/board/GameManager.h"
#include "ninefold/Version.h"
#include "scene/About.h"
#include "scene/GameScene.h"
#include "shell/Dialog.h"
#include "shell/DialogController.h"
#include "tests/support/Endpoints.h"
#include "tests/support/TempDir.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(About, ThePrivacyNoteNamesTheDataFolderAndEveryAddressAsked) {
    // The three addresses to configure and the sentences each combination must produce. An empty
    // address means that request is not made and so is not mentioned.
    struct Case {
        const char* remoteText;
        const char* remoteConfig;
        const char* consent;
        std::vector<const char*> sent;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8765/games/sudoku_analytic.txt", "", "",
         {"The game asks 127.0.0.1 (this computer) at start, for optional settings."}},
        {"https://someone@cdn.example.org:443/t.txt?v=1", "http://[::1]:8080/rc.json",
         "https://docs.example.net/c.json",
         {"The game asks cdn.example.org at start, for optional settings.",
          "It asks [::1] (this computer) at start, for remote game settings.",
          "It asks docs.example.net where the consent question applies"}},
        {"", "", "cdn.example.org/t.txt", {"The game asks cdn.example.org/t.txt where"}},
        {"", "", "", {"Nothing is sent anywhere."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remoteText) + " " + c.remoteConfig + " " + c.consent);
        engine::Settings::LoadJson({{"shell", {{"remote_text_url", c.remoteText}}},
                                    {"sdk", {{"firebase", {{"remote_config_url", c.remoteConfig}}}}},
                                    {"endpoints", {{"consent_document", c.consent}}}});
        const std::string text = scene::PrivacyText("/var/games/ninefold");
        EXPECT_TRUE(Contains(text, "Kept on this device only, in /var/games/ninefold:")) << text;
        for (const char* part : c.sent) EXPECT_TRUE(Contains(text, part)) << text;
        // The closing sentence belongs only after a list of requests. With none, the note says
        // that nothing is sent anywhere, and "else" would make no sense.
        const bool asks = *c.remoteText != '\0' || *c.remoteConfig != '\0' || *c.consent != '\0';
        EXPECT_EQ(Contains(text, "Nothing else is sent."), asks) << text;
    }
    // Settings are shared by the whole process, so the addresses must not reach the next test.
    engine::Settings::Reset();
}

TEST(About, TheStatsAddressIsNamedWithWhatItCarries) {
    // The VPN question and the statistics go to the same host here, yet each has to be described
    // by its own purpose and condition.
    engine::Settings::LoadJson({{"endpoints",
                                 {{"consent_document", ""},
                                  {"vpn_check", "https://stats.example.org/c/s"},
                                  {"stats_base", "https://stats.example.org/games/"}}}});
    const std::string text = scene::PrivacyText("/var/games/ninefold");
    // The sentence has to state when a request is made as well as where it goes: the events that
    // trigger it and the two consents it needs.
    EXPECT_TRUE(Contains(text,
                         "It asks stats.example.org when you complete a game (or a row, column "
                         "or box, where the remote settings ask for it) or log in with "
                         "Facebook, only if you allowed both ads and analytics, for the maker's "
                         "statistics."))
        << text;
    EXPECT_TRUE(Contains(text,
                         "gives your advertising id. The statistics name the game and give the "
                         "score, the amount or the login with your advertising id. The others "
                         "carry nothing"))
        << text;
    // Some requests now carry the advertising id, so the blanket statement would be untrue.
    EXPECT_FALSE(Contains(text, "None of these requests carries anything about you")) << text;
    engine::Settings::Reset();
}

// The requests that carry something of the player's say what; the others say they carry nothing.
TEST(About, ThePrivacyNoteSaysWhatTheVpnQuestionAndThePictureRequestCarry) {
    // Sets one request that carries the advertising id, one that carries the profile id and one
    // that carries nothing, so the note needs all three kinds of sentence.
    engine::Settings::LoadJson({{"endpoints", {{"vpn_check", "https://stats.example.com/c/s"},
                                               {"graph_picture", "https://graph.example.org"}}},
                                {"shell", {{"remote_text_url", "https://cdn.example.org/t"}}}});
    std::string text = scene::PrivacyText("/var/games/ninefold");
    EXPECT_TRUE(Contains(text, "your profile picture and id.")) << text;
    EXPECT_TRUE(Contains(text,
                         "It asks stats.example.com while a VPN connection is up, whether "
                         "you may play."))
        << text;
    EXPECT_TRUE(Contains(text,
                         "It asks graph.example.org after you log in with Facebook, for "
                         "your profile picture."))
        << text;
    EXPECT_TRUE(Contains(text,
                         "only if you allowed both ads and analytics, gives your "
                         "advertising id."))
        << text;
    EXPECT_TRUE(Contains(text, "The picture request gives your profile id.")) << text;
    EXPECT_TRUE(Contains(text, "The others carry nothing about you or your games.")) << text;
    EXPECT_FALSE(Contains(text, "None of these requests carries anything about you")) << text;
    // Loading replaces the earlier settings instead of adding to them. The VPN and picture
    // addresses are gone, and their sentences must go with them, leaving the general statement
    // that nothing personal is carried.
    engine::Settings::LoadJson({{"shell", {{"remote_text_url", "https://cdn.example.org/t"}}}});
    text = scene::PrivacyText("/var/games/ninefold");
    EXPECT_FALSE(Contains(text, "profile id")) << text;
    EXPECT_TRUE(Contains(text, " None of these requests carries anything about you")) << text;
    engine::Settings::Reset();
}

TEST(About, AFolderInTheHomeFolderIsShownFromTilde) {
    const char* saved = std::getenv("HOME");
    // Copied before the variable is changed, since the pointer from getenv may not outlive the
    // setenv below.
    const std::optional<std::string> home =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("HOME", "/home/player", 1);
    EXPECT_TRUE(Contains(scene::PrivacyText("/home/player/.local/share/ninefold"),
                         "in ~/.local/share/ninefold:"));
    // The path begins with the same letters as the home folder but is a different folder.
    // Comparing prefixes without looking for the separator would turn it into "~2/ninefold".
    EXPECT_TRUE(
        Contains(scene::PrivacyText("/home/player2/ninefold"), "in /home/player2/ninefold:"))
        << "only the home folder itself is shortened";
    // A variable that was not set before is removed, not left empty.
    if (home) {
        setenv("HOME", home->c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

// The game scene as it comes up, with the real fonts measuring text.
class AboutBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The data folder comes first, because the preferences file opened below lies inside it.
        ASSERT_TRUE(engine::Application::UseDataFolder(dir_ / "data").ok());
        engine::Device::SetUniqueIdentifier("about-device");
        ASSERT_TRUE(engine::Prefs::Open(dir_ / "data" / "prefs.sqlite").ok());
        // Uses the resources from the source tree, so the test does not depend on the folder it is
        // started from.
        engine::Resources::SetRoot(std::filesystem::path(NINEFOLD_SOURCE_ROOT) /
                                   "assets/Resources");
        testing_support::UseClosedLoopbackEndpoints();
        game::GameManager::SetTutorialDone(true);
        // The label class is handed a pointer to this fixture's renderer. TearDown takes it back
        // before the member is destroyed.
        engine::Label::SetTextMeasurer(&text_);
    }
    void TearDown() override {
        // The scene goes first, while the text measurer, screen, settings and preferences it may
        // use are still in place. After that each piece of shared state is put back.
        world_.Clear();
        engine::Label::SetTextMeasurer(nullptr);
        engine::Screen::SetCurrent(engine::Screen{});
        engine::Settings::Reset();
        engine::Prefs::Close();
        engine::Device::ResetForTests();
    }

    // The About box opened from the settings on a screen of this size.
    shell::Dialog& OpenAbout(int width, int height) {
        engine::Screen screen;
        screen.width = width;
        screen.height = height;
        // Set before the scene is loaded, so that its layout is worked out for this size from the
        // start.
        engine::Screen::SetCurrent(screen);
        world_.LoadSceneNow(scene::GameScene());
        // Gives the scene time to come up before its buttons are looked for.
        engine_.StepSeconds(0.5);
        world_.Find("ButtonSettings", true)->GetComponent<engine::Button>()->Press();
        // The settings have to open before their About button is pressed, so a frame runs between
        // the two presses.
        engine_.StepFrames(1);
        world_.Find("ButtonAbout", true)->GetComponent<engine::Button>()->Press();
        // Lets the dialog finish opening, so that later measurements see its final place and size.
        engine_.StepSeconds(1.0);
        shell::Dialog* shown = shell::DialogController::instance()->current.get();
        // Not an ASSERT, which can only be used in a function returning void.
        EXPECT_NE(shown, nullptr);
        // The reference is good only while the dialog is shown; clearing the world ends it.
        return *shown;
    }

    // Declared first and so destroyed last, which keeps the folder there until everything after it
    // is gone.
    testing_support::TempDir dir_;
    engine::TextRenderer text_{engine::TextRenderer::FontPathsFromSettings()};
    engine::Engine engine_;
    // Refers into the engine above, so it must stay declared after it.
    engine::World& world_ = engine_.world();
};

TEST_F(AboutBoxTest, NamesTheVersionEveryKeyAndWhatStaysOnTheDevice) {
    shell::Dialog& about = OpenAbout(1080, 1920);
    ASSERT_TRUE(about.title && about.message);
    EXPECT_EQ(about.title->text(), std::string("Ninefold ") + ninefold::kVersion);
    const std::string message = about.message->text();
    // Goes through the game's own table, so a key added there without reaching the About text
    // fails here. Each entry has to appear as "keys: action".
    for (const scene::KeyBinding& key : scene::KeyBindings()) {
        EXPECT_TRUE(Contains(message, std::string(key.keys) + ": " + key.action)) << key.keys;
    }
    // The folder shown must be the one in use, which SetUp placed in a temporary folder.
    EXPECT_TRUE(Contains(message, engine::Application::persistentDataPath().string()));
    EXPECT_TRUE(Contains(message, "127.0.0.1 (this computer)")) << message;
}

// Tall screens and short ones: the whole text lies inside its box, and the card on screen.
TEST_F(AboutBoxTest, TheCardHoldsTheWholeTextOnEveryPortraitShape) {
    // Height to width of 16:9, 21:9 and 4:3, then 16:9 again at half the size. The 4:3 screen
    // leaves the least height for its width.
    const std::pair<int, int> screens[] = {{1080, 1920}, {1080, 2520}, {1080, 1440}, {540, 960}};
    for (const auto& [width, height] : screens) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        shell::Dialog& about = OpenAbout(width, height);
        ASSERT_TRUE(about.message);
        const engine::Label& message = *about.message;
        const engine::Rect box = message.gameObject().GetComponent<engine::RectTransform>()->rect();
        // Measures the text again at the label's own font size, wrapped at the width of its box.
        // The height needed can then be compared with the height given.
        const engine::Vec2 needed =
            text_.Measure(message.text(), message.fontSize(), message.bold(), box.width);
        EXPECT_LE(needed.y, box.height) << "font size " << message.fontSize();
        // Text can be made to fit by shrinking it, so a lower limit on the font size keeps the
        // check above from passing with unreadable text.
        EXPECT_GE(message.fontSize(), 26.0f);

        // Compares the card with the whole dialog in screen coordinates, top and bottom, since a
        // long text makes the card grow in height.
        const engine::Rect card = about.gameObject()
                                      .FindChild("Card")
                                      ->GetComponent<engine::RectTransform>()
                                      ->screenRect();
        const engine::Rect whole =
            about.gameObject().GetComponent<engine::RectTransform>()->screenRect();
        EXPECT_GE(card.y, whole.y);
        EXPECT_LE(card.yMax(), whole.yMax());
        // Ends this scene before the next size is loaded, so the next search for buttons cannot
        // find old ones. The references taken above must not be used after this.
        world_.Clear();
    }
}

}  // namespace
