#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/audio/Synth.h"
#include "tests/audio/ReferenceSynth.h"

using engine::AudioClipPtr;
using engine::Synth;

namespace {

struct SynthCase {
    const char* name;
    std::function<AudioClipPtr()> make;
    double seconds;
    Synth::Sound sound;
};

const SynthCase kEffects[] = {
    {"Click", Synth::Click, 0.05, Synth::Sound::Click},
    {"NoteOn", Synth::NoteOn, 0.18, Synth::Sound::NoteOn},
    {"NoteOff", Synth::NoteOff, 0.15, Synth::Sound::NoteOff},
    {"ErrorBuzz", Synth::ErrorBuzz, 0.3, Synth::Sound::ErrorBuzz},
    {"WinJingle", Synth::WinJingle, 1.3, Synth::Sound::WinJingle},
};

float PeakOf(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float peak = 0.0f;
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(s[i]));
    return peak;
}

double RmsOf(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

}  // namespace

TEST(Synth, EffectsHaveTheirLengthAndLevelAndStartAndEndSilently) {
    for (const SynthCase& c : kEffects) {
        SCOPED_TRACE(c.name);
        const AudioClipPtr clip = c.make();
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->sampleRate(), 44100);
        EXPECT_NEAR(clip->length(), c.seconds, 1.0 / 44100);

        const auto& s = clip->samples();
        const float peak = PeakOf(s, 0, s.size());
        EXPECT_LE(peak, 1.0f);  // never clips
        EXPECT_GE(peak, 0.3f);  // normalised: clearly audible

        // No click: the sound swells from silence and fades back to it. Half a millisecond
        // from either edge stays well under the peak.
        const std::size_t edge = 22;
        EXPECT_LT(std::abs(s.front()), 0.01f);
        EXPECT_LT(std::abs(s.back()), 0.01f);
        EXPECT_LT(PeakOf(s, 0, edge), 0.5f * peak);
        EXPECT_LT(PeakOf(s, s.size() - edge, s.size()), 0.5f * peak);
    }
}

TEST(Synth, MusicLoopIsSoftAndJoinsItsStartWithoutASeamOrAGap) {
    const AudioClipPtr clip = Synth::CalmMusicLoop();
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 8.0, 1.0 / 44100);
    const auto& s = clip->samples();
    const float peak = PeakOf(s, 0, s.size());
    EXPECT_LE(peak, 0.6f);  // background music stays below the effects
    EXPECT_GE(peak, 0.2f);

    // Played in a loop, the step from the last sample to the first is like any other step.
    float largestStep = 0.0f;
    for (std::size_t i = 1; i < s.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    }
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);

    // And the music does not fade out to silence before the join: 50 ms either side of it
    // is about as loud as the loop as a whole.
    const std::size_t window = 2205;
    const double overall = RmsOf(s, 0, s.size());
    EXPECT_GT(RmsOf(s, 0, window), 0.3 * overall);
    EXPECT_GT(RmsOf(s, s.size() - window, s.size()), 0.3 * overall);
}

TEST(Synth, PlacingAndErasingSoundDifferent) {
    // The two digit sounds must be told apart by ear: different pitch (zero crossings).
    auto crossings = [](const AudioClipPtr& clip) {
        const auto& s = clip->samples();
        int n = 0;
        for (std::size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
        return n / clip->length();
    };
    EXPECT_GT(crossings(Synth::NoteOn()), 1.3 * crossings(Synth::NoteOff()));
}

TEST(Synth, EverySoundIsTheSampleByTheFormulaToWithinFloatPrecision) {
    std::vector<SynthCase> all(std::begin(kEffects), std::end(kEffects));
    all.push_back({"CalmMusicLoop", Synth::CalmMusicLoop, 8.0, Synth::Sound::CalmMusicLoop});
    for (const SynthCase& c : all) {
        SCOPED_TRACE(c.name);
        const AudioClipPtr clip = c.make();
        EXPECT_EQ(c.make(), clip) << "made once, then shared";
        const std::vector<float>& made = clip->samples();
        const std::vector<float> expected = reference_synth::Samples(c.sound);
        ASSERT_EQ(made.size(), expected.size());
        float worst = 0.0f;
        std::size_t at = 0;
        for (std::size_t i = 0; i < made.size(); ++i) {
            const float error = std::abs(made[i] - expected[i]);
            if (error > worst) worst = error, at = i;
        }
        // 16-bit output steps are 3e-5: a thirtieth of one is far below anything heard.
        EXPECT_LE(worst, 1e-6f) << "at sample " << at;
    }
}
