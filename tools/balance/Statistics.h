#pragma once
#include <vector>

namespace Balance {

// A share's 95% confidence interval (Wilson's score interval): sound at 0 and at n, unlike
// the normal approximation.
struct Interval {
    double low = 0.0;
    double high = 1.0;
};
Interval Wilson(int successes, int trials, double z = 1.96);

// Mean and sample standard deviation (0 for fewer than two values).
struct Moments {
    int count = 0;
    double mean = 0.0;
    double spread = 0.0;
};
Moments MeanAndSpread(const std::vector<double>& values);

}  // namespace Balance
