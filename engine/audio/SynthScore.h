#pragma once

#include <vector>

#include "engine/audio/Synth.h"

// What each of the game's sounds plays, as notes on a buffer, apart from how the samples are
// computed: the synthesiser renders it incrementally, the tests' reference from the formulas.
namespace engine::synth {

struct Partial {
    double ratio;  // of the fundamental
    double amp;
};

struct Note {
    double start = 0.0;    // seconds into the buffer
    double length = 0.1;   // seconds, release included
    double freq = 440.0;   // at the start
    double glideTo = 0.0;  // end frequency; 0 keeps the pitch
    double amp = 1.0;
    double attack = 0.005;  // seconds
    double release = 0.02;  // seconds, ends the note at exactly zero
    double decay = 0.0;     // exponential decay time constant; 0 sustains
    std::vector<Partial> partials{{1.0, 1.0}};
};

// One sound: a buffer of `seconds`, its notes added in order (with `wrap`, samples past the
// end continue at the start, making a seamless loop), then normalised to `peak`.
struct Score {
    double seconds = 0.0;
    bool wrap = false;
    float peak = 1.0f;
    std::vector<Note> notes;
};

Score ScoreOf(Synth::Sound sound);

}  // namespace engine::synth
