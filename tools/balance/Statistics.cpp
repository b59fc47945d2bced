/*
 * Turns win counts and lists of measured values into shares with confidence bounds and means with
 * spreads, keeping no state between calls.
 */
#include "Statistics.h"

#include <cmath>

namespace Balance {

Interval Wilson(int successes, int trials, double z) {
    if (trials <= 0) return {0.0, 1.0};
    const double n = trials, p = successes / n, z2 = z * z;
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
    // With 0 wins in 10 plays, centre and half are both 0.139, giving 0 to 0.278.
    return {std::fmax(0.0, centre - half), std::fmin(1.0, centre + half)};
}

Moments MeanAndSpread(const std::vector<double>& values) {
    Moments m;
    m.count = static_cast<int>(values.size());
    if (values.empty()) return m;
    for (double v : values) m.mean += v;
    m.mean /= m.count;
    if (m.count < 2) return m;
    double squares = 0.0;
    for (double v : values) squares += (v - m.mean) * (v - m.mean);
    m.spread = std::sqrt(squares / (m.count - 1));
    return m;
}

}  // namespace Balance
