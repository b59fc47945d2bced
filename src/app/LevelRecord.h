#pragma once
#include <cstdint>
#include <string>

namespace App {

// One finished level as the autoplay player reports it.
struct LevelRecord {
    int level = 0;  // the level played
    bool win = false;
    int percent = 0;          // the match the complete window showed (0 on a failed level)
    std::uint32_t coins = 0;  // saved balance once the level's scene ends
    std::uint32_t hints = 0;
    int layers = 0;          // goal layers
    int drops = 0;           // drops that counted towards the fill
    long frames = 0;         // frames of the level's scene
    double seconds = 0.0;    // game seconds of the level's scene
    double bar = 0.0;        // the progress bar's last fill in percent: the match, also on a failed level
    double threshold = 0.0;  // the level's match threshold (0..1)
    std::uint32_t videoCoins = 0;  // coins a watched rewarded video added on the win window

    // {"level":L,"win":true,"percent":P,"coins":C,"hints":H,"layers":K,"drops":D,"frames":F,"seconds":S,
    //  "bar":B,"threshold":T,"videoCoins":V}
    std::string ToJson() const;
    // The inverse of ToJson; false for a line that is not one.
    static bool FromJson(const std::string& line, LevelRecord& out);
};

}  // namespace App
