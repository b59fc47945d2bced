/*
 * Judges measured win rates against the target curve. Check hands a model's rows to Gather, which
 * sums the wins and plays of a level group and averages the bands Attentive gives its levels;
 * Share then turns that pool into a finding with a Wilson interval. The tutorial is judged for
 * each model that has plays there, the other groups only from the attentive rows, and the careless
 * gap needs both models.
 */
#include "TargetCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace Balance::Curve {

const std::vector<int>& HarderLevels() {
    static const std::vector<int> levels = {10, 17, 25, 32, 40, 47, 54};
    return levels;
}

bool IsHarder(int level) {
    const auto& h = HarderLevels();
    return std::find(h.begin(), h.end(), level) != h.end();
}

bool IsEasierAfterHarder(int level) {
    return IsHarder(level - 1);
}

// The order of the cases matters: a harder level or its successor takes its own band before the
// slope is looked at, so level 10 gets 0.40-0.60 and level 11 gets 0.85-1.0.
Band Attentive(int level) {
    if (level <= TUTORIAL_LAST) return {TUTORIAL_LOW, 1.0};
    if (IsHarder(level)) return {0.40, 0.60};
    if (IsEasierAfterHarder(level)) return {0.85, 1.0};
    // From 95% at level 4 down to 70% at level 20, in a band ten points wide; 70-85% from 20 on.
    if (level < 20) {
        // Level 12 gives 0.95 - 0.25 * 8 / 16 = 0.825, so 0.825-0.925. At level 4 the upper end
        // would be 1.05 and is cut to 1.0.
        const double low = 0.95 - 0.25 * (level - 4) / 16.0;
        return {low, std::min(1.0, low + 0.10)};
    }
    return {0.70, 0.85};
}

namespace {

// Finds a model by the name in its first row. The pointer leads into byModel and is null when the
// model has no rows.
const std::vector<Row>* Rows(const std::vector<std::vector<Row>>& byModel, const std::string& model) {
    for (const auto& rows : byModel)
        if (!rows.empty() && rows.front().model == model) return &rows;
    return nullptr;
}

// Wins and plays of the rows whose level passes `keep`, and the target band weighted by plays.
struct Pool {
    int wins = 0, runs = 0;
    double targetLow = 0.0, targetHigh = 0.0;
};
Pool Gather(const std::vector<Row>& rows, const std::function<bool(int)>& keep) {
    Pool p;
    for (const Row& r : rows) {
        if (!keep(r.level) || r.runs == 0) continue;
        const Band b = Attentive(r.level);
        p.wins += r.wins;
        p.runs += r.runs;
        // Weighting by plays matches how the wins are pooled: 10 plays of level 8 (low 0.8875) and
        // 30 of level 12 (low 0.825) give a pooled low of 0.841.
        p.targetLow += b.low * r.runs;
        p.targetHigh += b.high * r.runs;
    }
    if (p.runs > 0) {
        p.targetLow /= p.runs;
        p.targetHigh /= p.runs;
    }
    return p;
}

// Divides by the pool's plays, so callers must leave out empty pools first.
Finding Share(const std::string& what, const Pool& p, double low, double high) {
    Finding f;
    f.what = what;
    f.measured = static_cast<double>(p.wins) / p.runs;
    const Interval i = Wilson(p.wins, p.runs);
    f.low = i.low;
    f.high = i.high;
    f.targetLow = low;
    f.targetHigh = high;
    // Met means the two ranges overlap. 30 wins in 100 plays give 0.219-0.396, which misses
    // 0.40-0.60; 45 wins give 0.356-0.548 and meet it.
    f.met = f.high >= low && f.low <= high;
    return f;
}

}  // namespace

std::vector<Finding> Check(const std::vector<std::vector<Row>>& byModel) {
    std::vector<Finding> findings;
    const auto tutorial = [](int l) { return l <= TUTORIAL_LAST; };
    for (const auto& rows : byModel) {
        if (rows.empty()) continue;
        const Pool p = Gather(rows, tutorial);
        if (p.runs)
            findings.push_back(Share(rows.front().model + ", tutorial levels 1-3", p, TUTORIAL_LOW, 1.0));
    }
    const auto* attentive = Rows(byModel, "attentive");
    if (!attentive) return findings;
    // Takes the last row as the highest level, so the rows must be in level order. It only
    // shortens the labels: with 30 levels, range(20, 60) reads 20-30.
    const int last = attentive->back().level;
    auto range = [last](int from, int to) {
        return std::to_string(from) + "-" + std::to_string(std::min(to, last));
    };
    struct Group {
        std::string what;
        std::function<bool(int)> keep;
    };
    const auto plain = [](int l) { return !IsHarder(l) && !IsEasierAfterHarder(l); };
    // From level 4 on, a level falls into exactly one of these groups, so no play is counted
    // twice.
    const std::vector<Group> groups = {
        {"attentive, levels " + range(4, 6), [&](int l) { return l >= 4 && l <= 6 && plain(l); }},
        {"attentive, levels " + range(7, 19) + " (not harder or after)",
         [&](int l) { return l >= 7 && l < 20 && plain(l); }},
        {"attentive, levels " + range(20, 60) + " (not harder or after)",
         [&](int l) { return l >= 20 && plain(l); }},
        {"attentive, harder levels", [](int l) { return IsHarder(l); }},
        {"attentive, levels after a harder one", [](int l) { return IsEasierAfterHarder(l); }},
    };
    for (const auto& g : groups) {
        const Pool p = Gather(*attentive, g.keep);
        if (p.runs) findings.push_back(Share(g.what, p, p.targetLow, p.targetHigh));
    }
    // No level far below the floor: each level's interval must reach it.
    for (const Row& r : *attentive) {
        if (r.runs == 0 || r.winInterval.high >= ATTENTIVE_FLOOR) continue;
        // Only levels that miss the floor get here, so met keeps its default of false.
        Finding f;
        f.what = "attentive, level " + std::to_string(r.level) + " above the floor";
        f.measured = r.winRate;
        f.low = r.winInterval.low;
        f.high = r.winInterval.high;
        f.targetLow = ATTENTIVE_FLOOR;
        f.targetHigh = 1.0;
        findings.push_back(f);
    }
    // The careless player's distance under the attentive one, pooled from level 10 on.
    if (const auto* careless = Rows(byModel, "careless")) {
        const auto from = [](int l) { return l >= CARELESS_FROM; };
        const Pool a = Gather(*attentive, from), c = Gather(*careless, from);
        if (a.runs && c.runs) {
            const double pa = static_cast<double>(a.wins) / a.runs, pc = static_cast<double>(c.wins) / c.runs;
            // Standard error of the difference of two independent shares. For 0.80 and 0.60 over
            // 400 plays each it is 0.032, so the gap of 0.20 gets the interval 0.138-0.262.
            const double se = std::sqrt(pa * (1 - pa) / a.runs + pc * (1 - pc) / c.runs);
            Finding f;
            f.what = "careless under attentive, levels " + range(CARELESS_FROM, 60);
            f.measured = pa - pc;
            f.low = f.measured - 1.96 * se;
            f.high = f.measured + 1.96 * se;
            f.targetLow = CARELESS_GAP_LOW;
            f.targetHigh = CARELESS_GAP_HIGH;
            f.met = f.high >= f.targetLow && f.low <= f.targetHigh;
            findings.push_back(f);
        }
    }
    return findings;
}

}  // namespace Balance::Curve
