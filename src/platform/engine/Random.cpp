/*
 * Serves uniform numbers from one process-wide generator, seeded from the system on first use;
 * values are drawn through a counting wrapper, so the total includes every output handed out or
 * discarded.
 */
#include "platform/engine/Random.h"

#include <random>

namespace Engine {
namespace {

std::uint64_t draws = 0;

std::mt19937_64& Raw() {
    static std::mt19937_64 stream{std::random_device{}()};
    return stream;
}

// Every draw is counted.
struct Counted {
    std::uint64_t operator()() {
        ++draws;
        return Raw()();
    }
};

Counted Stream() {
    return {};
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    // The draw count is not reset; it runs on across reseeding.
    Raw().seed(seed);
}

std::uint64_t Random::Draws() {
    return draws;
}

void Random::Discard(std::uint64_t count) {
    Raw().discard(count);
    draws += count;
}

std::uint64_t Random::StateDigest() {
    // A copy of the stream draws ahead without moving the real one.
    std::mt19937_64 copy = Raw();
    return copy() ^ (copy() << 1);
}

float Random::Value() {
    // 53 random bits over (2^53 - 1) reaches both 0 and 1.
    const std::uint64_t bits = Stream()() >> 11;
    constexpr double scale = 1.0 / static_cast<double>((std::uint64_t{1} << 53) - 1);
    return static_cast<float>(static_cast<double>(bits) * scale);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
    // An empty range takes no draw, so the stream stays where it is.
    if (max <= min) return min;
    // Widened before subtracting, since the difference can overflow an int: -2000000000 to
    // 2000000000 spans 4000000000.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(Stream()() % span));
}

void Random::InsideUnitCircle(float& x, float& y) {
    // Points of the square outside the circle are rejected, which keeps the rest uniform; each try
    // costs two draws, so the number per call varies.
    for (;;) {
        const float px = Value() * 2.f - 1.f;
        const float py = Value() * 2.f - 1.f;
        if (px * px + py * py <= 1.f) {
            x = px;
            y = py;
            return;
        }
    }
}

}  // namespace Engine
