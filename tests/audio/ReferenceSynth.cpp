// The game's sounds straight from their formulas: a sin() per partial and a cos() per ramp
// at every sample. The synthesiser computes them incrementally; tests compare the two, so
// a faster synthesiser cannot change what the player hears.
#include "tests/audio/ReferenceSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace reference_synth {
namespace {

constexpr double kRate = 44100;

std::size_t Frames(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}

// A smooth 0 -> 1 ramp over [0, 1] (raised cosine): no corner where it starts or ends.
double Ramp(double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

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

// Adds a note into `buf`. With `wrap`, samples past the end continue at the start, which
// makes the buffer a seamless loop: each note is continuous in its own time, and the
// circular sum keeps that continuity across the join.
void AddNote(std::vector<float>& buf, const Note& n, bool wrap) {
    const std::size_t size = buf.size();
    const std::size_t first = Frames(n.start);
    const std::size_t count = Frames(n.length);
    const double decayStep = n.decay > 0.0 ? std::exp(-1.0 / (n.decay * kRate)) : 1.0;
    double decay = 1.0;
    std::vector<double> phases(n.partials.size(), 0.0);  // a glide's phase accumulates
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = first + i;
        if (at >= size) {
            if (!wrap) break;
            at %= size;
        }
        const double t = static_cast<double>(i) / kRate;
        const double env = n.amp * decay * Ramp(t / n.attack) * Ramp((n.length - t) / n.release);
        decay *= decayStep;
        double sum = 0.0;
        for (std::size_t p = 0; p < n.partials.size(); ++p) {
            const Partial& partial = n.partials[p];
            if (n.glideTo > 0.0) {
                sum += partial.amp * std::sin(phases[p]);
                const double f = n.freq + (n.glideTo - n.freq) * (t / n.length);
                phases[p] += 2.0 * std::numbers::pi * f * partial.ratio / kRate;
            } else {
                sum += partial.amp * std::sin(2.0 * std::numbers::pi * n.freq * partial.ratio * t);
            }
        }
        buf[at] += static_cast<float>(env * sum);
    }
}

void Normalise(std::vector<float>& buf, float peak) {
    float max = 0.0f;
    for (float s : buf) max = std::max(max, std::abs(s));
    if (max <= 0.0f) return;
    const float gain = peak / max;
    for (float& s : buf) s *= gain;
}

double Midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

}  // namespace

std::vector<float> Click() {
    std::vector<float> buf(Frames(0.05));
    Note n;
    n.length = 0.05;
    n.freq = 1600.0;
    n.attack = 0.0015;
    n.release = 0.01;
    n.decay = 0.01;
    n.partials = {{1.0, 1.0}, {2.5, 0.3}};
    AddNote(buf, n, false);
    Normalise(buf, 0.5f);
    return buf;
}

std::vector<float> NoteOn() {
    std::vector<float> buf(Frames(0.18));
    Note n;
    n.length = 0.18;
    n.freq = Midi(81);  // A5
    n.attack = 0.004;
    n.release = 0.03;
    n.decay = 0.06;
    n.partials = {{1.0, 1.0}, {2.0, 0.25}, {3.0, 0.08}};
    AddNote(buf, n, false);
    Normalise(buf, 0.7f);
    return buf;
}

std::vector<float> NoteOff() {
    std::vector<float> buf(Frames(0.15));
    Note n;
    n.length = 0.15;
    n.freq = Midi(76);     // E5
    n.glideTo = Midi(71);  // down to B4
    n.attack = 0.004;
    n.release = 0.03;
    n.decay = 0.05;
    n.partials = {{1.0, 1.0}, {2.0, 0.15}};
    AddNote(buf, n, false);
    Normalise(buf, 0.6f);
    return buf;
}

std::vector<float> ErrorBuzz() {
    std::vector<float> buf(Frames(0.3));
    // Two close low tones beat against each other; a few odd harmonics give the buzz
    // without the harshness of a true square wave.
    const std::vector<Partial> buzz{{1.0, 1.0}, {3.0, 0.33}, {5.0, 0.2}, {7.0, 0.14}};
    for (double f : {140.0, 147.0}) {
        Note n;
        n.length = 0.3;
        n.freq = f;
        n.amp = 0.5;
        n.attack = 0.01;
        n.release = 0.08;
        n.partials = buzz;
        AddNote(buf, n, false);
    }
    Normalise(buf, 0.6f);
    return buf;
}

std::vector<float> WinJingle() {
    constexpr double kLength = 1.3;
    std::vector<float> buf(Frames(kLength));
    const int notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        Note n;
        n.start = 0.11 * i;
        n.length = i == 3 ? kLength - n.start : 0.5;
        n.freq = Midi(notes[i]);
        n.amp = i == 3 ? 1.0 : 0.8;
        n.attack = 0.006;
        n.release = i == 3 ? 0.25 : 0.1;
        n.decay = i == 3 ? 0.4 : 0.2;
        n.partials = {{1.0, 1.0}, {2.0, 0.3}, {3.0, 0.1}, {4.0, 0.05}};
        AddNote(buf, n, false);
    }
    Normalise(buf, 0.8f);
    return buf;
}

std::vector<float> CalmMusicLoop() {
    constexpr double kBar = 2.0;
    constexpr int kBars = 4;
    std::vector<float> buf(Frames(kBar * kBars));
    // I - vi - IV - V in C: a bass note and three chord tones per bar.
    const int chords[kBars][4] = {
        {48, 64, 67, 71},  // C3 | E4 G4 B4
        {45, 64, 69, 72},  // A2 | E4 A4 C5
        {41, 65, 69, 72},  // F2 | F4 A4 C5
        {43, 62, 67, 71},  // G2 | D4 G4 B4
    };
    for (int bar = 0; bar < kBars; ++bar) {
        const double start = bar * kBar;
        // Pads: slow swell, held past the bar line so chords cross-fade.
        for (int v = 0; v < 4; ++v) {
            Note n;
            n.start = start;
            n.length = kBar + 0.7;
            n.freq = Midi(chords[bar][v]);
            n.amp = v == 0 ? 0.5 : 0.28;
            n.attack = 0.6;
            n.release = 1.0;
            // A slightly detuned second voice gives a gentle chorus.
            n.partials = {{1.0, 1.0}, {1.003, 0.5}, {2.0, 0.12}};
            AddNote(buf, n, true);
        }
        // A quiet bell arpeggio over the chord.
        for (int step = 0; step < 4; ++step) {
            Note n;
            n.start = start + step * (kBar / 4.0);
            n.length = 1.2;
            n.freq = Midi(chords[bar][1 + step % 3] + 12);
            n.amp = 0.12;
            n.attack = 0.01;
            n.release = 0.3;
            n.decay = 0.35;
            n.partials = {{1.0, 1.0}, {2.0, 0.2}};
            AddNote(buf, n, true);
        }
    }
    Normalise(buf, 0.45f);
    return buf;
}

}  // namespace reference_synth
