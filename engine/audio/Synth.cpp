#include "engine/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/SynthScore.h"

namespace engine {
namespace {

constexpr double kRate = Synth::kSampleRate;

std::size_t Frames(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}

// cos(phase), advancing the phase by a fixed step each sample: one complex multiply
// instead of a cos() call. Drift over a few seconds of samples stays near 1e-12.
struct Rotor {
    double re = 1.0, im = 0.0;
    double cr = 1.0, ci = 0.0;

    Rotor() = default;
    Rotor(double phase, double step)
        : re(std::cos(phase)), im(std::sin(phase)), cr(std::cos(step)), ci(std::sin(step)) {}
    void Advance() {
        const double r = re * cr - im * ci;
        im = re * ci + im * cr;
        re = r;
    }
};

using synth::Note;
using synth::Partial;

double TimeOf(std::size_t sample) {
    return static_cast<double>(sample) / kRate;
}

// The first index in [0, to) where `reached(i)` holds (it holds for every later index
// too), searched from a close estimate.
template <class Reached>
std::size_t FirstReached(double estimate, std::size_t to, Reached reached) {
    std::size_t i = estimate <= 0.0 ? 0 : std::min(to, static_cast<std::size_t>(estimate));
    while (i > 0 && reached(i - 1)) --i;
    while (i < to && !reached(i)) ++i;
    return i;
}

// A note's loudness sample by sample: amp x exponential decay x a raised-cosine attack
// ramp while t < attack x a raised-cosine release ramp once less than the release is left.
// Between the ramps they are exactly 1; within them the cosine's phase moves by a fixed
// step a sample, so a rotor gives it.
class Envelope {
  public:
    Envelope(const Note& n, std::size_t count)
        : value_(n.amp),
          decayStep_(n.decay > 0.0 ? std::exp(-1.0 / (n.decay * kRate)) : 1.0),
          attackEnd_(FirstReached(n.attack * kRate, count,
                                  [&](std::size_t i) { return TimeOf(i) / n.attack >= 1.0; })),
          releaseStart_(FirstReached(
              (n.length - n.release) * kRate, count,
              [&](std::size_t i) { return (n.length - TimeOf(i)) / n.release < 1.0; })),
          attack_(0.0, std::numbers::pi / (n.attack * kRate)),
          release_(std::numbers::pi * (n.length - TimeOf(releaseStart_)) / n.release,
                   -std::numbers::pi / (n.release * kRate)) {}

    // The envelope at sample i, for i = 0, 1, 2, ... in turn.
    double Next(std::size_t i) {
        double env = value_;
        value_ *= decayStep_;
        if (i < attackEnd_) {
            env *= 0.5 - 0.5 * attack_.re;
            attack_.Advance();
        }
        if (i >= releaseStart_) {
            env *= 0.5 - 0.5 * release_.re;
            release_.Advance();
        }
        return env;
    }

  private:
    double value_;
    double decayStep_;
    std::size_t attackEnd_;
    std::size_t releaseStart_;
    Rotor attack_;
    Rotor release_;
};

// Where sample i of a note starting at `first` lands; with wrapping, past the end of the
// buffer it continues at the start.
std::size_t Slot(std::size_t first, std::size_t i, std::size_t size) {
    const std::size_t at = first + i;
    return at < size ? at : at % size;
}

// A steady pitch with N partials, one rotor each, held in registers.
template <std::size_t N>
void AddSteady(std::vector<float>& buf, const Note& n, std::size_t first, std::size_t count) {
    std::array<Rotor, N> rotors;
    std::array<double, N> amps;
    for (std::size_t p = 0; p < N; ++p) {
        rotors[p] = Rotor(0.0, 2.0 * std::numbers::pi * n.freq * n.partials[p].ratio / kRate);
        amps[p] = n.partials[p].amp;
    }
    Envelope envelope(n, count);
    for (std::size_t i = 0; i < count; ++i) {
        double sum = 0.0;
        // Unrolled, so the rotors live in registers rather than in memory.
#pragma GCC unroll 4
        for (std::size_t p = 0; p < N; ++p) {
            sum += amps[p] * rotors[p].im;
            rotors[p].Advance();
        }
        buf[Slot(first, i, buf.size())] += static_cast<float>(envelope.Next(i) * sum);
    }
}

// Any number of partials, steady or gliding (a glide accumulates each partial's phase).
void AddAny(std::vector<float>& buf, const Note& n, std::size_t first, std::size_t count) {
    struct Osc {
        Rotor rotor;
        double phase = 0.0;
        double ratio = 1.0, amp = 0.0;
    };
    std::vector<Osc> oscs;
    for (const Partial& p : n.partials) {
        oscs.push_back(
            {Rotor(0.0, 2.0 * std::numbers::pi * n.freq * p.ratio / kRate), 0.0, p.ratio, p.amp});
    }
    const bool glide = n.glideTo > 0.0;
    Envelope envelope(n, count);
    for (std::size_t i = 0; i < count; ++i) {
        double sum = 0.0;
        if (glide) {
            const double f = n.freq + (n.glideTo - n.freq) * (TimeOf(i) / n.length);
            for (Osc& o : oscs) {
                sum += o.amp * std::sin(o.phase);
                o.phase += 2.0 * std::numbers::pi * f * o.ratio / kRate;
            }
        } else {
            for (Osc& o : oscs) {
                sum += o.amp * o.rotor.im;
                o.rotor.Advance();
            }
        }
        buf[Slot(first, i, buf.size())] += static_cast<float>(envelope.Next(i) * sum);
    }
}

// Adds a note into `buf`. With `wrap`, samples past the end continue at the start, which
// makes the buffer a seamless loop: each note is continuous in its own time, and the
// circular sum keeps that continuity across the join. The music loop is millions of
// samples, so the steady pitches of up to four partials take a loop without sin() or cos().
void AddNote(std::vector<float>& buf, const Note& n, bool wrap) {
    const std::size_t size = buf.size();
    const std::size_t first = Frames(n.start);
    std::size_t count = Frames(n.length);
    if (!wrap) count = first < size ? std::min(count, size - first) : 0;
    if (count == 0 || size == 0) return;
    const bool steady = !(n.glideTo > 0.0);
    switch (steady ? n.partials.size() : 0) {
        case 1:
            return AddSteady<1>(buf, n, first, count);
        case 2:
            return AddSteady<2>(buf, n, first, count);
        case 3:
            return AddSteady<3>(buf, n, first, count);
        case 4:
            return AddSteady<4>(buf, n, first, count);
        default:
            return AddAny(buf, n, first, count);
    }
}

void Normalise(std::vector<float>& buf, float peak) {
    float max = 0.0f;
    for (float s : buf) max = std::max(max, std::abs(s));
    if (max <= 0.0f) return;
    const float gain = peak / max;
    for (float& s : buf) s *= gain;
}

// The score's notes added in turn, then normalised.
std::vector<float> Render(Synth::Sound sound) {
    const synth::Score score = synth::ScoreOf(sound);
    std::vector<float> buf(Frames(score.seconds));
    for (const Note& n : score.notes) AddNote(buf, n, score.wrap);
    Normalise(buf, score.peak);
    return buf;
}

// A clip made on first use, once, from the score.
AudioClipPtr Make(const char* name, Synth::Sound sound) {
    // Synthesised samples are always valid, so Create cannot fail here.
    return AudioClip::Create(name, Synth::kSampleRate, 1, Render(sound)).value();
}

// The largest sounds: made on a worker thread, their length known at once.
AudioClipPtr MakeDeferred(const char* name, Synth::Sound sound) {
    return AudioClip::CreateDeferred(name, Synth::kSampleRate, 1,
                                     Frames(synth::ScoreOf(sound).seconds),
                                     [sound] { return Render(sound); })
        .value();
}

}  // namespace

std::vector<float> Synth::Samples(Sound sound) {
    return Render(sound);
}

AudioClipPtr Synth::Click() {
    static const AudioClipPtr clip = Make("click", Sound::Click);
    return clip;
}

AudioClipPtr Synth::NoteOn() {
    static const AudioClipPtr clip = Make("note_on", Sound::NoteOn);
    return clip;
}

AudioClipPtr Synth::NoteOff() {
    static const AudioClipPtr clip = Make("note_off", Sound::NoteOff);
    return clip;
}

AudioClipPtr Synth::ErrorBuzz() {
    static const AudioClipPtr clip = Make("error_buzz", Sound::ErrorBuzz);
    return clip;
}

AudioClipPtr Synth::WinJingle() {
    // Heard only at a win, and the largest effect: made on a worker thread.
    static const AudioClipPtr clip = MakeDeferred("win_jingle", Sound::WinJingle);
    return clip;
}

AudioClipPtr Synth::CalmMusicLoop() {
    // Millions of samples: made on a worker thread, so the first frame never waits for
    // them. The music starts after a fade of half a second, long after they are ready.
    static const AudioClipPtr clip = MakeDeferred("calm_music_loop", Sound::CalmMusicLoop);
    return clip;
}

}  // namespace engine
