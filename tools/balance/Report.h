#pragma once
#include <map>
#include <string>
#include <vector>

#include "Statistics.h"
#include "app/LevelRecord.h"

namespace Balance {

// One row of balance.csv: a level as one player model played it over every seed.
struct Row {
    std::string model;
    int level = 0;
    int runs = 0;  // plays of the level over all seeds (a failed play is played again)
    int wins = 0;
    double winRate = 0.0;
    Interval winInterval;      // Wilson 95%
    double threshold = 0.0;    // the level's match threshold (0..1)
    double layers = 0.0;       // mean goal layers
    Moments match;             // the progress bar's match in percent, every play
    Moments winMatch;          // the complete window's match in percent, won plays
    double coinsPlay = 0.0;    // mean coins the level's result paid (the match percent of a win)
    double coinsVideo = 0.0;   // mean coins a watched rewarded video added
    double coinsChange = 0.0;  // mean change of the balance (with purchases and the daily reward)
    double drops = 0.0;
    double seconds = 0.0;  // mean game seconds of the level's scene
};

// The rows of levels 1..levels for one model from each seed's records in play order. A level's
// change of coins is the balance after it minus the balance after the seed's previous record (the
// fresh state's balance before the first).
std::vector<Row> Summarise(const std::string& model, const std::map<int, std::vector<App::LevelRecord>>& runs,
                           int levels, std::uint32_t startCoins);

// The header line of balance.csv (the README lists the columns).
extern const char* const CSV_HEADER;
std::string ToCsv(const std::vector<Row>& rows);

}  // namespace Balance
