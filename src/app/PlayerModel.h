#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace App {

// How a player of the autoplay run pours a layer: where it aims and when its finger goes up. Every
// random draw comes from the engine's seeded random source, so a seed repeats the same run; the
// "exact" player draws nothing at all and plays as the built-in player always has.
//
// The README's designer section lists each model's numbers and where they come from.
struct PlayerModel {
    std::string name;

    // Seconds from the juice reaching the aim to the finger lifting: normal(mean, spread), never
    // below reactionMin (a visual reaction is not faster than about 0.1 s). 0 and 0: the same step.
    double reactionMean = 0.0;
    double reactionSpread = 0.0;
    double reactionMin = 0.0;

    // Now and then the finger goes up before the aim: with this chance per layer, as soon as the juice
    // is within a uniform [earlyMin, earlyMax] (share of the glass) under the aim, without reacting.
    double earlyChance = 0.0;
    double earlyMin = 0.0;
    double earlyMax = 0.0;

    // false: never reads the marks; aims where the goal picture shows the layer top, misjudged by a
    // normal error of aimSpread (share of the glass).
    bool readsMarks = true;
    double aimSpread = 0.0;

    // Short presses: taps of pressMean +- pressSpread seconds, each followed by a look of pauseMin..
    // pauseMax seconds; the player stops once half the last tap's rise would reach the aim.
    bool shortPresses = false;
    double pressMean = 0.0;
    double pressSpread = 0.0;
    double pressMin = 0.0;
    double pauseMin = 0.0;
    double pauseMax = 0.0;

    // "exact", "attentive", "careless", "by-eye", "short-presses"; none for another name.
    static std::optional<PlayerModel> Named(std::string_view name);
    static const std::vector<std::string>& Names();

    // The draws, each from the engine's random source.
    double DrawReaction() const;
    // The fill level the player aims at for a layer whose top the goal picture shows at `seenTop`,
    // kept inside (floor, 1].
    float DrawAim(float seenTop, float floor) const;
    // How far under the aim this layer's finger goes up early, or none (most layers).
    std::optional<float> DrawEarlyLift() const;
    double DrawPress() const;
    double DrawPause() const;
};

// A normal draw from the engine's random source (Box-Muller on two uniform draws).
double DrawNormal(double mean, double spread);

}  // namespace App
