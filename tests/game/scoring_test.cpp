/*
 * Checks the amount reported for units completed by one move, the weighted score of won games and
 * the comparison that decides a new best time. The first test walks a table of all eight row, box
 * and column combinations and compares both the number and its exact text. The second uses plain
 * numbers, so neither depends on the other.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/board/Scoring.h"

TEST(Scoring, AmountOfEveryMixOfNewlyCompletedUnits) {
    const struct {
        bool row, box, column;
        int amount;  // 0: nothing reported
        const char* line;
    } cases[] = {
        {false, true, false, 3, "###AMOUNT: 3 = box (NO row, NO column)"},
        {true, true, true, 6, "###AMOUNT: 6 = box + (row AND column)"},
        {true, true, false, 5, "###AMOUNT: 5 = box + (row OR column)"},
        {false, true, true, 5, "###AMOUNT: 5 = box + (row OR column)"},
        {true, false, true, 2, "###AMOUNT: 2 = NO box, row AND column"},
        {true, false, false, 1, "###AMOUNT: 1 = NO box, row OR column"},
        {false, false, true, 1, "###AMOUNT: 1 = NO box, row OR column"},
        {false, false, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("row ") + (c.row ? "y" : "n") + " box " + (c.box ? "y" : "n") +
                     " column " + (c.column ? "y" : "n"));
        const std::optional<game::UnitAmount> amount = game::AmountFor(c.row, c.box, c.column);
        // An amount of 0 in the table stands for an empty result, so a move that completes no unit
        // must report nothing.
        ASSERT_EQ(amount.has_value(), c.amount != 0);
        if (!amount) continue;
        EXPECT_EQ(amount->amount, c.amount);
        EXPECT_STREQ(amount->line, c.line);
    }
    EXPECT_EQ(game::UnitCount(true, true, true), 3);
    EXPECT_EQ(game::UnitCount(false, true, false), 1);
}

TEST(Scoring, WonGamesWeighTheirDifficultyAndEqualTimesAreABest) {
    EXPECT_EQ(game::WonGamesScore(0, 0, 0, 0), 0);
    EXPECT_EQ(game::WonGamesScore(1, 0, 0, 0), 1);
    // The four counts weigh 1, 2, 3 and 4 in argument order, so this sums to 19.
    EXPECT_EQ(game::WonGamesScore(2, 1, 1, 3), 2 + 2 + 3 + 12);
    EXPECT_TRUE(game::IsNewBestTime(75.0f, 75.0f));
    EXPECT_TRUE(game::IsNewBestTime(74.0f, 75.0f));
    EXPECT_FALSE(game::IsNewBestTime(76.0f, 75.0f));
    // Even 1e30 beats kNoHighScore, so a first win is always a best.
    EXPECT_TRUE(game::IsNewBestTime(1e30f, game::GameManager::kNoHighScore));
}
