#include "data/JuicePattern.h"

namespace Data {

bool JuicePattern::Marks(IngredientType type, int x, int y) {
    const int index = static_cast<int>(type);
    if (index < 0 || index >= MOTIFS * SIZES) return false;
    const int motif = index % MOTIFS;
    // Periods in texels of the juice picture (two canvas units each).
    static constexpr int PERIODS[SIZES] = {5, 7, 10, 14};
    const int p = PERIODS[(index / MOTIFS) % SIZES];
    const int w = p >= 10 ? 2 : 1;  // line width
    auto mod = [p](int v) { return ((v % p) + p) % p; };
    switch (motif) {
        case 0:
            return mod(y) < w;
        case 1:
            return mod(x) < w;
        case 2:
            return mod(x + y) < w;
        case 3:
            return mod(x - y) < w;
        case 4:
            return mod(x) < w + 1 && mod(y) < w + 1;
        case 5:
            return ((x / p + y / p) & 1) == 0;
        case 6:
            return mod(x) < w || mod(y) < w;
        case 7:
            return mod(x + y) < w || mod(x - y) < w;
        default: {
            // A wave: a line across that rises and falls by a third of the period.
            const int rise = mod(x) < p / 2 ? mod(x) : p - mod(x);
            return mod(y + rise * 2 / 3) < w;
        }
    }
}

Engine::Color32 JuicePattern::Marked(Engine::Color32 juice) {
    const int luma = (54 * juice.r + 183 * juice.g + 19 * juice.b) / 256;
    const int target = luma > 170 ? 0 : 255;
    auto towards = [target](std::uint8_t c) {
        return static_cast<std::uint8_t>(c + (target - c) * STRENGTH / 255);
    };
    return {towards(juice.r), towards(juice.g), towards(juice.b), juice.a};
}

}  // namespace Data
