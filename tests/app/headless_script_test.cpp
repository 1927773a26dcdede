/*
 * Checks the headless script language at two levels: plain tests hand text to the parser and look
 * at the commands or the error it returns, while the Binary tests run the real program as a
 * separate process. Those write a script and pass it with a data folder and a device id, then
 * judge the exit code, the output and the files left behind. Runs within one Binary test share a
 * data folder unless the test points `data` elsewhere, so what one run stores is there for the
 * next. Exit code 2 means refused arguments or settings, 1 a run that failed, and 0 success.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>

#include "app/HeadlessScript.h"
#include "engine/platform/Prefs.h"
#include "tests/app/RunBinary.h"
#include "tests/support/ReadFile.h"
#include "tests/support/StartupCheck.h"
#include "tests/support/TempDir.h"

using app::ParseScript;
using app::ScriptCommand;
using Kind = ScriptCommand::Kind;

TEST(HeadlessScript, ParsesEveryCommandWithItsLineNumber) {
    auto parsed = ParseScript(
        "# a comment line\n"
        "tap 540 960\n"
        "tap ButtonPause   # trailing comment\n"
        "press 10 20\nmove 30.5 40\nrelease\n"
        "\n"
        "key escape\nkey digit 5\n"
        "wait 1.5\nframes 3\nshot out/board.png\n"
        "expect-pref savedGame some text with  spaces\n"
        "expect-text LabelTime 00 : 01\n"
        "expect-visible PauseDialog\nexpect-hidden WinScreen\n"
        "quit\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    // A reference into `parsed`, valid only while `parsed` lives. The assertion above must come
    // first, because a failed parse holds an error and no commands to look at.
    const std::vector<ScriptCommand>& c = *parsed;
    ASSERT_EQ(c.size(), 15u);
    EXPECT_EQ(c[0].kind, Kind::Tap);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[0].x, 540.0);
    EXPECT_EQ(c[1].kind, Kind::TapName);
    EXPECT_EQ(c[1].name, "ButtonPause");
    EXPECT_EQ(c[3].y, 40.0);
    // The word `digit` is dropped: `key digit 5` is stored under the plain name "5".
    EXPECT_EQ(c[6].name, "5");
    EXPECT_EQ(c[7].seconds, 1.5);
    EXPECT_EQ(c[8].frames, 3);
    // Only the first word after the command is the name; the rest is one value whose inner spacing
    // is kept, here two spaces before "spaces".
    EXPECT_EQ(c[10].value, "some text with  spaces");
    EXPECT_EQ(c[11].value, "00 : 01");
    EXPECT_EQ(c[11].line, 14);
    EXPECT_EQ(c[12].kind, Kind::ExpectVisible);
    EXPECT_EQ(c[12].name, "PauseDialog");
    EXPECT_EQ(c[13].kind, Kind::ExpectHidden);
    EXPECT_EQ(c[13].name, "WinScreen");
    EXPECT_EQ(c[14].kind, Kind::Quit);
}

TEST(HeadlessScript, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"wait 1\njump 3", "line 2: unknown command 'jump'"},
        {"wait -1", "line 1: wait needs a number of seconds"},
        {"wait soon", "line 1: wait needs"},
        {"frames 0", "line 1: frames needs"},
        {"frames 2.5", "line 1: frames needs"},
        {"tap 1 2 3", "line 1: tap needs"},
        {"press 5", "line 1: press needs X Y"},
        {"key hyperspace", "line 1: key needs"},
        {"shot board.bmp", "line 1: shot needs a FILE.png"},
        {"expect-pref Hints", "line 1: expect-pref needs a name and a value"},
        {"\n\nrelease now", "line 3: release takes nothing"},
        {"expect-visible", "line 1: expect-visible needs one object name"},
        {"expect-hidden Pause Dialog", "line 1: expect-hidden needs one object name"},
        {"key ctrl+", "line 1: key needs"},
        {"clipboard", "line 1: clipboard needs a text"},
        {"expect-clipboard   ", "line 1: expect-clipboard needs a text"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseScript(c.text);
        // Reading the error of a successful parse would be meaningless, so a bad script that gets
        // accepted ends the test here; a wrong message only records a failure and lets the other
        // rows run.
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
    }
}

// A clipboard line takes the rest of the line as it stands: a pasted puzzle may hold spaces.
TEST(HeadlessScript, ClipboardLinesKeepTheirText) {
    auto parsed = ParseScript("clipboard 53..7 ...\t6. \r\nexpect-clipboard a  b\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const auto& c = *parsed;
    EXPECT_EQ(c[0].kind, Kind::Clipboard);
    // The space and carriage return at the end are trimmed, while the single space and the tab
    // inside the text survive.
    EXPECT_EQ(c[0].value, "53..7 ...\t6.");
    EXPECT_EQ(c[1].kind, Kind::ExpectClipboard);
    EXPECT_EQ(c[1].value, "a  b");
}

TEST(HeadlessScript, WaitsMustBeFiniteAndVisibilityChecksNameOneObject) {
    // A wait must be a finite number of seconds, not negative and below an upper bound: 1e400 is
    // beyond what a double can hold, and 2e9 is finite but still refused.
    const std::pair<const char*, const char*> bad[] = {
        {"wait inf", "line 1: wait needs a number of seconds"},
        {"wait nan", "line 1: wait needs"},
        {"wait -0.5", "line 1: wait needs"},
        {"wait 1e400", "line 1: wait needs"},
        {"wait 2e9", "line 1: wait needs"},
        {"expect-visible", "line 1: expect-visible needs one object name"},
        {"expect-hidden A B", "line 1: expect-hidden needs one object name"},
    };
    for (const auto& [text, error] : bad) {
        auto parsed = ParseScript(text);
        ASSERT_FALSE(parsed.ok()) << text;
        EXPECT_NE(parsed.error().find(error), std::string::npos) << parsed.error();
    }
    // The accepted side of the bound: 1e9 seconds still parses where 2e9 does not. 4e7 is the same
    // length as the 40000000 that the huge-wait test runs through the binary.
    auto parsed = ParseScript("wait 4e7\nwait 1e9\nexpect-visible ButtonEasy\nexpect-hidden X\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ((*parsed)[0].seconds, 4e7);
    EXPECT_EQ((*parsed)[2].kind, Kind::ExpectVisible);
    EXPECT_EQ((*parsed)[2].name, "ButtonEasy");
    EXPECT_EQ((*parsed)[3].kind, Kind::ExpectHidden);
}

// The words of a line and the value after them are split at the same white space: a
// carriage return, vertical tab or form feed between words (a file edited elsewhere) never
// leaves an expectation without its value or with part of its name.
TEST(HeadlessScript, AnyWhiteSpaceSeparatesTheNameFromTheValue) {
    const std::pair<std::string, std::pair<const char*, const char*>> cases[] = {
        {"expect-pref Hints\r3", {"Hints", "3"}},
        {"expect-pref\vHints\v3", {"Hints", "3"}},
        {"expect-text\fLabelTime\f00 : 01\f", {"LabelTime", "00 : 01"}},
        {"expect-text LabelTime \v 00 : 01\r", {"LabelTime", "00 : 01"}},
    };
    for (const auto& [line, expected] : cases) {
        auto parsed = ParseScript(line);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        // A carriage return, vertical tab or form feed separates words but does not end a line, so
        // each text must stay a single command.
        ASSERT_EQ(parsed->size(), 1u);
        EXPECT_EQ((*parsed)[0].name, expected.first);
        EXPECT_EQ((*parsed)[0].value, expected.second);
    }
}

// Gives each test its own temporary folder and the means to run the program in it. The data folder
// is only named here, not created; a test that wants files in it before the first run has to
// create it itself.
class Binary : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    // Built from `dir`, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    std::string data = (dir / "data").string();

    std::string Script(const std::string& text) {
        const auto path = dir / "script.txt";
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the program is started. Each call overwrites the previous script, and the fixed name is
        // why expected errors begin with `script.txt:` and a line number.
        std::ofstream(path) << text;
        return path.string();
    }
    Outcome Headless(const std::string& scriptText, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--headless",      "--data-dir",  data,
                                      "--device-id",     "test-device", "--script",
                                      Script(scriptText)};
        // Extra arguments follow the standard ones; the tests use them to add `--set` pairs.
        args.insert(args.end(), extra.begin(), extra.end());
        return RunNinefold(args);
    }
};

TEST_F(Binary, HelpAndUsageErrors) {
    Outcome help = RunNinefold({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* flag : {"--data-dir", "--device-id", "--set", "--headless", "--script"}) {
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
    }
    Outcome unknownFlag = RunNinefold({"--turbo"});
    EXPECT_EQ(unknownFlag.exitCode, 2);
    // Compared whole, not searched, so any additional output such as a usage text would fail the
    // test.
    EXPECT_EQ(unknownFlag.output, "ninefold: unknown option '--turbo' (see --help)\n");

    Outcome unknownSetting = Headless("wait 0", {"--set", "no.such.key=1"});
    EXPECT_EQ(unknownSetting.exitCode, 2);
    EXPECT_NE(unknownSetting.output.find("unknown setting 'no.such.key'"), std::string::npos);
    // The key exists but takes a number, so a word as its value is refused with the same exit code
    // as an unknown key.
    Outcome badValue = Headless("wait 0", {"--set", "http.total_timeout_ms=soon"});
    EXPECT_EQ(badValue.exitCode, 2);
}

// A negative size or a data file outside the data folder is refused before anything starts:
// one line, exit 2, and nothing written where the value pointed.
TEST_F(Binary, SettingsThatBreakARuleAreRefusedWithOneLine) {
    // The table reaches this file in two ways: by its absolute path, and as `../outside.log`,
    // which names the same file when taken from the data folder. One check at the end therefore
    // covers both.
    const std::string outside = (dir / "outside.log").string();
    const std::pair<std::string, std::string> cases[] = {
        {"http.max_body_bytes=-1", "setting 'http.max_body_bytes' must be 0 or more, got -1"},
        {"http.connect_timeout_ms=-5", "setting 'http.connect_timeout_ms' must be 0 or more"},
        {"display.headless_width=-1080", "setting 'display.headless_width' must be 0 or more"},
        {"audio.buffer_frames=-1", "setting 'audio.buffer_frames' must be 0 or more"},
        {"log.file=" + outside, "setting 'log.file' must name a file inside the data folder"},
        {"log.file=../outside.log", "setting 'log.file' must name a file inside the data folder"},
        {"prefs.file=../prefs.sqlite", "setting 'prefs.file' must name a file inside"},
    };
    for (const auto& [assignment, error] : cases) {
        SCOPED_TRACE(assignment);
        Outcome run = Headless("wait 0", {"--set", assignment});
        EXPECT_EQ(run.exitCode, 2);
        // Counting newlines proves that the message is the only line printed, so nothing else was
        // reported before the refusal.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_NE(run.output.find("ninefold: " + error), std::string::npos) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite"));
}

// A huge wait passes (the start-up's own waits run and the new-game menu comes up), and an
// object is seen only when active, not faded out by its canvas groups and on screen.
TEST_F(Binary, HugeWaitsWaitAndOnlyVisibleObjectsCanBeTapped) {
    // 40000000 seconds is about 463 days, so this can finish only because a headless run does not
    // wait in real time. A name that matches no object also counts as hidden.
    Outcome huge = Headless(
        "wait 40000000\n"
        "expect-visible ButtonEasy\n"
        "expect-hidden ButtonResume\n"        // the pause dialog is inactive
        "expect-hidden ButtonTutorialSkip\n"  // the closed walkthrough is transparent
        "expect-hidden NoSuchObject\n");
    EXPECT_EQ(huge.exitCode, 0) << huge.output;

    const std::string startEasy = std::string(testing_support::kWaitStartupCheck) +
                                  "tap ButtonEasy\nwait 1\ntap ButtonTutorialSkip\nwait 1\n";
    const std::pair<std::string, std::string> failing[] = {
        {"wait 0.5\ntap ButtonResume\n",
         "script.txt:2: 'ButtonResume' is inactive, so it cannot be tapped"},
        {"wait 0.5\ntap ButtonTutorialSkip\n",
         "script.txt:2: 'ButtonTutorialSkip' is fully transparent, so it cannot be tapped"},
        {startEasy + "tap ButtonMedium\n",
         "script.txt:6: 'ButtonMedium' is off screen, so it cannot be tapped"},
        {startEasy + "expect-visible ButtonEasy\n",
         "script.txt:6: expect-visible ButtonEasy: 'ButtonEasy' is off screen"},
        {"wait 0.5\nexpect-visible ButtonResume\n",
         "script.txt:2: expect-visible ButtonResume: 'ButtonResume' is inactive"},
        {"wait 0.5\nexpect-hidden ButtonEasy\n",
         "script.txt:2: expect-hidden ButtonEasy: 'ButtonEasy' is visible"},
        {"expect-visible Nothing\n",
         "script.txt:1: expect-visible Nothing: no active object named 'Nothing'"},
    };
    int run = 0;
    for (const auto& [script, error] : failing) {
        SCOPED_TRACE(script);
        // The counter gives the cases the folders fresh1, fresh2 and so on, so a game started by
        // one case cannot change which menu or dialog the next one meets.
        data = (dir / ("fresh" + std::to_string(++run))).string();  // each starts as installed
        Outcome bad = Headless(script);
        EXPECT_EQ(bad.exitCode, 1);
        EXPECT_NE(bad.output.find(error), std::string::npos) << bad.output;
    }
}

TEST_F(Binary, AWindowedStartWithoutADisplaySuggestsHeadless) {
    // Calls the runner directly, since the fixture's helper would add `--headless`. The arguments
    // themselves are valid, so the failure is reported as 1 and not as the usage code 2.
    Outcome run = RunNinefold({"--data-dir", data}, /*withoutDisplay=*/true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

TEST_F(Binary, ScriptChecksStoredPreferencesAndReportsTheFailingLine) {
    std::filesystem::create_directories(data);
    // The store is filled from the test's own process, in the file the program will open. It has
    // to be closed again before the first run, so that the program finds finished data and no
    // other process holding the file.
    ASSERT_TRUE(engine::Prefs::Open(std::filesystem::path(data) / "prefs.sqlite").ok());
    engine::Prefs::SetInt("Hints", 3);
    engine::Prefs::SetString("savedGame", "a board");
    engine::Prefs::SetFloat("volume", 0.5f);
    engine::Prefs::Close();

    // The values were stored as an integer, a string and a float, yet each is checked against the
    // text in the script. 0.5 has an exact binary form, so its text does not suffer from rounding.
    Outcome pass = Headless(
        "wait 2\nframes 10\nexpect-pref Hints 3\nexpect-pref savedGame a board\n"
        "expect-pref volume 0.5\n");
    EXPECT_EQ(pass.exitCode, 0) << pass.output;

    Outcome fail =
        Headless("# check\nexpect-pref Hints 3\nexpect-pref Hints 4\nexpect-pref Hints 5\n");
    EXPECT_EQ(fail.exitCode, 1);
    EXPECT_NE(fail.output.find("script.txt:3: expect-pref Hints: expected '4', found '3'"),
              std::string::npos)
        << fail.output;

    Outcome missing = Headless("expect-pref Nothing 1");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("script.txt:1: expect-pref Nothing: no such preference"),
              std::string::npos);

    // The stored value is 3, so the second line would fail if it were reached; exit code 0 shows
    // that it was not.
    Outcome early = Headless("quit\nexpect-pref Hints 9\n");
    EXPECT_EQ(early.exitCode, 0) << "quit ends the script before later lines";

    // A script that does not parse ends with 1, like a failed check, and not with the 2 used for
    // bad arguments.
    Outcome bad = Headless("wait 1\nfly\n");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("line 2: unknown command 'fly'"), std::string::npos);

    std::ifstream log(std::filesystem::path(data) / "ninefold.log");
    std::string firstLine;
    std::getline(log, firstLine);
    EXPECT_NE(firstLine.find("Ninefold starting"), std::string::npos);
}

TEST_F(Binary, StartsOnADamagedPreferenceFileAndKeepsItsBytes) {
    std::filesystem::create_directories(data);
    const std::string garbage = "this is not a database, just bytes\n";
    std::ofstream(std::filesystem::path(data) / "prefs.sqlite") << garbage;

    Outcome run = Headless("wait 0.5\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;

    int keptWithOriginalBytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        if (entry.path().filename().string().starts_with("prefs.sqlite.damaged-")) {
            // The comparison adds 1 for a set-aside file with identical bytes and 0 otherwise, so
            // the expected total of 1 rules out a lost, altered or duplicated copy. Whatever
            // follows the hyphen in the name is left open.
            keptWithOriginalBytes += testing_support::ReadFile(entry.path()) == garbage;
        }
    }
    EXPECT_EQ(keptWithOriginalBytes, 1);
}

// The demo scene end to end: taps through the real input path, a label read back, and a
// screenshot whose pixels show the scene's colours.
TEST_F(Binary, DemoSceneCountsTapsAndItsScreenshotShowsItsColours) {
    const std::string shot = (dir / "demo.png").string();
    const std::vector<std::string> demo{"--set", "app.scene=demo"};
    Outcome run = Headless(
        "tap DemoButton5\ntap DemoButton5\ntap DemoButton1\n"
        "expect-text LabelTaps Taps: 3 (last: 1)\n"
        "tap ToggleDemo\nexpect-text LabelToggle Sound: on\n"
        "tap 40 1000\n"  // the background: nothing happens
        "expect-text LabelTaps Taps: 3 (last: 1)\n"
        "shot " +
            shot + "\n",
        demo);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // Converting fixes the byte order to red, green, blue, alpha whatever format the PNG was
    // loaded in; `pixel` relies on that. The result is a separate surface, so the loaded one can
    // be freed at once.
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 1080);
    EXPECT_EQ(image->h, 1920);
    // Rows are stepped by `pitch`, because a surface may pad them beyond width times 4. For (20,
    // 1000) the offset is 1000 * pitch + 80, and the bytes F5, F2, EB there combine to 0xF5F2EB;
    // alpha is ignored.
    auto pixel = [&](int x, int y) {
        const auto* p = static_cast<const std::uint8_t*>(image->pixels) + y * image->pitch + x * 4;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(pixel(20, 1000), 0xF5F2EB) << "the paper background";
    EXPECT_EQ(pixel(20, 20), 0x2F3A56) << "the header bar";
    SDL_FreeSurface(image);

    // The run before ended at three taps in the same data folder, yet this one reports `Taps: 1`:
    // the demo's count starts afresh with each run.
    Outcome wrong = Headless("tap DemoButton2\nexpect-text LabelTaps Taps: 5\n", demo);
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.output.find("script.txt:2: expect-text LabelTaps: expected 'Taps: 5', found "
                                "'Taps: 1 (last: 2)'"),
              std::string::npos)
        << wrong.output;
    Outcome missing = Headless("tap NoSuchButton\n", demo);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("script.txt:1: no active object named 'NoSuchButton'"),
              std::string::npos);
}

// The demo's list through the real input path: what lies outside its frame can be neither
// seen nor tapped, a drag that starts on an item scrolls (flinging on) without counting a
// tap, and an item scrolled into view takes one.
TEST_F(Binary, DemoListScrollsByDragAndOnlyWhatIsInViewCanBeTapped) {
    // The finger moves up 600 pixels in three steps of 200, and the wait after the release gives
    // the fling time to run. The count must still be 0 then, so the later `Taps: 1 (last: 30)` can
    // only come from the tap on DemoItem30.
    Outcome run = Headless(
        "tap ButtonPanel\nwait 1\n"
        "expect-visible DemoItem1\nexpect-hidden DemoItem12\n"
        "press 540 1500\nmove 540 1300\nmove 540 1100\nmove 540 900\nrelease\nwait 3\n"
        "expect-text LabelTaps Taps: 0\n"
        "expect-hidden DemoItem1\nexpect-visible DemoItem30\n"
        "tap DemoItem30\nexpect-text LabelTaps Taps: 1 (last: 30)\n",
        {"--set", "app.scene=demo"});
    EXPECT_EQ(run.exitCode, 0) << run.output;

    // The same list without the drag: DemoItem12 is active but outside the frame, and the error
    // names the mask as the reason, not the screen edge.
    Outcome clipped =
        Headless("tap ButtonPanel\nwait 1\ntap DemoItem12\n", {"--set", "app.scene=demo"});
    EXPECT_EQ(clipped.exitCode, 1);
    EXPECT_NE(clipped.output.find("script.txt:3: 'DemoItem12' is clipped out of view by a mask"),
              std::string::npos)
        << clipped.output;
}

TEST(HeadlessScript, KeysTakeCtrlAndShiftInAnyOrderOnceEach) {
    using engine::KeyCode;
    // Modifiers are lower case, each followed by a plus and used at most once, with a known key at
    // the end. `ctrl` alone is read as a key name and is unknown, as is `Ctrl+Z` because of its
    // capitals. A refused name gives KeyCode::None.
    const struct {
        const char* name;
        KeyCode key;
        bool control, shift;
    } cases[] = {
        {"z", KeyCode::Z, false, false},
        {"ctrl+z", KeyCode::Z, true, false},
        {"ctrl+shift+z", KeyCode::Z, true, true},
        {"shift+ctrl+z", KeyCode::Z, true, true},
        {"ctrl+y", KeyCode::Y, true, false},
        {"shift+escape", KeyCode::Escape, false, true},
        {"ctrl+5", KeyCode::Digit5, true, false},
        {"ctrl+ctrl+z", KeyCode::None, true, false},
        {"ctrl+", KeyCode::None, true, false},
        {"ctrl", KeyCode::None, false, false},
        {"ctrl+hyperspace", KeyCode::None, true, false},
        {"Ctrl+Z", KeyCode::None, false, false},
    };
    for (const auto& c : cases) {
        const app::ScriptKey key = app::ParseScriptKey(c.name);
        EXPECT_EQ(key.key, c.key) << c.name;
        // Without a key the modifiers carry no meaning, so the flags listed in the None rows are
        // never compared.
        if (c.key == KeyCode::None) continue;
        EXPECT_EQ(key.control, c.control) << c.name;
        EXPECT_EQ(key.shift, c.shift) << c.name;
    }
    // The same rule seen through whole script lines: a name that yields no key makes the parse
    // fail instead of becoming a command that presses nothing.
    EXPECT_TRUE(ParseScript("key ctrl+shift+z\nkey ctrl+y\n").ok());
    EXPECT_FALSE(ParseScript("key ctrl+ctrl+z\n").ok());
}
