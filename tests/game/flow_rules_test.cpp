/*
 * These tests check the phases of a game as a state machine: which requests are accepted from
 * which phase, and what each phase permits. A helper first brings a rules object to the wanted
 * phase by the ordinary calls, starting with Begin. Tables then apply one request and compare the
 * answer, the phase and the session number, which have to change together. The sweep is tracked
 * apart from the phase, so it can still be running, or end, under a pause.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/board/FlowRules.h"

using game::FlowRules;
using game::GamePhase;

namespace {

// A rules object brought to `phase` through the requests a player makes.
FlowRules At(GamePhase phase, bool sweeping = false) {
    // Begin takes the sweep flag first and the paused flag second. The sweeping argument matters
    // only for Paused, where it decides whether a sweep lies under the pause; the Sweep phase
    // starts one regardless.
    FlowRules rules;
    switch (phase) {
        case GamePhase::NoGame:
            break;
        case GamePhase::Sweep:
            rules.Begin(true, false);
            break;
        case GamePhase::Playing:
            rules.Begin(false, false);
            break;
        case GamePhase::Paused:
            rules.Begin(sweeping, false);
            (void)rules.Pause();
            break;
        case GamePhase::Lost:
            rules.Begin(false, false);
            (void)rules.Lose();
            break;
        case GamePhase::Won:
            rules.Begin(false, false);
            (void)rules.Win();
            break;
    }
    // A setup that went wrong is reported here, so it is not mistaken for a fault in the request
    // tested afterwards.
    EXPECT_EQ(rules.phase(), phase);
    return rules;
}

}  // namespace

TEST(FlowRules, EachRequestMovesOnlyFromThePhasesThatAllowIt) {
    using Request = std::function<bool(FlowRules&)>;
    const Request pause = [](FlowRules& r) { return r.Pause(); };
    const Request resume = [](FlowRules& r) { return r.Resume(); };
    const Request lose = [](FlowRules& r) { return r.Lose(); };
    const Request forgive = [](FlowRules& r) { return r.Forgive(); };
    const Request win = [](FlowRules& r) { return r.Win(); };
    const Request endSweep = [](FlowRules& r) { return r.EndSweep(); };
    // A refused request is written as a row whose two phases are equal, so the one comparison
    // gives the expected answer, phase and session change. Resume appears twice from Paused
    // because its target depends on the sweep: Sweep if it still runs, Playing if not.
    const struct {
        const char* name;
        GamePhase from;
        bool sweeping;
        Request request;
        GamePhase to;  // == from: refused
    } cases[] = {
        {"pause in play", GamePhase::Playing, false, pause, GamePhase::Paused},
        {"pause during the sweep", GamePhase::Sweep, true, pause, GamePhase::Paused},
        {"pause after a loss", GamePhase::Lost, false, pause, GamePhase::Lost},
        {"pause after a win", GamePhase::Won, false, pause, GamePhase::Won},
        {"pause before any game", GamePhase::NoGame, false, pause, GamePhase::NoGame},
        {"resume", GamePhase::Paused, false, resume, GamePhase::Playing},
        {"resume while the sweep runs", GamePhase::Paused, true, resume, GamePhase::Sweep},
        {"resume on the lose screen", GamePhase::Lost, false, resume, GamePhase::Lost},
        {"lose in play", GamePhase::Playing, false, lose, GamePhase::Lost},
        {"lose twice", GamePhase::Lost, false, lose, GamePhase::Lost},
        {"lose while paused", GamePhase::Paused, false, lose, GamePhase::Paused},
        {"lose after a win", GamePhase::Won, false, lose, GamePhase::Won},
        {"forgive a loss", GamePhase::Lost, false, forgive, GamePhase::Playing},
        {"forgive in play", GamePhase::Playing, false, forgive, GamePhase::Playing},
        {"win in play", GamePhase::Playing, false, win, GamePhase::Won},
        {"win a continued full board", GamePhase::Sweep, true, win, GamePhase::Won},
        {"win twice", GamePhase::Won, false, win, GamePhase::Won},
        {"win after a loss", GamePhase::Lost, false, win, GamePhase::Lost},
        {"the sweep ends", GamePhase::Sweep, true, endSweep, GamePhase::Playing},
        {"the sweep ends under the pause", GamePhase::Paused, true, endSweep, GamePhase::Paused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowRules rules = At(c.from, c.sweeping);
        // Read before the request, so the number can be compared afterwards. It must move with the
        // phase and stay the same on a refusal; ending the sweep under a pause counts as no
        // change, as the phase remains Paused.
        const int session = rules.session();
        EXPECT_EQ(c.request(rules), c.to != c.from);
        EXPECT_EQ(rules.phase(), c.to);
        EXPECT_EQ(rules.session() != session, c.to != c.from);
    }
}

TEST(FlowRules, APauseDuringTheSweepOutlivesItsEnd) {
    FlowRules rules = At(GamePhase::Paused, true);
    // The answer is false because the phase did not move, but the call still has an effect: it
    // clears the sweep flag, and that is what sends the later Resume to Playing instead of Sweep.
    EXPECT_FALSE(rules.EndSweep());
    EXPECT_FALSE(rules.sweeping());
    EXPECT_TRUE(rules.Resume());
    EXPECT_EQ(rules.phase(), GamePhase::Playing) << "the sweep is over by then";
}

TEST(FlowRules, BeginStartsAnotherGameFromAnyPhase) {
    for (GamePhase from : {GamePhase::NoGame, GamePhase::Sweep, GamePhase::Playing,
                           GamePhase::Paused, GamePhase::Lost, GamePhase::Won}) {
        SCOPED_TRACE(game::PhaseName(from));
        FlowRules rules = At(from, from == GamePhase::Sweep);
        // The game number goes up by one for a Begin, whatever phase came before, unlike the
        // session number, which the other tests see change within one game.
        const int game = rules.game();
        rules.Begin(true, false);
        EXPECT_EQ(rules.phase(), GamePhase::Sweep);
        EXPECT_EQ(rules.game(), game + 1);
        // The Begin before this one left a sweep running. Starting paused without a sweep must
        // clear it, or resuming the new game would enter the old sweep.
        rules.Begin(false, true);
        EXPECT_EQ(rules.phase(), GamePhase::Paused) << "a game continued paused";
        EXPECT_FALSE(rules.sweeping());
    }
}

TEST(FlowRules, WhatEachPhaseAllowsAndStores) {
    // One column serves both entries and the clock, since the two agree in all six phases. The
    // stored pause has three outcomes: nothing without a game, false during the sweep and play,
    // and true once paused, lost or won.
    const struct {
        GamePhase phase;
        bool entry, hidden;
        std::optional<bool> stored;
    } cases[] = {
        {GamePhase::NoGame, false, false, std::nullopt},
        {GamePhase::Sweep, false, false, false},
        {GamePhase::Playing, true, false, false},
        {GamePhase::Paused, false, true, true},
        {GamePhase::Lost, false, true, true},
        {GamePhase::Won, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(game::PhaseName(c.phase));
        // The object is const, so the queries below cannot change the phase they report on.
        const FlowRules rules = At(c.phase, c.phase == GamePhase::Sweep);
        EXPECT_EQ(rules.AcceptsEntry(false), c.entry);
        EXPECT_EQ(rules.ClockRuns(false), c.entry);
        EXPECT_FALSE(rules.AcceptsEntry(true)) << "a cover stops entries";
        EXPECT_FALSE(rules.ClockRuns(true)) << "a cover stops the clock";
        EXPECT_EQ(rules.CellsHidden(), c.hidden);
        EXPECT_EQ(rules.StoredPause(), c.stored);
    }
}
