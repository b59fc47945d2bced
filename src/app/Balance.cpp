/*
 * Plays the game once per seed in child processes and turns the finished levels into a table and a
 * picture. RunBalance keeps a limited number of players running, polls their output pipes and
 * hands the bytes to TakeLines, which cuts them into level records and stops a player that has
 * given enough. Once the polling ends, Summarise folds the records of the seeds into one row per
 * level, and ToCsv and WriteChart write those rows out. The SeedRun objects carry the state
 * between these steps: a pipe, an unfinished line, the records so far and the reason for an early
 * end.
 */
#include "app/Balance.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "data/UserData.h"
#include "platform/engine/Texture.h"

// POSIX leaves this declaration to the program; Spawn passes it on so that a player inherits the
// environment of this process.
extern char** environ;

namespace App {

namespace fs = std::filesystem;

// ---- The numbers ----

std::vector<BalanceRow> Summarise(const std::map<int, std::vector<LevelRecord>>& runs, int levels,
                                  std::uint32_t startCoins) {
    // A negative level count gives no rows. Row i holds level i + 1, and matches runs parallel to
    // rows because the spread needs the single values after the mean is known.
    std::vector<BalanceRow> rows(static_cast<size_t>(std::max(levels, 0)));
    std::vector<std::vector<double>> matches(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) rows[i].level = static_cast<int>(i) + 1;
    for (const auto& [seed, records] : runs) {
        // Records hold balances, not earnings, so each seed is walked in playing order from the
        // starting balance. With a start of 100 and balances of 130 and 90, the levels earned 30
        // and -40. Working in double keeps a falling balance from wrapping around as an unsigned
        // difference would.
        double coins = startCoins;
        for (const LevelRecord& r : records) {
            const double earned = static_cast<double>(r.coins) - coins;
            // Moves on before the range check, so that the coins of a level outside the table are
            // not credited to the next level inside it.
            coins = r.coins;
            if (r.level < 1 || r.level > levels) continue;
            BalanceRow& row = rows[static_cast<size_t>(r.level - 1)];
            // Counts attempts, not seeds: a level that one seed lost twice and then won adds three
            // runs and one win.
            ++row.runs;
            row.wins += r.win ? 1 : 0;
            row.coinsEarned += earned;
            row.drops += r.drops;
            row.seconds += r.seconds;
            matches[static_cast<size_t>(r.level - 1)].push_back(r.percent);
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        BalanceRow& row = rows[i];
        // A level nobody reached keeps its initial values, which also avoids dividing by zero.
        if (row.runs == 0) continue;
        const double n = row.runs;
        row.winRate = row.wins / n;
        row.coinsEarned /= n;
        row.drops /= n;
        row.seconds /= n;
        double sum = 0.0;
        for (double m : matches[i]) sum += m;
        row.matchMean = sum / n;
        // For matches of 80 and 90 the mean is 85, the squares add up to 50 and the spread is the
        // root of 50 / 1, about 7.07.
        double squares = 0.0;
        for (double m : matches[i]) squares += (m - row.matchMean) * (m - row.matchMean);
        // The sample standard deviation; a single run has no spread.
        row.matchSpread = row.runs > 1 ? std::sqrt(squares / (n - 1.0)) : 0.0;
    }
    return rows;
}

// The header and the format string below must keep the same column order. Levels without runs
// still get a line, so the row count equals the level count.
std::string ToCsv(const std::vector<BalanceRow>& rows) {
    std::string csv = "level,runs,win_rate,match_mean,match_spread,coins_earned,drops,game_seconds\n";
    char line[256];
    for (const BalanceRow& r : rows) {
        std::snprintf(line, sizeof line, "%d,%d,%.3f,%.2f,%.2f,%.2f,%.1f,%.2f\n", r.level, r.runs, r.winRate,
                      r.matchMean, r.matchSpread, r.coinsEarned, r.drops, r.seconds);
        csv += line;
    }
    return csv;
}

// ---- The chart ----

namespace {

// A 5 x 7 pixel font for the chart's labels: each glyph is seven rows of five bits, top row first.
const std::map<char, std::array<std::uint8_t, 7>>& Glyphs() {
    static const std::map<char, std::array<std::uint8_t, 7>> glyphs = {
        {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
        {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
        {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
        {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
        {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}}, {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
        {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
        {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
        {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {' ', {0, 0, 0, 0, 0, 0, 0}},
    };
    return glyphs;
}

// Drawing on a texture with y down (rows are flipped when written).
class Canvas {
  public:
    Canvas(int w, int h) : texture_(w, h) { Fill(0, 0, w, h, {255, 255, 255, 255}); }
    int W() const { return texture_.Width(); }
    int H() const { return texture_.Height(); }
    void Put(int x, int y, Engine::Color32 c) {
        // Clips to the picture, so callers may draw partly outside it. Row y = 0 from the top
        // lands in texture row H - 1.
        if (x >= 0 && y >= 0 && x < W() && y < H()) texture_.SetPixel32(x, H() - 1 - y, c);
    }
    void Fill(int x0, int y0, int x1, int y1, Engine::Color32 c) {
        for (int y = std::max(0, y0); y < std::min(H(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(W(), x1); ++x) Put(x, y, c);
    }
    // A line of the given thickness between two points.
    void Line(double x0, double y0, double x1, double y1, int thickness, Engine::Color32 c) {
        // One more step than the longer side in pixels: neighbouring stamps are less than a pixel
        // apart, which leaves no gaps, and a line of zero length still has a step to divide by.
        const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
            const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
            // Stamps a square around the point; with thickness 3 it covers x - 1 to x + 1, since
            // the right and lower edges of Fill are exclusive.
            Fill(x - thickness / 2, y - thickness / 2, x - thickness / 2 + thickness,
                 y - thickness / 2 + thickness, c);
        }
    }
    // Text at (x, y) top-left, `scale` pixels per font pixel; returns its width.
    int Text(int x, int y, const std::string& text, int scale, Engine::Color32 c) {
        int cx = x;
        for (char ch : text) {
            // A character without a glyph paints nothing but still takes up its width, so the
            // result agrees with TextWidth. New label texts need their letters in the table.
            auto it = Glyphs().find(ch);
            if (it != Glyphs().end())
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (it->second[static_cast<size_t>(row)] & (0x10 >> col))
                            Fill(cx + col * scale, y + row * scale, cx + (col + 1) * scale,
                                 y + (row + 1) * scale, c);
            // Five columns of glyph and one blank one; TextWidth relies on the same six.
            cx += 6 * scale;
        }
        return cx - x;
    }
    static int TextWidth(const std::string& text, int scale) {
        return static_cast<int>(text.size()) * 6 * scale;
    }
    const Engine::Texture& Texture() const { return texture_; }

  private:
    Engine::Texture texture_;
};

}  // namespace

// Paint order matters, as later shapes cover earlier ones: grid, bars, the mean line with its
// dots, then the axes and labels. The result is that of saving the PNG.
bool WriteChart(const std::vector<BalanceRow>& rows, const std::string& pngPath) {
    constexpr int W = 1200, H = 600, LEFT = 90, RIGHT = 30, TOP = 70, BOTTOM = 70, S = 2;
    const Engine::Color32 ink{60, 50, 80, 255}, grid{225, 222, 232, 255}, bar{120, 200, 110, 255},
        line{240, 120, 30, 255};
    Canvas c(W, H);
    const int plotW = W - LEFT - RIGHT, plotH = H - TOP - BOTTOM;
    // Turns a percentage into a y counted from the top. The plot is 460 pixels high, so 0 gives
    // 530, 50 gives 300 and 100 gives 70.
    auto yOf = [&](double percent) { return TOP + plotH - percent / 100.0 * plotH; };
    // Grid and the percent axis.
    for (int p = 0; p <= 100; p += 25) {
        const int y = static_cast<int>(std::lround(yOf(p)));
        c.Fill(LEFT, y, W - RIGHT, y + 1, grid);
        const std::string label = std::to_string(p) + "%";
        // Right-aligned, ending 12 pixels before the axis. Seven rows at scale 2 are 14 pixels
        // high, so moving up by 7 centres the label on its grid line.
        c.Text(LEFT - 12 - Canvas::TextWidth(label, S), y - 7, label, S, ink);
    }
    // At least one slot, so that an empty table draws an empty chart instead of dividing by zero.
    const int n = std::max<int>(1, static_cast<int>(rows.size()));
    const double slot = static_cast<double>(plotW) / n;
    // Win rate as bars, the mean match as a line with dots.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const BalanceRow& r = rows[static_cast<size_t>(i)];
        if (r.runs == 0) continue;
        // Leaves 18% of the slot free on both sides. With 10 levels a slot is 108 pixels wide and
        // the first bar runs from 109 to 178.
        const int x0 = LEFT + static_cast<int>(i * slot + slot * 0.18),
                  x1 = LEFT + static_cast<int>((i + 1) * slot - slot * 0.18);
        // Keeps a bar at least one pixel wide when many levels make the slots very narrow.
        c.Fill(x0, static_cast<int>(std::lround(yOf(r.winRate * 100.0))), std::max(x1, x0 + 1), TOP + plotH,
               bar);
    }
    // A negative px means no point has been drawn yet; real points lie right of the left margin.
    // Levels without runs are skipped, so the line joins the neighbours on either side of them.
    double px = -1, py = -1;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const BalanceRow& r = rows[static_cast<size_t>(i)];
        if (r.runs == 0) continue;
        const double x = LEFT + (i + 0.5) * slot, y = yOf(r.matchMean);
        if (px >= 0) c.Line(px, py, x, y, 3, line);
        c.Fill(static_cast<int>(x) - 4, static_cast<int>(y) - 4, static_cast<int>(x) + 5,
               static_cast<int>(y) + 5, line);
        px = x;
        py = y;
    }
    // Axes and level numbers (every one while they fit, else every fifth).
    c.Fill(LEFT, TOP, LEFT + 2, TOP + plotH + 1, ink);
    c.Fill(LEFT, TOP + plotH, W - RIGHT, TOP + plotH + 2, ink);
    // The plot is 1080 pixels wide: up to 36 levels each get a number, up to 90 every fifth does,
    // and beyond that every tenth. Level 1 is labelled in all cases.
    const int every = slot >= 30 ? 1 : (slot >= 12 ? 5 : 10);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const int level = rows[static_cast<size_t>(i)].level;
        if (level % every != 0 && level != 1) continue;
        const std::string label = std::to_string(level);
        const int x = LEFT + static_cast<int>((i + 0.5) * slot);
        // The measured width includes the blank column after the last digit; adding half of it
        // back centres the visible digits.
        c.Text(x - Canvas::TextWidth(label, S) / 2 + S / 2, TOP + plotH + 12, label, S, ink);
    }
    c.Text(LEFT + plotW / 2 - Canvas::TextWidth("LEVEL", S) / 2, H - 28, "LEVEL", S, ink);
    // Legend.
    int x = LEFT;
    c.Fill(x, 26, x + 28, 44, bar);
    // Text returns the width it used, so the second legend entry starts 40 pixels after the first
    // one whatever its wording.
    x += 38 + c.Text(x + 38, 22, "WIN RATE", 3, ink) + 40;
    c.Line(x, 35, x + 28, 35, 3, line);
    c.Fill(x + 10, 31, x + 19, 40, line);
    c.Text(x + 38, 22, "MEAN MATCH", 3, ink);
    return Engine::SavePng(c.Texture(), pngPath);
}

// ---- The runs ----

namespace {

// One seed's headless player, its output read line by line as it comes.
struct SeedRun {
    // Also names the run's log, its .jsonl file and its data folder.
    int seed = 0;
    pid_t pid = -1;
    // Read end of the player's output pipe; -1 while there is none, which is how RunBalance knows
    // which runs to poll.
    int fd = -1;
    // Bytes received after the last newline, kept until the rest of the line arrives.
    std::string pending;
    std::vector<LevelRecord> records;
    // Copy of the lines that were accepted as level records.
    std::ofstream raw;
    fs::path dataDir;
    // Lost levels since the last win; reaching maxAttempts ends the run.
    int failsInRow = 0;
    bool stopped = false;  // we ended it: it has played what the report needs
    bool exited = false;
    int status = 0;
    std::string why;  // why it ended early, if it did
};

// Starts the player with its output on a pipe and its error stream in a log file. On success
// run.pid and run.fd are set and the caller must close and collect them; on failure both pipe ends
// are closed again.
bool Spawn(SeedRun& run, const BalanceOptions& o, const std::string& program, const fs::path& runsDir) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these actions out in order: the write end must become standard output
    // before the original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    const std::string log = (runsDir / ("seed-" + std::to_string(run.seed) + ".log")).string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The level count is a ceiling, not a goal: 10 levels with 3 attempts allow 30 plays.
    // TakeLines normally stops the player earlier. The multiplication is done in long before it is
    // turned into text.
    std::vector<std::string> args = {
        program,      "--headless",
        "--autoplay", std::to_string(static_cast<long>(o.levels) * o.maxAttempts),
        "--seed",     std::to_string(run.seed),
        "--data-dir", run.dataDir.string()};
    if (!o.assets.empty()) {
        args.push_back("--assets");
        args.push_back(o.assets);
    }
    std::vector<char*> argv;
    // The pointers refer into the strings of args, so args must be complete by now and outlive the
    // spawn call. The list ends with a null pointer, as exec-style calls require.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&run.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or read would never report the end of the output.
    // Doing it here also keeps players started later from inheriting it and holding this pipe
    // open.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return false;
    }
    run.fd = pipeFds[0];
    return true;
}

// Takes the complete lines read so far; ends the run once it has played what the report needs.
void TakeLines(SeedRun& run, const BalanceOptions& o) {
    // A read can end in the middle of a line or bring several lines at once, so this takes whole
    // lines only and leaves the remainder in pending for the next call.
    for (size_t end = run.pending.find('\n'); end != std::string::npos; end = run.pending.find('\n')) {
        const std::string line = run.pending.substr(0, end);
        run.pending.erase(0, end + 1);
        LevelRecord r;
        // Other output is ignored, and so are lines that were already in the pipe when the player
        // was told to stop; they would otherwise add levels beyond the end of the run.
        if (run.stopped || !LevelRecord::FromJson(line, r)) continue;
        run.raw << line << "\n";
        run.records.push_back(r);
        run.failsInRow = r.win ? 0 : run.failsInRow + 1;
        // Only a win on the last level completes a run; a loss there counts towards the attempts
        // like a loss anywhere else.
        const bool last = r.win && r.level >= o.levels;
        if (!last && run.failsInRow < o.maxAttempts) continue;
        if (!last)
            run.why = "failed level " + std::to_string(r.level) + " " + std::to_string(o.maxAttempts) +
                      " times in a row";
        run.stopped = true;
        // Only asks the process to end. RunBalance collects it when the pipe closes, and stopped
        // tells it not to treat the signal as a failed player.
        kill(run.pid, SIGTERM);
    }
}

}  // namespace

// Returns 0 when the report is written, and 1 for bad options, an output that cannot be written or
// a player that failed to start or stopped by itself too soon. In that last case the report is
// still made from what was recorded.
int RunBalance(const BalanceOptions& options, std::ostream& progress) {
    BalanceOptions o = options;
    if (o.levels < 1 || o.seeds < 1 || o.maxAttempts < 1) {
        progress << "blendora balance: --levels, --seeds and --max-attempts must be at least 1\n";
        return 1;
    }
    // hardware_concurrency may return 0 when the number is unknown, hence the minimum of one.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int jobs = o.jobs > 0 ? o.jobs : std::min(cores, 8);
    std::string program = o.program;
    // On Linux this link names the running executable, so by default the players are copies of
    // this very program.
    if (program.empty()) program = fs::read_symlink("/proc/self/exe").string();

    const fs::path out = o.out, runsDir = out / "runs";
    std::error_code ec;
    fs::create_directories(runsDir, ec);
    if (ec) {
        progress << "blendora balance: cannot create " << runsDir.string() << ": " << ec.message() << "\n";
        return 1;
    }
    // mkdtemp replaces the X characters in place, so the string has to be writable and holds the
    // real folder name only after the call.
    std::string tmpl = (fs::temp_directory_path() / "blendora-balance-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        progress << "blendora balance: cannot make a temporary folder\n";
        return 1;
    }
    const fs::path scratch = tmpl;

    const auto started = std::chrono::steady_clock::now();
    // Sized once and never grown, because owners below keeps pointers to its elements.
    std::vector<SeedRun> runs(static_cast<size_t>(o.seeds));
    size_t next = 0;
    int running = 0, done = 0, levelsPlayed = 0, code = 0, shownDone = -1, shownLevels = -1;
    // The carriage return redraws the same terminal line. Nothing is printed while both counters
    // are unchanged, even though poll wakes up every second.
    auto report = [&] {
        if (done == shownDone && levelsPlayed == shownLevels) return;
        shownDone = done;
        shownLevels = levelsPlayed;
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        char line[160];
        std::snprintf(line, sizeof line, "\rbalance: %d/%d seeds done, %d levels played, %.1f s", done,
                      o.seeds, levelsPlayed, secs);
        progress << line << std::flush;
    };
    while (done < o.seeds) {
        // Fills the free places, so a new seed starts as soon as another has ended. A player that
        // cannot start counts as done without taking a place, otherwise the outer loop would wait
        // for it.
        while (running < jobs && next < runs.size()) {
            SeedRun& run = runs[next];
            run.seed = static_cast<int>(next) + 1;
            run.dataDir = scratch / ("seed-" + std::to_string(run.seed));
            run.raw.open(runsDir / ("seed-" + std::to_string(run.seed) + ".jsonl"), std::ios::trunc);
            ++next;
            if (!Spawn(run, o, program, runsDir)) {
                run.exited = true;
                run.why = "could not start " + program;
                ++done;
                code = 1;
                continue;
            }
            ++running;
        }
        // Rebuilt on each pass because pipes open and close; fds[i] and owners[i] must belong to
        // the same run.
        std::vector<pollfd> fds;
        std::vector<SeedRun*> owners;
        for (auto& run : runs)
            if (run.fd >= 0) {
                fds.push_back({run.fd, POLLIN, 0});
                owners.push_back(&run);
            }
        if (fds.empty()) break;
        // An interrupted wait is not an error: revents was set to 0 above, so the loop below finds
        // nothing to do and the next pass polls again.
        if (poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
        for (size_t i = 0; i < fds.size(); ++i) {
            // A hang-up has to be read as well: the pipe may still hold data, and only a read that
            // returns nothing marks the end.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            SeedRun& run = *owners[i];
            char buffer[4096];
            const ssize_t n = read(run.fd, buffer, sizeof buffer);
            if (n > 0) {
                run.pending.append(buffer, static_cast<size_t>(n));
                const size_t before = run.records.size();
                TakeLines(run, o);
                // TakeLines may accept none, one or several records from a single read, so the
                // difference in size is what counts.
                levelsPlayed += static_cast<int>(run.records.size() - before);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // The run's output has ended: collect the process.
            close(run.fd);
            run.fd = -1;
            waitpid(run.pid, &run.status, 0);
            run.exited = true;
            --running;
            ++done;
            const bool finished =
                !run.records.empty() && run.records.back().win && run.records.back().level >= o.levels;
            // A player that ended by itself is fine if its last record won the final level. A
            // stopped one keeps the reason TakeLines gave it, if there was one, and does not
            // change the exit code: losing too often is a result, not an error.
            if (!run.stopped && !finished) {
                run.why = WIFEXITED(run.status)
                              ? "its player stopped with exit code " + std::to_string(WEXITSTATUS(run.status))
                              : "its player was ended by a signal";
                code = 1;
            }
        }
        report();
    }
    progress << "\n";
    // The data folders serve only the players; the raw lines and logs live in the output folder
    // and stay.
    fs::remove_all(scratch, ec);

    std::map<int, std::vector<LevelRecord>> records;
    for (auto& run : runs) {
        records[run.seed] = run.records;
        if (!run.why.empty())
            progress << "balance: seed " << run.seed << " ended early: " << run.why << " (runs/seed-"
                     << run.seed << ".log)\n";
    }
    // The coins of the first level are measured against the balance of fresh user data, so this
    // must match what a player starts with in its new data folder.
    const auto rows = Summarise(records, o.levels, Data::UserData::CreateFresh().Coins);
    {
        std::ofstream csv(out / "balance.csv", std::ios::trunc);
        csv << ToCsv(rows);
        if (!csv) {
            progress << "blendora balance: cannot write " << (out / "balance.csv").string() << "\n";
            return 1;
        }
    }
    if (!WriteChart(rows, (out / "balance.png").string())) {
        progress << "blendora balance: cannot write " << (out / "balance.png").string() << "\n";
        return 1;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[200];
    std::snprintf(line, sizeof line, "balance: %d levels x %d seeds in %.1f s: %s and %s\n", o.levels,
                  o.seeds, secs, (out / "balance.csv").string().c_str(),
                  (out / "balance.png").string().c_str());
    progress << line;
    return code;
}

}  // namespace App
