/*
 * Logs how long after launch a milestone was reached, along with the CPU time used so far. The
 * environment variable is read once, on the first call that needs it, and the result is kept as
 * shared constant state that later marks only read. Mark measures from the launch time in the
 * variable, and falls back to the kernel's record of the process start when that text is no launch
 * time.
 */
#include "engine/platform/StartupTrace.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/Log.h"

namespace engine::startup {
namespace {

long long NowNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// The process's start on the boot-time clock, from /proc/self/stat (field 22, in ticks).
std::optional<long long> KernelStartNs() {
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses: fields are counted after the last ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    // Skipping the parenthesis and the space after it makes field 3 the first token, so the loop
    // ends with field 22 in `field`.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i) {
        if (!(fields >> field)) return std::nullopt;
    }
    const long ticks = sysconf(_SC_CLK_TCK);
    if (ticks <= 0) return std::nullopt;
    // At 100 ticks per second, one tick is 10,000,000 ns.
    return std::stoll(field) * (1'000'000'000LL / ticks);
}

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct TraceState {
    bool enabled = false;
    std::string launch;  // the variable's text
    std::optional<long long> kernelStartNs;
};

const TraceState& State() {
    static const TraceState state = [] {
        TraceState s;
        const char* value = std::getenv("NINEFOLD_STARTUP_TRACE");
        if (value == nullptr || *value == '\0') return s;
        s.enabled = true;
        s.launch = value;
        // The 0 is a dummy: only whether the text parses matters here, not the difference.
        if (!MillisecondsSince(s.launch, 0)) s.kernelStartNs = KernelStartNs();
        return s;
    }();
    return state;
}

}  // namespace

std::optional<double> MillisecondsSince(std::string_view launchNs, long long nowNs) {
    long long launch = 0;
    const auto [end, ec] =
        std::from_chars(launchNs.data(), launchNs.data() + launchNs.size(), launch);
    // A real launch time has at least 16 digits (nanoseconds since 1970).
    if (ec != std::errc() || end != launchNs.data() + launchNs.size() || launchNs.size() < 16 ||
        launch <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(nowNs - launch) / 1e6;
}

bool Enabled() {
    return State().enabled;
}

void Mark(std::string_view what) {
    const TraceState& s = State();
    if (!s.enabled) return;
    std::optional<double> ms = MillisecondsSince(s.launch, NowNs(CLOCK_REALTIME));
    // The kernel counts the start from boot, so it can only be compared with CLOCK_BOOTTIME, not
    // with the real-time clock used above.
    if (!ms && s.kernelStartNs)
        ms = static_cast<double>(NowNs(CLOCK_BOOTTIME) - *s.kernelStartNs) / 1e6;
    char line[160];
    // The explicit precision is needed because a string_view need not end in a null; text too long
    // for the buffer is cut off. Without either origin the time reads -1.0.
    std::snprintf(line, sizeof line, "startup: %.*s at %.1f ms (%.1f ms CPU)",
                  static_cast<int>(what.size()), what.data(), ms.value_or(-1.0), CpuMs());
    Log(line);
}

}  // namespace engine::startup
