#include "app/PlayerModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Random.h"

namespace App {

namespace {

PlayerModel Exact() {
    PlayerModel m;
    m.name = "exact";
    return m;
}

PlayerModel Attentive() {
    PlayerModel m;
    m.name = "attentive";
    m.reactionMean = 0.200;
    m.reactionSpread = 0.080;
    m.reactionMin = 0.100;
    return m;
}

PlayerModel Careless() {
    PlayerModel m = Attentive();
    m.name = "careless";
    m.reactionMean = 0.350;
    m.reactionSpread = 0.150;
    m.earlyChance = 0.12;
    m.earlyMin = 0.02;
    m.earlyMax = 0.06;
    return m;
}

PlayerModel ByEye() {
    PlayerModel m = Attentive();
    m.name = "by-eye";
    m.readsMarks = false;
    m.aimSpread = 0.03;
    return m;
}

PlayerModel ShortPresses() {
    PlayerModel m;
    m.name = "short-presses";
    m.shortPresses = true;
    m.pressMean = 0.12;
    m.pressSpread = 0.03;
    m.pressMin = 0.05;
    m.pauseMin = 0.20;
    m.pauseMax = 0.35;
    return m;
}

}  // namespace

const std::vector<std::string>& PlayerModel::Names() {
    static const std::vector<std::string> names = {"exact", "attentive", "careless", "by-eye",
                                                   "short-presses"};
    return names;
}

std::optional<PlayerModel> PlayerModel::Named(std::string_view name) {
    for (PlayerModel m : {Exact(), Attentive(), Careless(), ByEye(), ShortPresses()})
        if (m.name == name) return m;
    return std::nullopt;
}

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
    return std::clamp(aim, std::min(floor + 0.01f, 1.f), 1.f);
}

std::optional<float> PlayerModel::DrawEarlyLift() const {
    if (earlyChance <= 0.0) return std::nullopt;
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
