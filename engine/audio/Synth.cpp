#include "engine/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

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

AudioClipPtr Make(const char* name, std::vector<float> buf) {
    // Synthesised samples are always valid, so Create cannot fail here.
    return AudioClip::Create(name, Synth::kSampleRate, 1, std::move(buf)).value();
}

double Midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

constexpr double kBar = 2.0;  // seconds of each bar of the music loop
constexpr int kBars = 4;

// The music loop's samples: pads and a bell arpeggio over four chords, wrapped so that the
// loop has no seam.
std::vector<float> CalmMusicSamples() {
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

std::vector<float> ClickSamples() {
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

std::vector<float> NoteOnSamples() {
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

std::vector<float> NoteOffSamples() {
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

std::vector<float> ErrorBuzzSamples() {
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

constexpr double kWinLength = 1.3;  // seconds

std::vector<float> WinJingleSamples() {
    constexpr double kLength = kWinLength;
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

}  // namespace

std::vector<float> Synth::Samples(Sound sound) {
    switch (sound) {
        case Sound::Click:
            return ClickSamples();
        case Sound::NoteOn:
            return NoteOnSamples();
        case Sound::NoteOff:
            return NoteOffSamples();
        case Sound::ErrorBuzz:
            return ErrorBuzzSamples();
        case Sound::WinJingle:
            return WinJingleSamples();
        case Sound::CalmMusicLoop:
            return CalmMusicSamples();
    }
    return {};
}

AudioClipPtr Synth::Click() {
    static const AudioClipPtr clip = Make("click", ClickSamples());
    return clip;
}

AudioClipPtr Synth::NoteOn() {
    static const AudioClipPtr clip = Make("note_on", NoteOnSamples());
    return clip;
}

AudioClipPtr Synth::NoteOff() {
    static const AudioClipPtr clip = Make("note_off", NoteOffSamples());
    return clip;
}

AudioClipPtr Synth::ErrorBuzz() {
    static const AudioClipPtr clip = Make("error_buzz", ErrorBuzzSamples());
    return clip;
}

AudioClipPtr Synth::WinJingle() {
    // Heard only at a win, and the largest effect: made on a worker thread.
    static const AudioClipPtr clip = AudioClip::CreateDeferred("win_jingle", kSampleRate, 1,
                                                               Frames(kWinLength), WinJingleSamples)
                                         .value();
    return clip;
}

AudioClipPtr Synth::CalmMusicLoop() {
    // Millions of samples: made on a worker thread, so the first frame never waits for
    // them. The music starts after a fade of half a second, long after they are ready.
    static const AudioClipPtr clip =
        AudioClip::CreateDeferred("calm_music_loop", kSampleRate, 1, Frames(kBar * kBars),
                                  CalmMusicSamples)
            .value();
    return clip;
}

}  // namespace engine
