// blendora-balance: the designer's balancing report (README, "Autoplay and the balancing report").
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "Balance.h"
#include "app/CountOption.h"
#include "app/PlayerModel.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    CLI::App cli{
        "Balancing report: player models play levels 1..N with K seeds each in parallel headless runs"};
    Balance::Options o;
    std::error_code ec;
    // The link names the running program's real path, so the game is found beside the tool from
    // any working directory; argv[0] stands in when the link can't be read. This is set before
    // parsing so that --game can replace it.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    o.game = ((ec ? fs::path(argv[0]) : self).parent_path() / "blendora").string();
    cli.add_option("--levels", o.levels, "Levels 1..N (default 30)")->check(App::AtLeastOne());
    cli.add_option("--seeds", o.seeds, "Seeds 1..K, one run each per model (default 5)")
        ->check(App::AtLeastOne());
    cli.add_option("--jobs", o.jobs, "Runs at a time (default: the cores, at most 8)")
        ->check(App::AtLeastOne());
    cli.add_option("--max-attempts", o.maxAttempts, "A run stops at a level it fails this often in a row")
        ->check(App::AtLeastOne());
    // The delimiter splits the list first, so each name is checked against the known models on its
    // own.
    cli.add_option("--players", o.players,
                   "Player models, comma-separated (default attentive,careless,by-eye,short-presses)")
        ->delimiter(',')
        ->check(CLI::IsMember(App::PlayerModel::Names()));
    cli.add_option("--out", o.out, "Folder of balance.csv, balance.png and runs/ (default ./balance)");
    cli.add_option("--assets", o.assets,
                   "The asset folder the game is played with (default: the game's own)");
    cli.add_option("--game", o.game, "The blendora program (default: the one beside this tool)");
    cli.add_flag("--check", o.check, "Exit 5 when the tables miss the target difficulty curve");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help as a ParseError with exit code 0; cli.exit then prints the help and
        // returns 0. Real errors get one line and code 4, apart from the 5 of a missed curve.
        if (e.get_exit_code() == 0) return cli.exit(e);
        std::cerr << "blendora-balance: " << e.what() << " (--help lists the options)\n";
        return 4;
    }
    return Balance::Run(o, std::cerr);
}
