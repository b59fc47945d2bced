/*
 * Holds a fixed table of player models and turns a model's numbers into single random decisions:
 * how late to lift, where to aim, how long to press and pause. Callers look a model up by name,
 * get a copy and ask it for draws. The draws share the engine's one random source, so their number
 * and order decide what every later draw returns.
 */
#include "app/PlayerModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Random.h"

namespace App {

namespace {

// The models, their numbers in one place (the README's designer section says where they come from).
const std::vector<PlayerModel>& Models() {
    // Fields left out keep the header's defaults, so "exact" has zero spreads and chances, and its
    // reaction, aim and early lift return before drawing.
    static const std::vector<PlayerModel> models = {
        {.name = "exact"},
        {.name = "attentive", .reactionMean = 0.200, .reactionSpread = 0.080, .reactionMin = 0.100},
        {.name = "careless",
         .reactionMean = 0.350,
         .reactionSpread = 0.150,
         .reactionMin = 0.100,
         .earlyChance = 0.12,
         .earlyMin = 0.02,
         .earlyMax = 0.06},
        {.name = "by-eye",
         .reactionMean = 0.200,
         .reactionSpread = 0.080,
         .reactionMin = 0.100,
         .readsMarks = false,
         .aimSpread = 0.03},
        {.name = "short-presses",
         .shortPresses = true,
         .pressMean = 0.12,
         .pressSpread = 0.03,
         .pressMin = 0.05,
         .pauseMin = 0.20,
         .pauseMax = 0.35},
    };
    return models;
}

}  // namespace

const std::vector<std::string>& PlayerModel::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& m : Models()) n.push_back(m.name);
        return n;
    }();
    return names;
}

std::optional<PlayerModel> PlayerModel::Named(std::string_view name) {
    for (const auto& m : Models())
        if (m.name == name) return m;
    return std::nullopt;
}

// With u1 at least 1e-7 the square root stays below about 5.68, which bounds the result to that
// many spreads around the mean.
double DrawNormal(double mean, double spread) {
    // Value() includes 0: keep the logarithm finite.
    const double u1 = std::max(static_cast<double>(Engine::Random::Value()), 1e-7);
    const double u2 = Engine::Random::Value();
    return mean + spread * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

double PlayerModel::DrawReaction() const {
    if (reactionMean <= 0.0 && reactionSpread <= 0.0) return 0.0;
    return std::max(reactionMin, DrawNormal(reactionMean, reactionSpread));
}

float PlayerModel::DrawAim(float seenTop, float floor) const {
    if (readsMarks || aimSpread <= 0.0) return seenTop;
    const float aim = static_cast<float>(DrawNormal(seenTop, aimSpread));
    // The inner min keeps the lower bound from passing the upper one, which std::clamp requires: a
    // floor of 0.995 gives 1.005, cut to 1.
    return std::clamp(aim, std::min(floor + 0.01f, 1.f), 1.f);
}

std::optional<float> PlayerModel::DrawEarlyLift() const {
    if (earlyChance <= 0.0) return std::nullopt;
    // A chance of 0.12 lifts early when the draw is below 0.12; other layers use up one draw,
    // early ones two.
    if (Engine::Random::Value() >= earlyChance) return std::nullopt;
    return Engine::Random::Range(static_cast<float>(earlyMin), static_cast<float>(earlyMax));
}

double PlayerModel::DrawPress() const {
    return std::max(pressMin, DrawNormal(pressMean, pressSpread));
}

double PlayerModel::DrawPause() const {
    return Engine::Random::Range(static_cast<float>(pauseMin), static_cast<float>(pauseMax));
}

}  // namespace App
