#pragma once
#include <string>
#include <vector>

#include "Report.h"

namespace Balance {

constexpr int CHART_WIDTH = 1400, CHART_HEIGHT = 700;

// balance.png drawn by gnuplot (pngcairo): win rate per model per level, the target band of the
// attentive player, the match threshold on the right axis. The data and the script are kept beside
// the picture (chart.dat, chart.gp) so that a designer can restyle it. False with `error` set when
// gnuplot is missing or fails.
bool WriteChart(const std::vector<std::vector<Row>>& byModel, int seeds, const std::string& folder,
                std::string& error);

}  // namespace Balance
