/*
 * Finds the first status line that begins with the field name and a colon; std::stol skips the
 * padding and stops before the unit.
 */
#include "tests/support/ProcStatus.h"

#include <fstream>
#include <string>

namespace testing_support {

long ProcStatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

}  // namespace testing_support
