#pragma once

#include "engine/core/Engine.h"
#include "engine/platform/Http.h"

namespace testing_support {

// Lets the transfers under way finish (at most 400 waits of 25 ms on their sockets), so
// simulated time never outruns a loopback server.
inline void FinishTransfers() {
    for (int w = 0; w < 400 && engine::Http::ActiveCount() > 0; ++w) {
        engine::Http::Wait(25);
        engine::Http::Pump();
    }
}

// `seconds` of frames at 60 a second, each first letting the transfers under way finish.
inline void RunFramesAfterTransfers(engine::Engine& engine, double seconds) {
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) {
        FinishTransfers();
        engine.StepFrames(1);
    }
}

}  // namespace testing_support
