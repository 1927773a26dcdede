#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// The game's sounds, made in code: mono, 44.1 kHz. Every effect starts and ends at silence
// (attack and release envelopes, so nothing clicks) and is normalised below full scale.
// Each sound is made once per process and shared (clips are immutable); the two largest,
// the win jingle and the music loop, are made on worker threads (AudioClip::CreateDeferred).
class Synth {
  public:
    static constexpr int kSampleRate = AudioClip::kDefaultSampleRate;

    enum class Sound { Click, NoteOn, NoteOff, ErrorBuzz, WinJingle, CalmMusicLoop };
    // A new synthesis of the sound's samples, on the calling thread: what the clips below
    // are made from, once. For benchmarks.
    static std::vector<float> Samples(Sound sound);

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
