/*
 * Checks how asset names are resolved to files under a root folder that is set process-wide. The
 * fixture builds a small tree and points Resources at it; the tests then go through LoadText for
 * one asset, List for names and LoadAllText for contents. They differ on bad input: LoadText and
 * List return an error, while LoadAllText returns an empty list.
 */
#include "engine/platform/Resources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/Log.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Assets = std::vector<std::pair<std::string, std::string>>;

// <tmp>/Resources holds the assets; <tmp>/secret.txt sits beside it, out of reach.
class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The root is shared by the whole process, so it is remembered here and put back in
        // TearDown.
        previousRoot_ = Resources::Root();
        Write("secret.txt", "outside");
        Write("Resources/Easy/Level_0.json", R"({"level": 0})");
        Write("Resources/Easy/Level_1.txt", "one");
        Write("Resources/Easy/Level_10.txt", "ten");
        Write("Resources/Easy/Both.json", "json wins");
        Write("Resources/Easy/Both.txt", "txt loses");
        Write("Resources/Easy/notes.md", "not a text asset");
        Write("Resources/Easy/Sub/Deep.txt", "deep");
        Write("Resources/Title.txt", "Ninefold");
        Resources::SetRoot(dir_ / "Resources");
    }
    void TearDown() override { Resources::SetRoot(previousRoot_); }

    void Write(const fs::path& relative, const std::string& text) {
        fs::create_directories((dir_ / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete when
        // Write returns.
        std::ofstream(dir_ / relative, std::ios::binary) << text;
    }

    testing_support::TempDir dir_;
    fs::path previousRoot_;
};

TEST_F(ResourcesTest, LoadTextFindsJsonThenTxtByNameWithoutExtension) {
    struct Case {
        const char* path;
        const char* text;
    };
    // Both exists with either extension and the .json file wins. Doubled slashes and "." steps are
    // accepted and lead to the same asset.
    const Case cases[] = {
        {"Easy/Level_0", R"({"level": 0})"},
        {"Easy/Level_1", "one"},
        {"Easy/Both", "json wins"},
        {"Title", "Ninefold"},
        {"Easy//Level_1", "one"},
        {"./Easy/./Sub/Deep", "deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Result<std::string> text = Resources::LoadText(c.path);
        ASSERT_TRUE(text.ok()) << text.error();
        EXPECT_EQ(*text, c.text);
    }
}

TEST_F(ResourcesTest, MissingResourceIsAnErrorValueWithoutLogging) {
    log::Capture capture;
    // Easy/Level_0.json fails because the extension is added to the name given, and no
    // Level_0.json.json or Level_0.json.txt exists. Easy/notes exists only as .md, and folders or
    // the empty path are not assets. The error repeats the path as it was passed in.
    for (const char* path :
         {"Easy/Level_2", "Easy/notes", "Easy/Level_0.json", "Easy", "Easy/Sub", ""}) {
        SCOPED_TRACE(path);
        Result<std::string> text = Resources::LoadText(path);
        ASSERT_FALSE(text.ok());
        EXPECT_EQ(text.error(), std::string("resource not found: ") + path);
    }
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ResourcesTest, PathsThatCouldLeaveTheFolderAreRefused) {
    // "Easy/.." would stay inside the root and is refused all the same. The explicit length 19 in
    // the last entry keeps what follows the NUL; a C string would end at Title and hide the climb
    // behind it.
    const std::string paths[] = {
        "../secret",
        "Easy/../../secret",
        "..",
        "Easy/..",
        (dir_ / "secret").string(),  // absolute
        "/etc/hostname",
        std::string("Title\0/../../secret", 19),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Result<std::string> text = Resources::LoadText(path);
        ASSERT_FALSE(text.ok());
        EXPECT_NE(text.error().find("invalid resource path"), std::string::npos);
        // LoadAllText has no error to return, so a refused path looks the same as an empty folder.
        EXPECT_TRUE(Resources::LoadAllText(path).empty());
        Result<std::vector<std::string>> listed = Resources::List(path);
        ASSERT_FALSE(listed.ok());
        EXPECT_NE(listed.error().find("invalid resource path"), std::string::npos);
    }
}

TEST_F(ResourcesTest, ListNamesTheTextAssetsOfAFolderWithoutReadingThem) {
    using Names = std::vector<std::string>;
    // Readable or not, a file is listed by its name: listing opens none of them.
    Write("Resources/Easy/Level_2.json", "");
    // Taking away the permissions makes opening the file fail for an ordinary user, while listing
    // needs only access to the folder.
    fs::permissions(dir_ / "Resources/Easy/Level_2.json", fs::perms::none);
    // Names sort as text, so Level_10 comes before Level_2. Both appears once despite its two
    // files, and notes.md and the folder Sub are left out.
    EXPECT_EQ(Resources::List("Easy").value(),
              (Names{"Both", "Level_0", "Level_1", "Level_10", "Level_2"}));
    EXPECT_EQ(Resources::List("./Easy/").value(), Resources::List("Easy").value());
    EXPECT_EQ(Resources::List("").value(), (Names{"Title"}));
    EXPECT_EQ(Resources::List("Easy/Sub").value(), (Names{"Deep"}));
    // Hard does not exist, while the other two name assets; List accepts folders only and reports
    // them alike.
    for (const char* missing : {"Hard", "Title", "Easy/Level_1"}) {
        SCOPED_TRACE(missing);
        Result<Names> listed = Resources::List(missing);
        ASSERT_FALSE(listed.ok());
        EXPECT_NE(listed.error().find("resource folder not found"), std::string::npos);
    }
}

TEST_F(ResourcesTest, LoadAllTextReadsOneAssetOrAFolderSortedByName) {
    // A path naming one asset yields a single entry under that path. For a folder, the entries
    // below join folder and name with one slash even when the path ends in one, and the root adds
    // no prefix.
    EXPECT_EQ(Resources::LoadAllText("Easy/Level_1"), (Assets{{"Easy/Level_1", "one"}}));
    // Direct children only, text assets only, one entry per name; names sort as text.
    EXPECT_EQ(Resources::LoadAllText("Easy/"), (Assets{{"Easy/Both", "json wins"},
                                                       {"Easy/Level_0", R"({"level": 0})"},
                                                       {"Easy/Level_1", "one"},
                                                       {"Easy/Level_10", "ten"}}));
    EXPECT_EQ(Resources::LoadAllText(""), (Assets{{"Title", "Ninefold"}}));
    EXPECT_TRUE(Resources::LoadAllText("Hard").empty());
}

}  // namespace
}  // namespace engine
