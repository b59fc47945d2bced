#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace Balance {

// The designer's balancing report: levels 1 to `levels` played by each player model with seeds 1 to
// `seeds`, each (model, seed) in a headless autoplay process of its own from a fresh saved state.
struct Options {
    int levels = 30;
    int seeds = 5;
    int jobs = 0;          // processes at a time; 0 = the machine's cores (at most 8)
    int maxAttempts = 10;  // a run that fails one level this often in a row stops there
    std::vector<std::string> players = {"attentive", "careless", "by-eye", "short-presses"};
    std::string out = "balance";  // folder of balance.csv, balance.png and runs/
    std::string assets;           // the asset folder handed to the players ("" = the game's default)
    std::string game;             // the blendora program
    bool check = false;           // exit 5 when the tables miss the target curve
};

// Exit codes: 0 done, 1 a run broke off or a file could not be written, 5 (with `check`) the tables
// miss the target curve.
constexpr int EXIT_CURVE_MISSED = 5;
int Run(const Options& options, std::ostream& progress);

}  // namespace Balance
