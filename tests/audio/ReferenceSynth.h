#pragma once

#include <vector>

// The game's sounds computed directly from their formulas, mono at 44.1 kHz: the
// expectation the synthesiser's samples are held to.
namespace reference_synth {

std::vector<float> Click();
std::vector<float> NoteOn();
std::vector<float> NoteOff();
std::vector<float> ErrorBuzz();
std::vector<float> WinJingle();
std::vector<float> CalmMusicLoop();

}  // namespace reference_synth
