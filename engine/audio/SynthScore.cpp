#include "engine/audio/SynthScore.h"

#include <cmath>

namespace engine::synth {
namespace {

double Midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

Score Click() {
    Note n;
    n.length = 0.05;
    n.freq = 1600.0;
    n.attack = 0.0015;
    n.release = 0.01;
    n.decay = 0.01;
    n.partials = {{1.0, 1.0}, {2.5, 0.3}};
    return {0.05, false, 0.5f, {n}};
}

Score NoteOn() {
    Note n;
    n.length = 0.18;
    n.freq = Midi(81);  // A5
    n.attack = 0.004;
    n.release = 0.03;
    n.decay = 0.06;
    n.partials = {{1.0, 1.0}, {2.0, 0.25}, {3.0, 0.08}};
    return {0.18, false, 0.7f, {n}};
}

Score NoteOff() {
    Note n;
    n.length = 0.15;
    n.freq = Midi(76);     // E5
    n.glideTo = Midi(71);  // down to B4
    n.attack = 0.004;
    n.release = 0.03;
    n.decay = 0.05;
    n.partials = {{1.0, 1.0}, {2.0, 0.15}};
    return {0.15, false, 0.6f, {n}};
}

Score ErrorBuzz() {
    Score score{0.3, false, 0.6f, {}};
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
        score.notes.push_back(n);
    }
    return score;
}

Score WinJingle() {
    constexpr double kLength = 1.3;
    Score score{kLength, false, 0.8f, {}};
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
        score.notes.push_back(n);
    }
    return score;
}

// Pads and a bell arpeggio over four chords, wrapped so that the loop has no seam.
Score CalmMusicLoop() {
    constexpr double kBar = 2.0;  // seconds of each bar
    constexpr int kBars = 4;
    Score score{kBar * kBars, true, 0.45f, {}};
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
            score.notes.push_back(n);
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
            score.notes.push_back(n);
        }
    }
    return score;
}

}  // namespace

Score ScoreOf(Synth::Sound sound) {
    switch (sound) {
        case Synth::Sound::Click:
            return Click();
        case Synth::Sound::NoteOn:
            return NoteOn();
        case Synth::Sound::NoteOff:
            return NoteOff();
        case Synth::Sound::ErrorBuzz:
            return ErrorBuzz();
        case Synth::Sound::WinJingle:
            return WinJingle();
        case Synth::Sound::CalmMusicLoop:
            return CalmMusicLoop();
    }
    return {};
}

}  // namespace engine::synth
