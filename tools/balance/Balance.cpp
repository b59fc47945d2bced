/*
 * Plays levels with simulated players in separate processes and turns the results into a CSV
 * table, a chart and a verdict on the target curve. One SeedRun and one pool program are made per
 * model and seed, in the same order, so the index the pool passes to a handler finds its run. The
 * handlers gather records and decide when a run is over; once the pool returns, the records are
 * grouped by model, summarised, written out and checked. A run that breaks off doesn't stop the
 * report, but it does make the exit code 1.
 */
#include "Balance.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "Chart.h"
#include "ProcessPool.h"
#include "Report.h"
#include "TargetCurve.h"
#include "data/UserData.h"

namespace Balance {

namespace fs = std::filesystem;

namespace {

// One (model, seed) run as its lines come in.
struct SeedRun {
    std::string model;
    int seed = 0;
    // Grows in the order the lines arrive; the coin changes worked out in Summarise depend on that
    // order.
    std::vector<App::LevelRecord> records;
    // Receives just the lines that parse as level records, unchanged; other output of the program
    // is dropped.
    std::unique_ptr<std::ofstream> raw;
    // Losses since the last win, whatever level they were on.
    int failsInRow = 0;
    bool finished = false;  // it has won the last level, or failed one too often in a row
    std::string why;        // why it ended early, if it did
};

// "careless" with seed 3 gives "careless-seed-3". The raw file, the error log and the scratch data
// folder share this name, which keeps runs apart on disk.
std::string RunName(const SeedRun& r) {
    return r.model + "-seed-" + std::to_string(r.seed);
}

}  // namespace

int Run(const Options& o, std::ostream& progress) {
    if (o.levels < 1 || o.seeds < 1 || o.maxAttempts < 1 || o.players.empty()) {
        progress << "blendora-balance: --levels, --seeds and --max-attempts must be at least 1, and one "
                    "--players model named\n";
        return 1;
    }
    // hardware_concurrency() may return 0 when the count is unknown, so at least one core is
    // assumed.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // The cap of 8 applies to the automatic choice alone: 16 cores give 8 jobs and 4 cores give 4,
    // while an explicit 12 stays 12.
    const int jobs = o.jobs > 0 ? o.jobs : std::min(cores, 8);
    const fs::path out = o.out, runsDir = out / "runs";
    std::error_code ec;
    fs::create_directories(runsDir, ec);
    if (ec) {
        progress << "blendora-balance: cannot create " << runsDir.string() << ": " << ec.message() << "\n";
        return 1;
    }
    // mkdtemp replaces the six X characters in place, so the template must be a writable string
    // and the folder's name can be read from it only after the call.
    std::string tmpl = (fs::temp_directory_path() / "blendora-balance-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        progress << "blendora-balance: cannot make a temporary folder\n";
        return 1;
    }
    const fs::path scratch = tmpl;

    // Filled in step: programs[i] must belong to runs[i], because the handlers know a run only by
    // its index.
    std::vector<SeedRun> runs;
    std::vector<ProcessPool::Program> programs;
    for (const auto& model : o.players)
        for (int seed = 1; seed <= o.seeds; ++seed) {
            SeedRun run;
            run.model = model;
            run.seed = seed;
            run.raw = std::make_unique<std::ofstream>(runsDir / (RunName(run) + ".jsonl"), std::ios::trunc);
            ProcessPool::Program p;
            // The figure after --autoplay is levels times attempts, 30 x 10 = 300 with the
            // defaults: enough to win each level on its last permitted try. The cast to long comes
            // before the multiplication.
            p.argv = {o.game,       "--headless",
                      "--autoplay", std::to_string(static_cast<long>(o.levels) * o.maxAttempts),
                      "--seed",     std::to_string(seed),
                      "--player",   model,
                      "--data-dir", (scratch / RunName(run)).string()};
            if (!o.assets.empty()) {
                p.argv.push_back("--assets");
                p.argv.push_back(o.assets);
            }
            // RunName reads run, so this path has to be built before run is moved into the list
            // below.
            p.errorFile = (runsDir / (RunName(run) + ".log")).string();
            programs.push_back(std::move(p));
            runs.push_back(std::move(run));
        }

    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    int done = 0, played = 0, code = 0;
    ProcessPool::Handlers handlers;
    handlers.line = [&](size_t i, const std::string& line) {
        SeedRun& run = runs[i];
        App::LevelRecord r;
        // A line that isn't a level record is no error: it is skipped and the program plays on.
        if (!App::LevelRecord::FromJson(line, r)) return true;
        *run.raw << line << "\n";
        run.records.push_back(r);
        ++played;
        // With a limit of 3, loss, loss, win, loss leaves 1 here and the run goes on; two more
        // losses would end it.
        run.failsInRow = r.win ? 0 : run.failsInRow + 1;
        if (r.win && r.level >= o.levels) {
            run.finished = true;
        } else if (run.failsInRow >= o.maxAttempts) {
            run.finished = true;
            run.why = "failed level " + std::to_string(r.level) + " " + std::to_string(o.maxAttempts) +
                      " times in a row";
        }
        // False makes the pool end the program and withhold its later lines, so no record is added
        // after the deciding one.
        return !run.finished;
    };
    handlers.exit = [&](size_t i, int exitCode, bool ended) {
        SeedRun& run = runs[i];
        ++done;
        run.raw->flush();
        // A program ended by the pool usually reports a signal, which is expected here and must
        // not count as a broken run.
        if (ended || run.finished) return;
        run.why = exitCode == -2   ? "could not start " + o.game
                  : exitCode == -1 ? "its player was ended by a signal"
                                   : "its player stopped with exit code " + std::to_string(exitCode);
        // Remembered rather than returned, so the other runs finish and the report is still
        // written from what was played.
        code = 1;
    };
    // Starting at -1 differs from the real counts of 0, so the first tick prints even before a
    // level is played.
    int shownDone = -1, shownPlayed = -1;
    handlers.tick = [&] {
        if (done == shownDone && played == shownPlayed) return;
        shownDone = done;
        shownPlayed = played;
        char line[160];
        // The leading \r redraws the same terminal line; the newline comes once, after the pool
        // has returned.
        std::snprintf(line, sizeof line, "\rbalance: %d/%zu runs done, %d levels played, %.1f s", done,
                      runs.size(), played, elapsed());
        progress << line << std::flush;
    };
    // Blocks while the programs run and calls the handlers on this thread, so the locals they
    // capture by reference need no locking.
    ProcessPool(jobs).Run(programs, handlers);
    progress << "\n";
    // The error code overload keeps a failed clean-up from throwing; its result is ignored because
    // the report doesn't depend on it.
    fs::remove_all(scratch, ec);

    std::vector<std::vector<Row>> byModel;
    for (const auto& model : o.players) {
        std::map<int, std::vector<App::LevelRecord>> records;
        for (const auto& run : runs) {
            if (run.model != model) continue;
            // A run without a single record still gets its entry, with an empty list.
            records[run.seed] = run.records;
            if (!run.why.empty())
                progress << "balance: " << RunName(run) << " ended early: " << run.why << " (runs/"
                         << RunName(run) << ".log)\n";
        }
        // The coins of a fresh saved state are the baseline for the change in a run's first
        // record.
        byModel.push_back(Summarise(model, records, o.levels, Data::UserData::CreateFresh().Coins));
    }
    {
        std::ofstream csv(out / "balance.csv", std::ios::trunc);
        csv << CSV_HEADER << "\n";
        for (const auto& rows : byModel) {
            const std::string text = ToCsv(rows);
            // ToCsv starts each table with the header, so everything up to the first newline is
            // cut and the file keeps the one header written above.
            csv << text.substr(text.find('\n') + 1);
        }
        if (!csv) {
            progress << "blendora-balance: cannot write " << (out / "balance.csv").string() << "\n";
            return 1;
        }
    }
    std::string error;
    if (!WriteChart(byModel, o.seeds, out.string(), error)) {
        progress << "blendora-balance: " << error << "\n";
        return 1;
    }
    // The curve, pooled: one line per group.
    bool met = true;
    // The checks work in fractions and are printed as percentages: 0.825 shows as 82.5%.
    for (const auto& f : Curve::Check(byModel)) {
        char line[256];
        std::snprintf(line, sizeof line, "curve: %-52s %5.1f%% (95%%: %5.1f-%5.1f) target %5.1f-%5.1f %s\n",
                      f.what.c_str(), f.measured * 100, f.low * 100, f.high * 100, f.targetLow * 100,
                      f.targetHigh * 100, f.met ? "ok" : "MISSED");
        progress << line;
        met = met && f.met;
    }
    char line[256];
    std::snprintf(line, sizeof line,
                  "balance: %d levels x %zu models x %d seeds in %.1f s (%d jobs): %s and %s\n", o.levels,
                  o.players.size(), o.seeds, elapsed(), jobs, (out / "balance.csv").string().c_str(),
                  (out / "balance.png").string().c_str());
    progress << line;
    // A broken run outranks a missed curve: code 1 is returned even if both happened. Without
    // `check` a miss is printed but leaves the exit code alone.
    if (code == 0 && o.check && !met) return EXIT_CURVE_MISSED;
    return code;
}

}  // namespace Balance
