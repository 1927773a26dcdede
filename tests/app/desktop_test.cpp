// The game as a desktop program: its version and keys on the command line, its icon, and
// scripts/install putting it in a user's menu and taking it away again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "app/Icon.h"
#include "ninefold/Version.h"
#include "scene/About.h"
#include "tests/app/RunBinary.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Environment;
using testing_support::RunProgram;

using testing_support::ReadFile;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(DesktopBinary, VersionAndHelpComeFromTheBinaryBeforeAnythingStarts) {
    // The data folder is named but not created, so its absence after the run shows that the binary
    // left it alone.
    testing_support::TempDir dir;
    const std::string data = (dir / "data").string();
    Outcome version = RunNinefold({"--version", "--data-dir", data});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, std::string("ninefold ") + ninefold::kVersion + "\n");
    // regex_match must match the whole string, so an empty version or one with a suffix such as
    // 1.2.3-rc fails.
    EXPECT_TRUE(std::regex_match(ninefold::kVersion, std::regex(R"(\d+\.\d+\.\d+)")))
        << "the project version reaches the header: '" << ninefold::kVersion << "'";
    EXPECT_FALSE(fs::exists(data)) << "--version opens no data folder";

    // A malformed option ends with code 2, and the message is compared whole, so a change to its
    // wording must be made here too.
    Outcome refused = RunNinefold({"--version=2"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.output, "ninefold: --version takes no value (see --help)\n");

    Outcome help = RunNinefold({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Contains(help.output, "--version")) << help.output;
    EXPECT_TRUE(Contains(help.output, "\nKeys in the window:\n")) << help.output;
    // Without this check an empty list of bindings would make the loop below pass without
    // comparing a single line.
    ASSERT_FALSE(scene::KeyBindings().empty());
    for (const scene::KeyBinding& key : scene::KeyBindings()) {
        // One line each: the key, then its action in the column of the options' texts.
        std::string line = "  " + std::string(key.keys);
        // The key is padded with spaces so that its action starts at column 22. A three-letter key
        // takes 2 + 3 characters and gets 17 spaces; a key text over 20 characters would be cut
        // here and no longer match.
        line.resize(22, ' ');
        EXPECT_TRUE(Contains(help.output, "\n" + line + key.action + "\n")) << key.keys;
    }
}

// Transparent around a rounded square, the nine tiles light on the blue, the centre one amber.
TEST(DesktopIcon, DrawsTheNineTilesOnARoundedSquareAtEverySize) {
    for (int size : {16, 48, 128, 512}) {
        SCOPED_TRACE(size);
        const engine::RgbaImage icon = app::DrawIcon(size);
        ASSERT_TRUE(icon.valid());
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        // Reads the pixel at a fraction of the width and height, so the same points serve all four
        // sizes. At size 16, (0.25, 0.25) is pixel (4, 4), which starts at byte (4 * 16 + 4) * 4 =
        // 272. The min keeps a fraction of 1.0 on the last pixel.
        auto at = [&](float u, float v) {
            const int x = std::min(size - 1, static_cast<int>(u * size));
            const int y = std::min(size - 1, static_cast<int>(v * size));
            const std::uint8_t* p = &icon.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            return std::array<int, 4>{p[0], p[1], p[2], p[3]};
        };
        EXPECT_EQ(at(0.0f, 0.0f)[3], 0) << "the corner is rounded off";
        EXPECT_EQ(at(0.99f, 0.99f)[3], 0);
        const auto edge = at(0.5f, 0.09f);  // between the square's edge and the first row
        EXPECT_EQ(edge[3], 255);
        // The margin of 100 between blue and red tests the hue without fixing the exact colour, so
        // the shade can be tuned a little.
        EXPECT_GT(edge[2], edge[0] + 100) << "blue";
        const auto tile = at(0.25f, 0.25f);
        EXPECT_EQ(tile[3], 255);
        // The darkest of the three channels must exceed 230, which rules out a tile that is bright
        // but strongly tinted.
        EXPECT_GT(std::min({tile[0], tile[1], tile[2]}), 230) << "a light tile";
        const auto centre = at(0.5f, 0.5f);
        EXPECT_GT(centre[0], 200);
        EXPECT_LT(centre[2], 100) << "the amber centre";
    }
    // Zero, a negative size and one past the upper limit each give an image that is not valid.
    for (int size : {0, -3, app::kLargestIcon + 1}) EXPECT_FALSE(app::DrawIcon(size).valid());
}

// A user's home in a temporary folder, with spaces in the paths a menu entry must quote.
class InstallTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
    // These paths are built from one another in the order they are declared: home needs dir, and
    // dataHome needs home. Moving one above the path it uses would read a member that is not yet
    // constructed.
    fs::path home = dir / "home of player";
    fs::path dataHome = home / "my data";
    fs::path lib = home / ".local/lib/ninefold";
    fs::path command = home / ".local/bin/ninefold";
    fs::path entry = dataHome / "applications/ninefold.desktop";
    const std::vector<int> sizes{16, 24, 32, 48, 64, 128, 256, 512};

    // The icon theme keeps one folder per size, so 48 gives icons/hicolor/48x48/apps/ninefold.png
    // below the data folder.
    fs::path Icon(int size) const {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        return dataHome / "icons/hicolor" / folder / "apps/ninefold.png";
    }
    // Runs the install script from the source tree with HOME and XDG_DATA_HOME pointing into the
    // temporary folder, so the real user's menu stays out of it. The --no-build option goes in
    // front of the caller's arguments, and the files come from the build under test.
    Outcome Install(std::vector<std::string> args) {
        args.insert(args.begin(), "--no-build");
        return RunProgram(std::string(NINEFOLD_SOURCE_ROOT) + "/scripts/install", args,
                          {{"HOME", home.string()},
                           {"XDG_DATA_HOME", dataHome.string()},
                           {"NINEFOLD_BUILD_DIR", NINEFOLD_BUILD_ROOT}});
    }
    void SetUp() override { fs::create_directories(home); }
};

// Width, height and whether the PNG has an alpha channel, from its header.
struct PngHeader {
    // The defaults double as the answer for a file that is not a PNG: zero by zero without alpha,
    // which fails the comparisons with a real icon size.
    std::uint32_t width = 0, height = 0;
    bool alpha = false;
};
PngHeader ReadPngHeader(const fs::path& file) {
    const std::string bytes = ReadFile(file);
    // 26 bytes reach just past the colour type. The signature takes bytes 0 to 7, the chunk length
    // 8 to 11 and its type 12 to 15; then follow the width at 16, the height at 20, the bit depth
    // at 24 and the colour type at 25.
    if (bytes.size() < 26 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        return {};
    }
    // PNG numbers have the high byte first, so 00 00 01 00 gives 256. The cast matters where char
    // is signed: a byte of 0x80 or more would otherwise widen to a negative number and set the
    // upper bits.
    auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        return value;
    };
    // Colour type 6 is RGB with alpha. A grey image with alpha has type 4 and would be reported
    // here as having none.
    return {word(16), word(20), bytes[25] == 6};
}

TEST_F(InstallTest, InstallsForThisUserUpdatesAndUninstallsOnlyWhatItPut) {
    // What the player and other programs already have must survive all of it.
    const fs::path saved = dataHome / "ninefold/prefs.sqlite";
    const fs::path otherIcon = dataHome / "icons/hicolor/48x48/apps/other.png";
    for (const fs::path& file : {saved, otherIcon}) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "kept";
    }

    Outcome installed = Install({});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;

    ASSERT_TRUE(fs::is_symlink(command)) << installed.output;
    EXPECT_EQ(fs::read_symlink(command), lib / "ninefold");
    const std::string desktop = ReadFile(entry);
    // The home path contains spaces, so the command must stand in quotes to be read as one program
    // path.
    EXPECT_TRUE(Contains(desktop, "Exec=\"" + command.string() + "\"\n")) << desktop;
    EXPECT_TRUE(Contains(desktop, "\nIcon=ninefold\n")) << desktop;
    Outcome valid = RunProgram("/usr/bin/desktop-file-validate", {entry.string()});
    EXPECT_EQ(valid.exitCode, 0) << "desktop-file-validate (scripts/setup installs it): "
                                 << valid.output;
    for (int size : sizes) {
        const PngHeader png = ReadPngHeader(Icon(size));
        EXPECT_EQ(png.width, static_cast<std::uint32_t>(size)) << Icon(size);
        EXPECT_EQ(png.height, static_cast<std::uint32_t>(size));
        EXPECT_TRUE(png.alpha);
    }

    // The installed game runs from its own files, not from this source tree.
    Outcome version = RunProgram(command.string(), {"--version"});
    EXPECT_EQ(version.output, std::string("ninefold ") + ninefold::kVersion + "\n");
    const fs::path script = dir / "start.txt";
    std::ofstream(script) << "wait 0.5\nexpect-visible ButtonEasy\n";
    // The run starts through the installed link, with no value for NINEFOLD_ROOT, so the game has
    // to find its files by itself. Its output must then name the installed folder.
    Outcome played = RunProgram(
        command.string(),
        testing_support::WithClosedLoopbackEndpoints(
            {"--headless", "--data-dir", (dir / "play").string(), "--script", script.string()}),
        {{"NINEFOLD_ROOT", std::nullopt}});
    EXPECT_EQ(played.exitCode, 0) << played.output;
    EXPECT_TRUE(Contains(played.output, "files from " + lib.string() + ",")) << played.output;

    // The second install finds its own link and folder in place and must accept them, unlike a
    // command it did not make.
    Outcome again = Install({});
    EXPECT_EQ(again.exitCode, 0) << "an install over an install updates it: " << again.output;
    EXPECT_TRUE(fs::exists(lib / "ninefold"));

    Outcome removed = Install({"--uninstall"});
    EXPECT_EQ(removed.exitCode, 0) << removed.output;
    EXPECT_TRUE(Contains(removed.output, (dataHome / "ninefold").string())) << removed.output;
    for (const fs::path& gone : {lib, command, entry}) {
        // symlink_status looks at the link itself. A plain exists would follow a leftover command
        // link to the deleted folder and wrongly report it gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone;
    }
    for (int size : sizes) EXPECT_FALSE(fs::exists(Icon(size))) << size;
    EXPECT_EQ(ReadFile(saved), "kept");
    EXPECT_EQ(ReadFile(otherIcon), "kept");
    // An iterator over an empty folder equals the end iterator. The folder itself must still
    // exist, since opening a missing one throws.
    EXPECT_EQ(fs::directory_iterator(home / ".local/lib"), fs::directory_iterator())
        << "no staging folder is left behind";
}

TEST_F(InstallTest, LeavesACommandOfTheSameNameThatItDidNotMake) {
    fs::create_directories(command.parent_path());
    std::ofstream(command) << "#!/bin/sh\necho mine\n";

    Outcome refused = Install({});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(Contains(refused.output, command.string() + " exists and is not from an install"))
        << refused.output;
    // Neither the menu entry nor the program folder may exist, so the refusal leaves no
    // half-finished install.
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(fs::exists(lib));

    // Uninstalling succeeds although there is no install, and the player's own command keeps its
    // exact content.
    Outcome removed = Install({"--uninstall"});
    EXPECT_EQ(removed.exitCode, 0) << removed.output;
    EXPECT_EQ(ReadFile(command), "#!/bin/sh\necho mine\n");
}

TEST_F(InstallTest, RefusesAnUnknownOptionAndAMissingBuild) {
    Outcome unknown = Install({"--prefix=/usr"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(Contains(unknown.output, "unknown option '--prefix=/usr'")) << unknown.output;

    // This run bypasses the helper because it needs a build folder that does not exist. It also
    // gives no XDG_DATA_HOME, whose standard default lies below .local in the home, so the last
    // check covers the menu and icon folders as well.
    Outcome noBuild =
        RunProgram(std::string(NINEFOLD_SOURCE_ROOT) + "/scripts/install", {"--no-build"},
                   {{"HOME", home.string()},
                    {"XDG_DATA_HOME", std::nullopt},
                    {"NINEFOLD_BUILD_DIR", (dir / "no build").string()}});
    EXPECT_EQ(noBuild.exitCode, 1);
    EXPECT_TRUE(Contains(noBuild.output, "is missing; build first")) << noBuild.output;
    EXPECT_FALSE(fs::exists(home / ".local"));
}

}  // namespace
