#pragma once

#include <vector>

#include "engine/audio/SynthScore.h"

// The game's sounds computed directly from their formulas, mono at 44.1 kHz: the
// expectation the synthesiser's samples are held to.
namespace reference_synth {

std::vector<float> Samples(engine::Synth::Sound sound);

}  // namespace reference_synth
