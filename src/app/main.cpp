#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/AutoPlayer.h"
#include "app/Balance.h"
#include "app/Game.h"
#include "data/AdNetworkSettings.h"
#include "data/UserData.h"
#include "platform/backend/Backend.h"
#include "platform/backend/Loop.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"
#include "platform/media/AudioPlayer.h"
#include "platform/sdk/HapticDevice.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/storage/PreferenceStore.h"

#ifndef BLENDORA_DEFAULT_ASSETS
#define BLENDORA_DEFAULT_ASSETS "assets"
#endif

namespace {

// Exit codes (the README lists them).
constexpr int EXIT_REFUSED = 4;  // an option, path or request was refused; one line says why

int Refuse(const std::string& why) {
    std::cerr << "blendora: " << why << "\n";
    return EXIT_REFUSED;
}

bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number of type T from `text`: digits only, within T's range.
template <class T>
std::optional<T> ParseCount(const std::string& text) {
    if (!AllDigits(text)) return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::unique_ptr<Storage::PreferenceStore> OpenStore(const std::string& dataDir) {
    if (!Storage::DataFolder::Ensure(dataDir)) return nullptr;
    return Storage::PreferenceStore::Open(dataDir);
}

// --list-saves: one line per kept copy of the saved state.
int ListSaves(const std::string& dataDir) {
    auto store = OpenStore(dataDir);
    if (!store) {
        std::cerr << "blendora: cannot open the preference store in " << dataDir << "\n";
        return 1;
    }
    const auto keys = Data::UserData::KeptCopies(*store);
    if (keys.empty()) std::cout << "no kept copies of the saved state in " << store->FilePath() << "\n";
    for (const auto& key : keys) {
        const auto read = store->ReadString(key);
        std::string error;
        const auto record = Data::UserData::FromText(read.value, &error);
        std::cout << key << "  " << read.value.size() << " bytes  ";
        if (record)
            std::cout << "level " << record->Level << ", " << record->Coins << " coins, " << record->Hints
                      << " hints\n";
        else
            std::cout << "cannot be restored: " << error << "\n";
    }
    return 0;
}

int RestoreSave(const std::string& dataDir, const std::string& key) {
    auto store = OpenStore(dataDir);
    if (!store) {
        std::cerr << "blendora: cannot open the preference store in " << dataDir << "\n";
        return 1;
    }
    std::string message;
    if (!Data::UserData::Restore(*store, key, message)) return Refuse("--restore-save: " + message);
    std::cout << message << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Blendora: match the goal smoothie by squeezing juice into the glass."};
    bool headless = false;
    std::string dataDir = Storage::DataFolder::DefaultPath();
    std::string assetsDir = BLENDORA_DEFAULT_ASSETS;
    std::string seedText;
    std::string framesText;
    std::string screenshot;
    std::string restoreKey;
    bool listSaves = false;
    cli.add_flag("--headless", headless, "Run without a window on a virtual clock");
    cli.add_option("--data-dir", dataDir, "Folder of the saved state (prefs.db)");
    cli.add_option("--assets", assetsDir, "Folder of the baked game assets");
    auto* seedOpt =
        cli.add_option("--seed", seedText, "Seed of the random source (0 to 2^64-1), so a run repeats");
    std::string autoplayText;
    auto* autoplayOpt = cli.add_option("--autoplay", autoplayText,
                                       "Let the built-in player play LEVELS levels (LEVELS >= 1)");
    auto* framesOpt = cli.add_option("--frames", framesText, "Run N frames (N >= 1), then exit");
    cli.add_option("--screenshot", screenshot, "Write the last frame as a PNG file");
    cli.add_flag("--list-saves", listSaves, "List the kept copies of the saved state, then exit");
    auto* restoreOpt = cli.add_option("--restore-save", restoreKey,
                                      "Put the kept copy KEY back as the saved state, then exit");
    App::BalanceOptions balance;
    auto* balanceCmd = cli.add_subcommand(
        "balance",
        "Balancing report: the autoplay player plays levels 1..N with K seeds in parallel headless runs");
    balanceCmd->add_option("--levels", balance.levels, "Levels 1..N (default 30)")
        ->check(CLI::PositiveNumber);
    balanceCmd->add_option("--seeds", balance.seeds, "Seeds 1..K, one run each (default 5)")
        ->check(CLI::PositiveNumber);
    balanceCmd->add_option("--jobs", balance.jobs, "Runs at a time (default: the cores, at most 8)")
        ->check(CLI::PositiveNumber);
    balanceCmd
        ->add_option("--max-attempts", balance.maxAttempts,
                     "A seed stops at a level it fails this often in a row")
        ->check(CLI::PositiveNumber);
    balanceCmd->add_option("--out", balance.out,
                           "Folder of balance.csv, balance.png and runs/ (default ./balance)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return cli.exit(e);  // --help
        return Refuse(std::string(e.what()) + " (--help lists the options)");
    }

    if (*balanceCmd) {
        if (cli.get_option("--assets")->count() > 0) balance.assets = assetsDir;
        return App::RunBalance(balance, std::cerr);
    }

    int autoplay = 0;
    if (autoplayOpt->count() > 0) {
        const auto parsed = ParseCount<int>(autoplayText);
        if (!parsed || *parsed < 1)
            return Refuse("--autoplay: \"" + Engine::TextPrefix(autoplayText) +
                          "\" is not a number of levels from 1 to " +
                          std::to_string(std::numeric_limits<int>::max()));
        autoplay = *parsed;
    }
    std::uint64_t seed = 0;
    if (seedOpt->count() > 0) {
        const auto parsed = ParseCount<std::uint64_t>(seedText);
        if (!parsed)
            return Refuse("--seed: \"" + Engine::TextPrefix(seedText) +
                          "\" is not a whole number from 0 to 18446744073709551615");
        seed = *parsed;
    }
    int frames = 0;
    if (framesOpt->count() > 0) {
        const auto parsed = ParseCount<int>(framesText);
        if (!parsed || *parsed < 1)
            return Refuse("--frames: \"" + Engine::TextPrefix(framesText) +
                          "\" is not a count of frames from 1 to " +
                          std::to_string(std::numeric_limits<int>::max()));
        frames = *parsed;
    }
    if (!screenshot.empty()) {
        namespace fs = std::filesystem;
        const fs::path folder = fs::path(screenshot).parent_path();
        std::error_code ec;
        if (!folder.empty() && !fs::is_directory(folder, ec))
            return Refuse("--screenshot: the folder " + folder.string() + " does not exist");
        if (fs::is_directory(screenshot, ec)) return Refuse("--screenshot: " + screenshot + " is a folder");
    }
    if (listSaves) return ListSaves(dataDir);
    if (restoreOpt->count() > 0) return RestoreSave(dataDir, restoreKey);

    // The game, its devices and the backend, in the order they end: the scenes end before the
    // devices they use. The frame loop keeps them until it ends.
    struct Session {
        std::unique_ptr<Engine::Backend> backend;
        std::unique_ptr<Sdk::HapticDevice> haptics;
        std::unique_ptr<Media::AudioPlayer> audio;
        std::unique_ptr<App::Game> game;
    };
    auto session = std::make_shared<Session>();
    if (headless)
        session->backend = std::make_unique<Engine::HeadlessBackend>();
    else
        session->backend = std::make_unique<Engine::SdlBackend>();
    Engine::Backend& backend = *session->backend;
    std::string error;
    if (!backend.Init(error)) {
        std::cerr << "blendora: " << error << "\n";
        return 1;
    }

    App::GameOptions options;
    options.assetsDir = assetsDir;
    options.dataDir = dataDir;
    options.seed = seed;
    options.seeded = seedOpt->count() > 0;
    options.window = !headless;
    session->game = App::Game::Create(options, error);
    if (!session->game) {
        std::cerr << "blendora: " << error << "\n";
        return 1;
    }
    App::Game& game = *session->game;
    session->haptics = backend.MakeHapticDevice();
    game.Runtime().SetService<Sdk::HapticDevice>(session->haptics.get());
    session->audio = backend.MakeAudioPlayer(game.Assets(), game.Runtime().Time());
    game.Runtime().SetService<Media::AudioPlayer>(session->audio.get());
    // The ad network's placeholders live in the persistent scene; its fill rolls repeat with --seed.
    try {
        Sdk::LocalAdNetwork::Install(game.Runtime(), Data::AdNetworkSettings::Load(game.Assets()),
                                     options.seeded ? seed : std::random_device{}());
    } catch (const std::exception& e) {
        std::cerr << "blendora: " << e.what() << "\n";
        return 2;
    }

    if (!game.Open(App::Game::SPLASH_SCENE)) return 2;
    int code = 0;
    if (autoplay > 0) {
        code = App::RunAutoplay(backend, game, autoplay, std::cout, std::cerr);
        if (!screenshot.empty() && !backend.Screenshot(game.Runtime(), screenshot) && code == 0) code = 1;
    } else {
        code = Engine::RunFrames(backend, game.Runtime(), frames, screenshot, session);
    }
    return code;
}
