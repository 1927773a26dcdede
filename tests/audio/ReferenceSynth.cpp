// The game's scores rendered straight from the formulas: a sin() per partial and a cos() per
// ramp at every sample. The synthesiser computes them incrementally; tests compare the two,
// so a faster synthesiser cannot change what the player hears.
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

using engine::synth::Note;
using engine::synth::Partial;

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

}  // namespace

std::vector<float> Samples(engine::Synth::Sound sound) {
    const engine::synth::Score score = engine::synth::ScoreOf(sound);
    std::vector<float> buf(Frames(score.seconds));
    for (const Note& n : score.notes) AddNote(buf, n, score.wrap);
    Normalise(buf, score.peak);
    return buf;
}

}  // namespace reference_synth
