#pragma once
#include <cstdint>

namespace Engine {

// The engine's uniform random source. One stream for the whole process, seedable so a run repeats.
class Random {
  public:
    static void Seed(std::uint64_t seed);
    // Uniform float in [0, 1], both ends included.
    static float Value();
    // Uniform float in [min, max], both ends included.
    static float Range(float min, float max);
    // Uniform int in [min, max) (max exclusive); returns min when max <= min.
    static int Range(int min, int max);
    // A uniform point inside the unit circle.
    static void InsideUnitCircle(float& x, float& y);

    // Raw outputs taken from the stream since start-up (a replay counts the draws made between
    // steps by things outside the game, such as the autoplay player, and skips as many).
    static std::uint64_t Draws();
    static void Discard(std::uint64_t count);
    // A digest of the stream's position: equal streams give equal digests.
    static std::uint64_t StateDigest();
};

}  // namespace Engine
