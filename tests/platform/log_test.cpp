/*
 * Checks the logger through what reaches an attached file and what a Capture records. The attached
 * file is global state, so a test that attaches one also detaches it, and the file is read back
 * only after that.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/platform/Log.h"
#include "tests/support/TempDir.h"

TEST(Log, LinesReachTheFileAndCapturesWithErrorsMarked) {
    testing_support::TempDir dir;
    const auto file = dir / "ninefold.log";
    engine::log::Capture capture;
    engine::log::AttachFile(file);
    engine::Log("first");
    engine::LogError("second");
    engine::log::DetachFile();
    // No file is attached by now, so the Capture alone may hold this line.
    engine::Log("after detach");

    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "error: second"}));
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"first", "error: second", "after detach"}));
}

TEST(Log, AFileThatCannotBeOpenedLeavesLoggingOnStderr) {
    testing_support::TempDir dir;
    // Nothing creates missing-folder, so the file cannot be opened; logging and the later
    // DetachFile must work all the same.
    engine::log::AttachFile(dir / "missing-folder" / "ninefold.log");
    engine::log::Capture capture;
    engine::Log("still logged");
    EXPECT_TRUE(capture.Contains("still logged"));
    engine::log::DetachFile();
}

TEST(Log, LinesFromManyThreadsStayWhole) {
    testing_support::TempDir dir;
    engine::log::AttachFile(dir / "ninefold.log");
    engine::log::SetQuiet(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) engine::Log("thread " + std::to_string(t) + " line");
        });
    }
    // Joining before DetachFile keeps the file attached until all 4 * 200 = 800 lines are logged.
    for (auto& t : threads) t.join();
    engine::log::SetQuiet(false);
    engine::log::DetachFile();
    std::ifstream in(dir / "ninefold.log");
    int whole = 0;
    for (std::string line; std::getline(in, line);) {
        // t has one digit, so an intact line is 13 characters long. A torn or merged line fails
        // the length or the ending and is not counted.
        whole += line.size() == std::string("thread 0 line").size() && line.ends_with(" line");
    }
    EXPECT_EQ(whole, 800);
}

TEST(Log, AnExcerptKeepsShortTextAndCutsLongTextWithItsSize) {
    EXPECT_EQ(engine::log::Excerpt("short"), "short");
    EXPECT_EQ(engine::log::Excerpt(std::string(4096, 'x')), std::string(4096, 'x'));
    // The default limit of 4096 is inclusive: 4096 characters pass whole, 4097 are cut, and the
    // size given is that of the full text.
    EXPECT_EQ(engine::log::Excerpt(std::string(4097, 'x')),
              std::string(4096, 'x') + "... (4097 bytes)");
    EXPECT_EQ(engine::log::Excerpt("abcdef", 3), "abc... (6 bytes)");
}
