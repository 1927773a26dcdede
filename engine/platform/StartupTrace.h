#pragma once

#include <optional>
#include <string_view>

namespace engine::startup {

// Start-up milestones in the log, for measuring what a player waits for. Off unless the
// environment variable NINEFOLD_STARTUP_TRACE is set: to the launch time in nanoseconds of
// the real-time clock (`NINEFOLD_STARTUP_TRACE=$(date +%s%N) ninefold`), or to anything else
// to count from the process's start as the kernel records it (10 ms steps). Each mark logs
// "startup: WHAT at N ms (M ms CPU)"; CPU is the whole process's, every thread included.
bool Enabled();
void Mark(std::string_view what);

// Milliseconds from `launchNs` (real-time clock) to `nowNs`; nullopt when the text is no
// launch time. Pure, for tests.
std::optional<double> MillisecondsSince(std::string_view launchNs, long long nowNs);

}  // namespace engine::startup
