#pragma once
// Synthesised game sounds: mono 16-bit PCM at 44.1 kHz.
#include <cstdint>
#include <string>
#include <vector>

namespace baker {

inline constexpr int kSampleRate = 44100;

bool KnownSound(const std::string& name);
// Samples of the named sound in -1..1; empty for an unknown name.
std::vector<float> SynthSound(const std::string& name);
// A complete RIFF/WAVE file of the samples.
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples);

}  // namespace baker
