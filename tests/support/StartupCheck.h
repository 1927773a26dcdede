#pragma once

namespace testing_support {

// Every start of the game covers it with the VPN check's blocking layer until the first
// check, two seconds in, and the layer's eighth-of-a-second fade after it: a test that plays
// from the start waits this long first.
inline constexpr double kStartupCheckSeconds = 2.25;
// The same as a script line.
inline constexpr const char* kWaitStartupCheck = "wait 2.25\n";

}  // namespace testing_support
