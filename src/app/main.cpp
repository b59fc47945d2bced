/*
 * Reads the command line, checks it and runs one of several jobs: forwarding to the balance tool,
 * listing or restoring saved states, checking or playing replays, or running the game itself.
 * Option values are checked before any job starts, and a refused one ends with one line and its
 * own exit code. A game run opens the backend first, then the game, recorder, devices and first
 * scene, and hands over to the autoplay or frame loop. A shared session owns these parts and fixes
 * the order in which they end.
 */
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/CountOption.h"
#include "app/Game.h"
#include "app/PlayerModel.h"
#include "app/Replays.h"
#include "data/UserData.h"
#include "platform/backend/Backend.h"
#include "platform/backend/Loop.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"
#include "platform/engine/Outside.h"
#include "platform/media/AudioPlayer.h"
#include "platform/replay/CrashReport.h"
#include "platform/replay/Recorder.h"
#include "platform/sdk/HapticDevice.h"
#include "platform/storage/PreferenceStore.h"

#ifndef BLENDORA_DEFAULT_ASSETS
// Used when the build defines no asset folder; being relative, it is looked up from the current
// directory.
#define BLENDORA_DEFAULT_ASSETS "assets"
#endif

namespace {

// Exit codes (the README lists them).
constexpr int EXIT_REFUSED = 4;  // an option, path or request was refused; one line says why

// Returns the exit code as well as printing, so a caller can refuse and leave in one statement.
int Refuse(const std::string& why) {
    std::cerr << "blendora: " << why << "\n";
    return EXIT_REFUSED;
}

// Whether `dataDir` holds a store; asking creates neither the folder nor an empty store.
bool HasStore(const std::string& dataDir) {
    // With an error_code, a folder that is missing or unreadable gives false instead of an
    // exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(
        std::filesystem::path(dataDir) / Storage::PreferenceStore::FILE_NAME, ec);
}

// --list-saves: one line per kept copy of the saved state.
int ListSaves(const std::string& dataDir) {
    // Having nothing saved is a normal answer here and exits with 0, while RestoreSave refuses in
    // the same situation because the key it was given cannot exist.
    if (!HasStore(dataDir)) {
        std::cout << "no saved state in " << Engine::TextPrefix(dataDir, 160) << "\n";
        return 0;
    }
    auto store = Storage::PreferenceStore::Open(dataDir);
    if (!store) {
        std::cerr << "blendora: cannot open the preference store in " << dataDir << "\n";
        return 1;
    }
    const auto keys = Data::UserData::KeptCopies(*store);
    if (keys.empty()) std::cout << "no kept copies of the saved state in " << store->FilePath() << "\n";
    for (const auto& key : keys) {
        const auto read = store->ReadString(key);
        std::string error;
        // A copy that does not parse is still listed, with the reason, and the loop goes on to the
        // next.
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
    if (!HasStore(dataDir))
        return Refuse("--restore-save: no kept copy named " + Engine::TextPrefix(key, 60) +
                      ": no saved state in " + Engine::TextPrefix(dataDir, 160));
    auto store = Storage::PreferenceStore::Open(dataDir);
    if (!store) {
        std::cerr << "blendora: cannot open the preference store in " << dataDir << "\n";
        return 1;
    }
    std::string message;
    // An unknown or unusable key is a refusal (4), while a store that cannot be opened is a
    // failure (1). On success `message` holds the confirmation to print.
    if (!Data::UserData::Restore(*store, key, message)) return Refuse("--restore-save: " + message);
    std::cout << message << "\n";
    return 0;
}

// --replay FILE [--replay-speed X] [--screenshot-at STEP F.png] [--rerecord NEW]
int PlayReplay(const std::string& file, bool headless, const std::string& dataDir,
               const std::string& assetsDir, const std::string& speedText,
               const std::vector<std::string>& screenshotAt, const std::string& rerecord) {
    App::ReplayOptions options;
    options.rerecord = rerecord;
    options.file = file;
    options.window = !headless;
    options.dataDir = dataDir;
    options.assetsDir = assetsDir;
    if (!speedText.empty()) {
        // strtod rather than a floating-point from_chars, which not every standard library has.
        char* end = nullptr;
        const double speed = std::strtod(speedText.c_str(), &end);
        // strtod also accepts signs, exponents, hex, "inf" and "nan", so the text is limited to
        // digits and dots first. The end pointer then catches what is left: for "1.2.3" strtod
        // stops after "1.2", and for "." it reads nothing.
        const bool plain =
            !speedText.empty() && speedText.find_first_not_of("0123456789.") == std::string::npos;
        if (!plain || end != speedText.c_str() + speedText.size() || !(speed > 0.0) || speed > 1000.0)
            return Refuse("--replay-speed: \"" + Engine::TextPrefix(speedText) +
                          "\" is not a speed above 0 and up to 1000");
        options.speed = speed;
    }
    // The option takes exactly two values, so the vector has either both or none.
    if (screenshotAt.size() == 2) {
        const auto step = App::ParseCount<std::int64_t>(screenshotAt[0]);
        if (!step || *step < 1)
            return Refuse("--screenshot-at: \"" + Engine::TextPrefix(screenshotAt[0]) +
                          "\" is not a step from 1");
        namespace fs = std::filesystem;
        // A bare file name such as "shot.png" has an empty parent path and means the current
        // directory, so there is no folder to check.
        const fs::path folder = fs::path(screenshotAt[1]).parent_path();
        std::error_code ec;
        if (!folder.empty() && !fs::is_directory(folder, ec))
            return Refuse("--screenshot-at: the folder " + folder.string() + " does not exist");
        options.screenshotStep = *step;
        options.screenshotPath = screenshotAt[1];
    }
    return App::RunReplay(options, std::cout, std::cerr);
}

// `blendora balance ...` is the balancing tool, a program of its own beside this one.
int ForwardToBalance(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // The tool is expected in the same folder as this program. If the link cannot be read, the
    // path the program was started with stands in for it.
    const std::string tool = (ec ? fs::path(argv[0]) : self).parent_path() / "blendora-balance";
    const std::string game = ec ? std::string(argv[0]) : self.string();
    std::vector<std::string> args = {tool, "--game", game};
    // Starts at 2 to skip the program name and the word "balance"; everything after them goes to
    // the tool unchanged.
    for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
    std::vector<char*> raw;
    for (auto& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    // execv replaces this process and returns only on failure, so the lines after it are the error
    // path. The list must end in a null pointer.
    execv(tool.c_str(), raw.data());
    std::cerr << "blendora: balance: cannot run " << tool << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Tested before the parser is set up, because the tool's own options are unknown to it and
    // would be refused.
    if (argc >= 2 && std::string(argv[1]) == "balance") return ForwardToBalance(argc, argv);
    CLI::App cli{"Blendora: match the goal smoothie by squeezing juice into the glass."};
    bool headless = false;
    std::string dataDir = Storage::DataFolder::DefaultPath();
    std::string assetsDir = BLENDORA_DEFAULT_ASSETS;
    // The numeric options are taken as text and converted further down, so that each refusal can
    // quote the input and name the allowed range.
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
    std::string recordFile;
    std::string replayFile;
    std::string replaySpeedText;
    std::vector<std::string> screenshotAt;
    std::string verifyDir;
    std::string rerecordFile;
    cli.add_option("--record", recordFile, "Record the run as a replay into FILE");
    cli.add_option("--replay", replayFile,
                   "Play the replay FILE (headless as fast as it goes, or in the window)");
    auto* speedOpt = cli.add_option("--replay-speed", replaySpeedText,
                                    "Window replay: steps at this many times real speed");
    auto* screenshotAtOpt =
        cli.add_option("--screenshot-at", screenshotAt, "Replay: write the frame after STEP as F.png")
            ->expected(2);
    cli.add_option("--verify-replays", verifyDir, "Play every replay in DIR and compare their end states");
    cli.add_option("--rerecord", rerecordFile,
                   "Replay: play the replay's input with today's game and assets and record it into FILE");
    std::string playerName = "exact";
    cli.add_option(
        "--player", playerName,
        "How the autoplay player pours: exact (default), attentive, careless, by-eye, short-presses");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The parser reports --help by throwing too, with exit code 0; cli.exit prints the help
        // and returns that code.
        if (e.get_exit_code() == 0) return cli.exit(e);  // --help
        return Refuse(std::string(e.what()) + " (--help lists the options)");
    }

    // Checked even when --autoplay is absent, so a misspelled model name is refused in any run
    // that gets this far.
    const auto player = App::PlayerModel::Named(playerName);
    if (!player) return Refuse("--player: \"" + Engine::TextPrefix(playerName) + "\" is not a player model");

    int autoplay = 0;
    // count() tells an option that was left out from one given with bad text. Left out, autoplay
    // stays 0 and the frame loop runs instead.
    if (autoplayOpt->count() > 0) {
        const auto parsed = App::ParseCount<int>(autoplayText);
        if (!parsed || *parsed < 1)
            return Refuse("--autoplay: \"" + Engine::TextPrefix(autoplayText) +
                          "\" is not a number of levels from 1 to " +
                          std::to_string(std::numeric_limits<int>::max()));
        autoplay = *parsed;
    }
    std::uint64_t seed = 0;
    if (seedOpt->count() > 0) {
        const auto parsed = App::ParseCount<std::uint64_t>(seedText);
        if (!parsed)
            return Refuse("--seed: \"" + Engine::TextPrefix(seedText) +
                          "\" is not a whole number from 0 to 18446744073709551615");
        seed = *parsed;
    }
    int frames = 0;
    if (framesOpt->count() > 0) {
        const auto parsed = App::ParseCount<int>(framesText);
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
        // Checked before the run, so a mistyped folder is refused now rather than after all the
        // frames have been played.
        if (!folder.empty() && !fs::is_directory(folder, ec))
            return Refuse("--screenshot: the folder " + folder.string() + " does not exist");
        if (fs::is_directory(screenshot, ec)) return Refuse("--screenshot: " + screenshot + " is a folder");
    }
    // The order decides which job wins when several are given: listing, restoring, verifying, then
    // replaying. Each returns without creating a game session here.
    if (listSaves) return ListSaves(dataDir);
    if (restoreOpt->count() > 0) return RestoreSave(dataDir, restoreKey);
    if (!verifyDir.empty()) return App::VerifyReplays(verifyDir, assetsDir, std::cout, std::cerr);
    // The data folder is passed on only when it was named. The default one may hold the player's
    // own saved state, which a replay refuses to play into; an empty string asks for a temporary
    // folder.
    if (!replayFile.empty())
        return PlayReplay(
            replayFile, headless, cli.get_option("--data-dir")->count() > 0 ? dataDir : std::string(),
            assetsDir, speedOpt->count() > 0 ? replaySpeedText : std::string(), screenshotAt, rerecordFile);
    // Reached only without --replay, so options that would have no effect are refused instead of
    // being silently ignored.
    if (speedOpt->count() > 0 || screenshotAtOpt->count() > 0 || !rerecordFile.empty())
        return Refuse(std::string(speedOpt->count() > 0          ? "--replay-speed"
                                  : screenshotAtOpt->count() > 0 ? "--screenshot-at"
                                                                 : "--rerecord") +
                      " goes with --replay");
    if (!recordFile.empty()) {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(recordFile).parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            return Refuse("--record: the folder " + folder.string() + " does not exist");
    }

    // The game, its devices and the backend, in the order they end: the scenes end before the
    // devices they use. The frame loop keeps them until it ends.
    struct Session {
        // Members are destroyed in reverse order, so the backend, declared first, goes last, after
        // the devices it made.
        std::unique_ptr<Engine::Backend> backend;
        App::GameDevices devices;
        std::unique_ptr<App::Game> game;
        std::unique_ptr<Replay::Recorder> recorder;
        ~Session() {
            // The recording is finished while the game still exists. The crash reporter then lets
            // go of its pointer before the recorder is freed, and the recorder goes before the
            // runtime it is attached to.
            if (recorder) recorder->Finish();
            Replay::CrashReporter::SetReplay(nullptr);
            recorder.reset();
            game.reset();
        }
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
    if (const std::string notice = Replay::CrashReporter::TakeNotice(dataDir); !notice.empty())
        std::cerr << "blendora: " << notice << "\n";

    // Every run knows its seeds, so that it can be recorded and replayed.
    const bool seeded = seedOpt->count() > 0;
    // Without --seed a fresh value is drawn and treated as a given one from here on, which is why
    // options.seeded is true in both cases.
    if (!seeded) seed = Engine::FreshEntropy();
    // An explicit seed also drives the ad network, so one --seed repeats both; otherwise the two
    // are drawn separately.
    const std::uint64_t adSeed = seeded ? seed : Engine::FreshEntropy();
    App::GameOptions options;
    options.assetsDir = assetsDir;
    options.dataDir = dataDir;
    options.seed = seed;
    options.seeded = true;
    options.window = !headless;
    Replay::Header header;
    // Has to come before Game::Create, which opens these files and may change them; the recording
    // needs them as they were at the start.
    App::AddStartFiles(header, dataDir);
    session->game = App::Game::Create(options, error);
    if (!session->game) {
        std::cerr << "blendora: " << error << "\n";
        return 1;
    }
    App::Game& game = *session->game;
    Engine::Runtime& rt = game.Runtime();
    Replay::CrashReporter::Install(dataDir, App::GameVersion());
    // The window keeps a replay of the run at all times (F9 saves it); --record writes one as it goes.
    std::unique_ptr<Replay::Recorder>& recorder = session->recorder;
    if (!headless || !recordFile.empty()) {
        // StartHeader returns a new header without the start files, so they are set aside and put
        // back after the assignment.
        const auto files = header.files;
        header = App::StartHeader(assetsDir, dataDir, game.Prefs(), seed, adSeed, !headless);
        header.files = files;
        recorder = std::make_unique<Replay::Recorder>(rt, header);
        if (!recordFile.empty() && !recorder->WriteTo(recordFile, error)) {
            // The recorder holds on to the runtime, so it is dropped before the game that owns the
            // runtime.
            recorder.reset();
            session->game.reset();
            return Refuse("--record: " + error);
        }
        // The recorder's client wraps the registered one and takes its place, so later requests
        // pass through the recorder on their way out.
        if (auto* http = rt.GetService<Net::HttpClient>())
            rt.SetService<Net::HttpClient>(&recorder->Http(*http));
        recorder->Attach();
        Replay::CrashReporter::SetReplay(recorder.get());
    }
    // The cast gives null for the headless backend, which has no key to save a replay with. The
    // action captures plain pointers, which stay valid as long as the session keeps the recorder
    // and the backend.
    if (auto* window = dynamic_cast<Engine::SdlBackend*>(&backend); window && recorder)
        window->SetSaveReplayAction([rec = recorder.get(), dir = dataDir, window] {
            std::string why;
            const std::string path = rec->SaveBuffer(dir, why);
            const std::string said = path.empty() ? "Replay not saved: " + why : "Replay saved to " + path;
            Engine::Log::Info(said);
            window->ShowNote(said);
        });

    // Must precede Open, so that the first scene already finds the haptic, audio and ad services
    // registered.
    if (!App::InstallDevices(backend, game, adSeed, session->devices, error)) {
        std::cerr << "blendora: " << error << "\n";
        return 2;
    }
    // The scenes end before the devices they use.
    if (!game.Open(App::Game::SPLASH_SCENE)) {
        session->game.reset();
        return 2;
    }
    // Marked once the first scene is open, the same point at which RunReplay marks its start, so
    // both count from the same state.
    if (recorder) recorder->MarkStart();
    int code = 0;
    if (autoplay > 0) {
        code = App::RunAutoplay(backend, game, autoplay, *player, std::cout, std::cerr);
        // A failed screenshot turns a successful run into code 1 but leaves an error code from the
        // autoplay as it is.
        if (!screenshot.empty() && !backend.Screenshot(game.Runtime(), screenshot) && code == 0) code = 1;
    } else {
        // The session is passed along so that the loop shares its ownership and the game, devices
        // and backend live as long as the loop needs them.
        code = Engine::RunFrames(backend, game.Runtime(), frames, screenshot, session);
    }
    return code;
}
