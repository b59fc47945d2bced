#pragma once
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"

namespace App {

// The designer's balancing report: levels 1 to `levels`, played by the autoplay player with seeds
// 1 to `seeds`, each seed in a headless process of its own starting from a fresh saved state.
struct BalanceOptions {
    int levels = 30;
    int seeds = 5;
    int jobs = 0;                 // processes at a time; 0 = as many as the machine has cores (at most 8)
    int maxAttempts = 10;         // a seed that fails one level this often in a row stops there
    std::string out = "balance";  // folder of balance.csv, balance.png and runs/seed-<s>.jsonl
    std::string assets;           // the asset folder handed to the players ("" = their default)
    std::string program;          // the blendora program to run ("" = this one)
};

// One row of the report.
struct BalanceRow {
    int level = 0;
    int runs = 0;
    int wins = 0;
    double winRate = 0.0;      // 0..1
    double matchMean = 0.0;    // mean shown match percent, failed runs counting their shown 0
    double matchSpread = 0.0;  // standard deviation of the same
    double coinsEarned = 0.0;  // mean change of the coin balance over the run of the level
    double drops = 0.0;        // mean counted drops
    double seconds = 0.0;      // mean game seconds
};

// The rows of levels 1..levels from the records of each seed's run, in play order. A level's coins
// earned are the balance after it minus the balance after the seed's previous record (the fresh
// state's balance before the first).
std::vector<BalanceRow> Summarise(const std::map<int, std::vector<LevelRecord>>& runs, int levels,
                                  std::uint32_t startCoins);
// "level,runs,win_rate,match_mean,match_spread,coins_earned,drops,game_seconds" and one line per row.
std::string ToCsv(const std::vector<BalanceRow>& rows);
// A bar chart of win rate and a line of mean match per level, as a PNG file.
bool WriteChart(const std::vector<BalanceRow>& rows, const std::string& pngPath);

// Runs the report; progress on `progress`. Returns the exit code (0 done, 1 a seed's run broke off
// or a file could not be written).
int RunBalance(const BalanceOptions& options, std::ostream& progress);

}  // namespace App
