// By hand, not Google Benchmark: simulated minutes of seeded random play with the dev server
// up (tests/support/RandomPlay). After every game the live counts are sampled at rest; the run
// prints them and the resident set at the start, every ten simulated minutes and at the end,
// and exits 1 if a count stayed above its level, the resident set grew or an error was logged.
//
//   build/bench/soak [--minutes 60] [--seed 1]
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/platform/Log.h"
#include "tests/support/ProcStatus.h"
#include "tests/support/RandomPlay.h"

namespace {

using testing_support::LiveCounts;
using testing_support::ToString;

// Growth of the resident set over the run that still counts as flat: allocator arenas and
// caches settle in the first games.
constexpr long kRssSlackKb = 8 * 1024;

// What the program holds, apart from what the allocator keeps for reuse.
std::size_t HeapInUseKb() {
    return mallinfo2().uordblks / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 60;
    std::uint32_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--minutes") {
            minutes = std::atof(argv[i + 1]);
        } else if (flag == "--seed") {
            seed = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        } else {
            std::fprintf(stderr, "usage: soak [--minutes M] [--seed S]\n");
            return 2;
        }
    }
    testing_support::SoakRig rig;
    if (const engine::Status started = rig.Start(NINEFOLD_SOURCE_ROOT); !started.ok()) {
        std::fprintf(stderr, "soak: %s\n", started.error().c_str());
        return 2;
    }
    engine::log::Capture log;
    testing_support::RandomPlay play(rig.engine(), rig.screen(), seed);
    std::mt19937 lengths(seed);
    play.Settle();
    const LiveCounts level = testing_support::SampleLiveCounts(rig.engine());
    // The first game warms caches (glyphs, textures, the allocator); the resident set is
    // measured from its end.
    play.PlayGame(60);
    log.Clear();
    const long rssStart = testing_support::ProcStatusKb("VmRSS");
    std::printf("seed %u, %.0f simulated minutes\n", seed, minutes);
    std::printf("start: %s; rss %ld kB, heap in use %zu kB\n", ToString(level).c_str(), rssStart,
                HeapInUseKb());

    // Read after every game and cleared, so the run's own log does not count as growth.
    int errors = 0;
    const auto takeErrors = [&] {
        for (const std::string& line : log.lines()) {
            if (line.rfind("error: ", 0) == 0) {
                ++errors;
                std::printf("%s\n", line.c_str());
            }
        }
        log.Clear();
    };
    takeErrors();
    int games = 1;
    int offLevel = 0;
    double nextReport = 600;
    while (play.simulatedSeconds() < minutes * 60) {
        play.PlayGame(std::uniform_real_distribution<double>(20, 180)(lengths));
        ++games;
        takeErrors();
        const LiveCounts now = testing_support::SampleAtRest(rig.engine(), level);
        if (!(now == level)) {
            ++offLevel;
            std::printf("game %d off level: %s (routines on %s)\n", games, ToString(now).c_str(),
                        testing_support::RoutineHosts(rig.engine()).c_str());
        }
        if (play.simulatedSeconds() >= nextReport) {
            std::printf("%5.1f min: %s; rss %ld kB, heap in use %zu kB\n",
                        play.simulatedSeconds() / 60, ToString(now).c_str(),
                        testing_support::ProcStatusKb("VmRSS"), HeapInUseKb());
            nextReport += 600;
        }
    }
    const LiveCounts end = testing_support::SampleAtRest(rig.engine(), level);
    const long rssEnd = testing_support::ProcStatusKb("VmRSS");
    takeErrors();
    std::printf("end:   %s; rss %ld kB (%+ld kB), heap in use %zu kB\n", ToString(end).c_str(),
                rssEnd, rssEnd - rssStart, HeapInUseKb());
    std::printf(
        "%d games (%d won, %d lost), %d actions, %d rewarded videos, %d interstitials, %.1f "
        "simulated minutes; %d games ended off level; %d error lines\n",
        games, play.wins(), play.losses(), play.actions(), play.videos(), play.interstitials(),
        play.simulatedSeconds() / 60, offLevel, errors);
    const bool flat = rssEnd - rssStart <= kRssSlackKb;
    return end == level && offLevel == 0 && errors == 0 && flat ? 0 : 1;
}
