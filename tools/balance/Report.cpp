/*
 * Condenses the level records of one model into a row per level and prints such rows as CSV.
 * Summarise first adds up totals in the rows while collecting match values on the side, then turns
 * the totals into means per attempt. ToCsv expects those finished rows and formats them in the
 * column order of the header.
 */
#include "Report.h"

#include <algorithm>
#include <cstdio>

namespace Balance {

// The order must match the arguments of the snprintf call in ToCsv, as nothing else ties names to
// values.
const char* const CSV_HEADER =
    "model,level,runs,wins,win_rate,win_low,win_high,threshold,layers,match_mean,match_spread,"
    "win_match_mean,win_match_spread,coins_play,coins_video,coins_change,drops,game_seconds";

std::vector<Row> Summarise(const std::string& model, const std::map<int, std::vector<App::LevelRecord>>& runs,
                           int levels, std::uint32_t startCoins) {
    // Each level gets a row even if nobody played it, so rows[level - 1] is valid throughout; a
    // negative count gives no rows.
    std::vector<Row> rows(static_cast<size_t>(std::max(levels, 0)));
    std::vector<std::vector<double>> matches(rows.size()), winMatches(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].model = model;
        rows[i].level = static_cast<int>(i) + 1;
    }
    for (const auto& [seed, records] : runs) {
        double coins = startCoins;
        for (const App::LevelRecord& r : records) {
            // The change is taken against the previous record's balance: a start of 100 followed
            // by 130 and 110 gives +30, then -20. Doubles allow the negative result.
            const double change = static_cast<double>(r.coins) - coins;
            coins = r.coins;
            // Comes after the balance is updated, so coins gained on a skipped level aren't
            // credited to the next one.
            if (r.level < 1 || r.level > levels) continue;
            const size_t i = static_cast<size_t>(r.level - 1);
            Row& row = rows[i];
            ++row.runs;
            // Overwritten rather than summed: the row keeps the threshold of the last record seen.
            row.threshold = r.threshold;
            row.layers += r.layers;
            row.coinsChange += change;
            row.coinsVideo += r.videoCoins;
            row.drops += r.drops;
            row.seconds += r.seconds;
            matches[i].push_back(r.bar);
            if (r.win) {
                ++row.wins;
                // Added for wins only but divided by all runs later: one win at 80 in two runs
                // gives a mean of 40.
                row.coinsPlay += r.percent;
                winMatches[i].push_back(r.percent);
            }
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        row.winInterval = Wilson(row.wins, row.runs);
        row.match = MeanAndSpread(matches[i]);
        row.winMatch = MeanAndSpread(winMatches[i]);
        // Without runs there is nothing to divide by, so the totals stay as they started.
        if (row.runs == 0) continue;
        const double n = row.runs;
        row.winRate = row.wins / n;
        row.layers /= n;
        row.coinsPlay /= n;
        row.coinsVideo /= n;
        row.coinsChange /= n;
        row.drops /= n;
        row.seconds /= n;
    }
    return rows;
}

std::string ToCsv(const std::vector<Row>& rows) {
    std::string csv = std::string(CSV_HEADER) + "\n";
    char line[512];
    for (const Row& r : rows) {
        // Rates and thresholds are written as fractions, so 3 wins in 4 runs appear as 0.750.
        std::snprintf(line, sizeof line,
                      "%s,%d,%d,%d,%.3f,%.3f,%.3f,%.3f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.1f,%.2f\n",
                      r.model.c_str(), r.level, r.runs, r.wins, r.winRate, r.winInterval.low,
                      r.winInterval.high, r.threshold, r.layers, r.match.mean, r.match.spread,
                      r.winMatch.mean, r.winMatch.spread, r.coinsPlay, r.coinsVideo, r.coinsChange, r.drops,
                      r.seconds);
        csv += line;
    }
    return csv;
}

}  // namespace Balance
