/*
 * Draws the win rate chart by writing a data file and a gnuplot script, then running gnuplot on
 * them in a child process. The data file is a series of numbered blocks: block 0 holds the target
 * band and threshold, block i + 1 holds model i, and the script addresses them by those numbers.
 * Both files must be complete on disk before gnuplot starts. A failure at any of these steps
 * returns false with a message in `error`.
 */
#include "Chart.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "TargetCurve.h"

extern char** environ;

namespace Balance {

namespace fs = std::filesystem;

namespace {

// Runs `gnuplot script` in `folder`; its messages go to chart.log there.
bool RunGnuplot(const fs::path& folder, std::string& error) {
    const std::string script = (folder / "chart.gp").string(), log = (folder / "chart.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty standard input keeps gnuplot from waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // File actions run in the order they were added, so standard output already points at the log
    // when standard error is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // argv needs writable char pointers, so the name lives in a local string that outlasts the
    // spawn call.
    std::string program = "gnuplot";
    std::vector<char*> argv = {program.data(), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = -1;
    // The p variant searches PATH for the program. It returns an error number directly, with 0 for
    // success.
    const int rc = posix_spawnp(&pid, "gnuplot", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "gnuplot is not installed (Debian: apt-get install gnuplot-nox)";
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal counts as a failure too; the exit status is meaningful only after a normal
    // exit.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "gnuplot failed (" + log + ")";
        return false;
    }
    return true;
}

// Text for a gnuplot string in single quotes.
std::string Quoted(const std::string& text) {
    std::string q = "'";
    // Inside single quotes gnuplot reads a doubled quote as one, so it's becomes 'it''s'.
    for (char c : text) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

}  // namespace

bool WriteChart(const std::vector<std::vector<Row>>& byModel, int seeds, const std::string& folder,
                std::string& error) {
    const fs::path dir = folder;
    int levels = 0;
    // The longest table sets the width of the chart; with no rows at all it stays 0.
    for (const auto& rows : byModel) levels = std::max(levels, static_cast<int>(rows.size()));
    {
        // Block 0: level, target low and high (percent), threshold (percent); then one block per model.
        std::ofstream data(dir / "chart.dat", std::ios::trunc);
        // The stream lives in this inner scope so that chart.dat is closed before gnuplot reads
        // it.
        data << "# level target_low target_high threshold\n";
        for (int level = 1; level <= levels; ++level) {
            const auto band = Curve::Attentive(level);
            // Taken from the last model that has runs on this level; 0 if none of them reached it.
            double threshold = 0.0;
            for (const auto& rows : byModel)
                if (level <= static_cast<int>(rows.size()) && rows[static_cast<size_t>(level - 1)].runs)
                    threshold = rows[static_cast<size_t>(level - 1)].threshold;
            // Each level's band and threshold span its whole slot, so they read as steps.
            for (const double x : {level - 0.5, level + 0.5})
                data << x << ' ' << band.low * 100 << ' ' << band.high * 100 << ' ' << threshold * 100
                     << "\n";
        }
        for (const auto& rows : byModel) {
            // Two blank lines start a new gnuplot data index. The block is opened even for an
            // empty model, which keeps block i + 1 matched to byModel[i]. Levels without runs are
            // left out, so an unreached level isn't drawn as a 0% win rate.
            data << "\n\n# " << (rows.empty() ? "" : rows.front().model) << ": level win_rate low high\n";
            for (const Row& r : rows)
                if (r.runs)
                    data << r.level << ' ' << r.winRate * 100 << ' ' << r.winInterval.low * 100 << ' '
                         << r.winInterval.high * 100 << "\n";
        }
        if (!data) {
            error = "cannot write " + (dir / "chart.dat").string();
            return false;
        }
    }
    // Assigned by model position and reused from the start when they run out: a seventh model gets
    // the first colour again.
    static const char* const colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};
    std::ofstream gp(dir / "chart.gp", std::ios::trunc);
    // The x range reaches half a level past both ends to fit the steps in block 0: 30 levels give
    // 0.5 to 30.5. Up to 30 levels get a tick each, more get one every 5.
    gp << "set terminal pngcairo size " << CHART_WIDTH << "," << CHART_HEIGHT << " font 'DejaVu Sans,11'\n"
       << "set output " << Quoted((dir / "balance.png").string()) << "\n"
       << "set title 'Blendora balance: win rate per level by player model (" << seeds
       << " seeds each, bands: target for the attentive player)'\n"
       << "set xlabel 'Level'\nset ylabel 'Win rate (%)'\nset y2label 'Match threshold (%)'\n"
       << "set xrange [0.5:" << levels + 0.5 << "]\nset yrange [0:105]\nset y2range [0:105]\n"
       << "set ytics 10 nomirror\nset y2tics 10\nset xtics " << (levels > 30 ? 5 : 1) << "\nset mxtics\n"
       << "set grid ytics xtics\nset key outside below horizontal\n"
       << "data = " << Quoted((dir / "chart.dat").string()) << "\n"
       << "plot data index 0 using 1:2:3 with filledcurves fillcolor rgb '#c8e6c9' fillstyle solid 0.7 "
          "title 'target band (attentive)', \\\n"
       << "     data index 0 using 1:4 axes x1y2 with lines linewidth 2 dashtype 2 linecolor rgb '#444444' "
          "title 'match threshold (right axis)'";
    for (size_t i = 0; i < byModel.size(); ++i) {
        // Skipping a model doesn't shift the others, since the index below comes from i and not
        // from a count of plotted lines.
        if (byModel[i].empty()) continue;
        gp << ", \\\n     data index " << i + 1
           << " using 1:2 with linespoints linewidth 2 pointtype 7 pointsize 0.7 linecolor rgb '"
           << colours[i % (sizeof colours / sizeof *colours)] << "' title "
           << Quoted(byModel[i].front().model);
    }
    gp << "\n";
    // Closing flushes the script for gnuplot and lets a late write error show in the stream state
    // tested next.
    gp.close();
    if (!gp) {
        error = "cannot write " + (dir / "chart.gp").string();
        return false;
    }
    return RunGnuplot(dir, error);
}

}  // namespace Balance
