#pragma once
#include <string>
#include <vector>

#include "Report.h"

namespace Balance {

// The difficulty curve the level and match tables are tuned to (the README's designer section).
namespace Curve {

constexpr int TUTORIAL_LAST = 3;
// Levels meant to be a step harder for the attentive player, each followed by an easier one.
const std::vector<int>& HarderLevels();
bool IsHarder(int level);
bool IsEasierAfterHarder(int level);

// The attentive player's win-rate band of a level.
struct Band {
    double low = 0.0;
    double high = 1.0;
};
Band Attentive(int level);
// Every model on the tutorial levels.
constexpr double TUTORIAL_LOW = 0.98;
// The careless player from level CARELESS_FROM on: this many points under the attentive one.
constexpr int CARELESS_FROM = 10;
constexpr double CARELESS_GAP_LOW = 0.10, CARELESS_GAP_HIGH = 0.30;
// No level up to 60 below this for the attentive player.
constexpr double ATTENTIVE_FLOOR = 0.35;

// One pooled comparison of measured rows against the curve.
struct Finding {
    std::string what;  // "attentive, levels 20-60 (not harder)"
    double measured = 0.0;
    double low = 0.0, high = 0.0;  // the measured value's 95% interval
    double targetLow = 0.0, targetHigh = 0.0;
    bool met = false;  // the interval reaches into the target
};
// Pools the rows of `byModel` ("attentive", "careless" and any other model for the tutorial) into
// the curve's groups; a group with no plays is left out.
std::vector<Finding> Check(const std::vector<std::vector<Row>>& byModel);

}  // namespace Curve
}  // namespace Balance
