/*
 * Checks the JSON layer by declaring small records, registering their fields through macros and
 * sending them through ToText, FromText and FromJson. ToText gives plain text, while FromText and
 * FromJson give a result that is tested with ok() before its value or error() is used. Progress
 * covers the lenient form, where an absent key keeps its default; Strict covers the form that
 * refuses absent keys and values it cannot hold. Errors are matched by fragments, so the wording
 * around them may change.
 */
#include "engine/platform/Json.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct Cell {
    int row = 0;
    int col = 0;
};
ENGINE_JSON_RECORD(Cell, row, col)

// Field names deliberately out of alphabetical order.
struct Progress {
    std::string puzzle = "easy-1";
    int mistakes = 0;
    double elapsed = 0.0;
    bool completed = false;
    std::vector<Cell> notes;
    Cell cursor;
};
ENGINE_JSON_RECORD(Progress, puzzle, mistakes, elapsed, completed, notes, cursor)

// A record declared with nlohmann's macro alone still works, keys sorted.
struct Plain {
    int b = 1;
    int a = 2;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Plain, b, a)

// Read strictly: every field present, nothing rounded, cast or coerced.
struct Strict {
    int count = 0;
    float scale = 1.0f;
    bool on = false;
    std::string name;
    std::array<int, 2> pair{};
    std::vector<Cell> cells;
};
ENGINE_JSON_STRICT_RECORD(Strict, count, scale, on, name, pair, cells)

bool operator==(const Cell& x, const Cell& y) {
    // Lives in namespace game so that argument-dependent lookup finds it when EXPECT_EQ compares
    // cells or whole std::vector<Cell> values.
    return x.row == y.row && x.col == y.col;
}

}  // namespace game

namespace {

using engine::json::FromText;
using engine::json::ToText;

TEST(JsonTest, RecordRoundTripsInDeclarationOrder) {
    game::Progress p;
    p.puzzle = "hard-7";
    p.mistakes = 2;
    p.elapsed = 61.5;
    p.completed = true;
    p.notes = {{1, 2}, {8, 0}};
    p.cursor = {4, 5};
    std::string text = ToText(p);
    EXPECT_EQ(text, R"({"puzzle":"hard-7","mistakes":2,"elapsed":61.5,"completed":true,)"
                    R"("notes":[{"row":1,"col":2},{"row":8,"col":0}],"cursor":{"row":4,"col":5}})");

    auto back = FromText<game::Progress>(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->puzzle, p.puzzle);
    EXPECT_EQ(back->mistakes, p.mistakes);
    EXPECT_EQ(back->elapsed, p.elapsed);
    EXPECT_EQ(back->completed, p.completed);
    EXPECT_EQ(back->notes, p.notes);
    EXPECT_EQ(back->cursor, p.cursor);

    EXPECT_EQ(ToText(game::Plain{}), R"({"a":2,"b":1})");
}

TEST(JsonTest, MissingKeysKeepDefaults) {
    // cursor holds only col, so its row stays 0 and the result is {0, 6}; the unknown key extra is
    // passed over.
    auto p = FromText<game::Progress>(R"({"mistakes":3,"cursor":{"col":6},"extra":1})");
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(p->mistakes, 3);
    EXPECT_EQ(p->puzzle, "easy-1");
    EXPECT_FALSE(p->completed);
    EXPECT_EQ(p->cursor, (game::Cell{0, 6}));
}

TEST(JsonTest, BadTextAndWrongTypesAreErrorsThatSayWhere) {
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {R"({"mistakes":3,})", {"parse error", "line 1, column 15"}},
        {"{\n  \"puzzle\": \"a\"\n  \"mistakes\": 1}", {"parse error", "line 3"}},
        {"", {"parse error", "end of input"}},
        {R"({"mistakes":"three"})", {"at /mistakes", "expected number, found string"}},
        {R"({"cursor":{"row":1,"col":"x"}})", {"at /cursor/col", "found string"}},
        {R"({"cursor":[1,2]})", {"at /cursor", "expected object, found array"}},
        {"[1,2]", {"at the top level", "expected object, found array"}},
    };
    for (const auto& [text, fragments] : cases) {
        auto result = FromText<game::Progress>(text);
        ASSERT_FALSE(result.ok()) << text;
        for (const char* fragment : fragments) {
            EXPECT_NE(result.error().find(fragment), std::string::npos)
                << text << " -> " << result.error();
        }
    }
    // This builds a JSON string holding 7 and parses nothing, so FromJson has to refuse it even
    // though the text looks like a number.
    auto number = engine::json::FromJson<int>(nlohmann::json("7"));
    ASSERT_FALSE(number.ok());
    EXPECT_NE(number.error().find("expected number, found string"), std::string::npos)
        << number.error();
}

TEST(JsonTest, StrictRecordsRefuseWhatTheyCannotHoldAndSayWhere) {
    const std::string good =
        R"({"count":-3,"scale":0.5,"on":true,"name":"n","pair":[1,2],"cells":[{"row":4}]})";
    auto strict = FromText<game::Strict>(good);
    ASSERT_TRUE(strict.ok()) << strict.error();
    EXPECT_EQ(strict->count, -3);
    EXPECT_EQ(strict->pair, (std::array<int, 2>{1, 2}));
    EXPECT_EQ(strict->cells, (std::vector<game::Cell>{{4, 0}})) << "a lenient record inside";
    // The last 11 characters of good are {"row":4}]}. They are swapped for the same cell with col
    // spelled out, since ToText writes defaulted fields too.
    EXPECT_EQ(ToText(*strict), good.substr(0, good.size() - 11) + R"({"row":4,"col":0}]})");

    // Replaces the first match of from in a fresh copy of good, so each case departs from valid
    // text in one place. from must occur in good: otherwise find gives npos and replace throws
    // std::out_of_range.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // 2147483648 and -2147483649 lie one past either end of a 32-bit int. 18446744073709551615 is
    // the largest unsigned 64-bit value, which a plain cast to int would turn into -1. 1e300 fits
    // a double but not a float, whose limit is near 3.4e38.
    const std::pair<std::string, const char*> cases[] = {
        {with(R"("count":-3,)", ""), "at /count: missing"},
        {with("-3", "2.5"), "at /count: expected a whole number, found 2.5"},
        {with("-3", "2147483648"), "at /count: a whole number out of range"},
        {with("-3", "-2147483649"), "at /count: a whole number out of range"},
        {with("-3", "18446744073709551615"), "at /count: a whole number out of range"},
        {with("-3", "true"), "at /count: expected number, found boolean"},
        {with("0.5", "1e300"), "at /scale: a number out of range"},
        {with("0.5", "false"), "at /scale: expected number, found boolean"},
        {with("true", "1"), "at /on: expected boolean, found number"},
        {with(R"("n")", "7"), "at /name: expected string, found number"},
        {with("[1,2]", "[1]"), "at /pair: expected an array of 2 entries, found 1"},
        {with("[1,2]", "[1,2.5]"), "at /pair/1: expected a whole number"},
        {with(R"([{"row":4}])", "[7]"), "at /cells/0"},
        {"[]", "at the top level: expected object, found array"},
    };
    for (const auto& [text, fragment] : cases) {
        auto result = FromText<game::Strict>(text);
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_NE(result.error().find(fragment), std::string::npos)
            << text << " -> " << result.error();
    }
    // Whole values read the same way.
    EXPECT_FALSE(engine::json::FromJson<int>(nlohmann::json(1.5)).ok());
    EXPECT_FALSE(engine::json::FromJson<bool>(nlohmann::json(1)).ok());
    EXPECT_EQ(engine::json::FromJson<std::int64_t>(nlohmann::json(-5)).value(), -5);
}

TEST(JsonTest, InvalidUtf8IsReplacedNotThrown) {
    game::Progress p;
    // The bytes 0xFF and 0xFE never occur in UTF-8, and each becomes its own U+FFFD, encoded as EF
    // BF BD.
    p.puzzle = "bad \xff\xfe end";
    std::string text = ToText(p);
    EXPECT_NE(text.find("bad \xEF\xBF\xBD\xEF\xBF\xBD end"), std::string::npos) << text;
    EXPECT_TRUE(FromText<game::Progress>(text).ok());

    // 0xC3 opens a two-byte sequence that the string ends before completing, so the lone lead byte
    // gives one U+FFFD.
    EXPECT_EQ(ToText(nlohmann::json("\xc3")), "\"\xEF\xBF\xBD\"");
}

}  // namespace
