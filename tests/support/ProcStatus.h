#pragma once

namespace testing_support {

// A kB field of /proc/self/status ("VmRSS", "VmHWM"), or -1 when it cannot be read.
long ProcStatusKb(const char* field);

}  // namespace testing_support
