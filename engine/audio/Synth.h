#pragma once

#include "engine/audio/AudioClip.h"

namespace engine {

// The game's sounds, made in code: mono, 44.1 kHz. Every effect starts and ends at silence
// (attack and release envelopes, so nothing clicks) and is normalised below full scale.
class Synth {
  public:
    static constexpr int kSampleRate = AudioClip::kDefaultSampleRate;

    // A soft tick for buttons: 0.05 s.
    static AudioClipPtr Click();
    // A bright, short tone for placing a digit: 0.18 s.
    static AudioClipPtr NoteOn();
    // A lower, falling tone for erasing a digit: 0.15 s.
    static AudioClipPtr NoteOff();
    // A low, soft buzz for a mistake: 0.3 s.
    static AudioClipPtr ErrorBuzz();
    // A rising major arpeggio that rings out: 1.3 s.
    static AudioClipPtr WinJingle();
    // Four soft chords, 8 s, made to loop: the last chord's tail wraps onto the start, so
    // played in a loop there is no seam and no gap.
    static AudioClipPtr CalmMusicLoop();
};

}  // namespace engine
