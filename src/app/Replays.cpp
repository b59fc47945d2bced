/*
 * Plays recorded runs again and reports whether the game still reaches the same state. RunReplay
 * loads a recording, puts its start files and preferences into an empty data folder, builds a game
 * on the recorded seeds and ticks it in fixed steps while the replay player feeds the input and
 * compares. VerifyReplays starts this same program once per recording and judges each child by its
 * exit code. The header and device helpers are also used by a normal run, so that recording and
 * replay set the game up alike.
 */
#include "app/Replays.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "data/AdNetworkSettings.h"
#include "platform/engine/Log.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/sdk/NotificationScheduler.h"

// Handed to posix_spawn below, so each child replay inherits this process's environment.
extern char** environ;

namespace App {
namespace fs = std::filesystem;

namespace {

constexpr int EXIT_REFUSED = 4;

// Files of the data folder that the game reads at start and keeps state in.
const char* const START_FILES[] = {Sdk::LocalNotificationScheduler::FILE_NAME};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A temporary data folder that goes with the replay.
class TempFolder {
  public:
    TempFolder() {
        // mkdtemp replaces the six X in place and creates the folder. On failure path_ stays
        // empty, which is what RunReplay tests before using it.
        std::string pattern = (fs::temp_directory_path() / "blendora-replay-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        // The error_code form of remove_all reports a failed removal without throwing a filesystem
        // error out of the destructor.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    // A copy would remove the folder while the first owner still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

std::string GameVersion() {
    return BLENDORA_VERSION;
}

// The runtime is given plain pointers while `devices` keeps the ownership, so `devices` has to
// outlive the game. On a false return the haptic device and audio player are already registered.
bool InstallDevices(Engine::Backend& backend, Game& game, std::uint64_t adSeed, GameDevices& devices,
                    std::string& error) {
    devices.haptics = backend.MakeHapticDevice();
    game.Runtime().SetService<Sdk::HapticDevice>(devices.haptics.get());
    devices.audio = backend.MakeAudioPlayer(game.Assets(), game.Runtime().Time());
    game.Runtime().SetService<Media::AudioPlayer>(devices.audio.get());
    // The ad network's placeholders live in the persistent scene; its fill rolls follow adSeed.
    try {
        Sdk::LocalAdNetwork::Install(game.Runtime(), Data::AdNetworkSettings::Load(game.Assets()), adSeed);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

Replay::Header StartHeader(const std::string& assetsDir, const std::string& /*dataDir*/,
                           const Storage::PreferenceStore& prefs, std::uint64_t seed, std::uint64_t adSeed,
                           bool window) {
    // The header's `files` stay unset here. They have to be read before the game opens them, while
    // the preferences need the opened store, so the caller merges the two.
    Replay::Header h;
    h.version = GameVersion();
    h.assets = Replay::AssetSetDigest(assetsDir);
    h.seed = seed;
    h.adSeed = adSeed;
    h.window = window;
    h.prefs = Replay::SnapshotPrefs(prefs);
    return h;
}

void AddStartFiles(Replay::Header& header, const std::string& dataDir) {
    for (const char* name : START_FILES) {
        std::error_code ec;
        const fs::path path = fs::path(dataDir) / name;
        // The contents are stored as hex text, which lets any bytes sit in the header's JSON. A
        // start file that does not exist is left out.
        if (fs::is_regular_file(path, ec)) header.files[name] = Replay::ToHex(ReadFile(path));
    }
}

int RunReplay(const ReplayOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    const auto file = Replay::Load(options.file, error);
    if (!file) {
        err << "blendora: --replay: " << error << "\n";
        return EXIT_REFUSED;
    }
    const std::string assets = Replay::AssetSetDigest(options.assetsDir);
    // A re-recording skips this check, because its purpose is to play old input with the present
    // game and assets.
    if (options.rerecord.empty() &&
        (file->header.version != GameVersion() || file->header.assets != assets)) {
        err << "blendora: --replay: " << options.file << " was recorded by version " << file->header.version
            << " with asset set " << file->header.assets << "; this game is version " << GameVersion()
            << " with asset set " << assets << "\n";
        return EXIT_REFUSED;
    }
    // Declared before the backend and the game, so it is destroyed after them and the folder is
    // removed once nothing here uses it.
    TempFolder temp;
    std::string dataDir = options.dataDir;
    if (dataDir.empty()) {
        if (temp.Path().empty()) {
            err << "blendora: --replay: cannot make a temporary data folder\n";
            return 1;
        }
        dataDir = temp.Path();
    } else {
        std::error_code ec;
        // A saved state already in the folder would mix with the recorded one and change the run.
        if (fs::exists(fs::path(dataDir) / "prefs.db", ec)) {
            err << "blendora: --replay: the data folder " << dataDir
                << " already holds a saved state; a replay plays into an empty folder\n";
            return EXIT_REFUSED;
        }
        fs::create_directories(dataDir, ec);
    }
    // Written before Game::Create, since the game reads these files at start. Hex that cannot be
    // decoded yields an empty file.
    for (const auto& [name, hex] : file->header.files.items()) {
        std::ofstream f(fs::path(dataDir) / name, std::ios::binary);
        f << Replay::FromHex(hex.get<std::string>()).value_or("");
    }

    std::unique_ptr<Engine::Backend> backend;
    if (options.window)
        backend = std::make_unique<Engine::SdlBackend>();
    else
        backend = std::make_unique<Engine::HeadlessBackend>();
    if (!backend->Init(error)) {
        err << "blendora: " << error << "\n";
        return 1;
    }
    GameOptions gameOptions;
    gameOptions.assetsDir = options.assetsDir;
    gameOptions.dataDir = dataDir;
    gameOptions.seed = file->header.seed;
    gameOptions.seeded = true;
    // Taken from the recording and not from options.window: a window run replayed headless still
    // needs the window build's reminder poller to follow the same steps.
    gameOptions.replayOfWindow = file->header.window;
    auto game = Game::Create(gameOptions, error);
    if (!game) {
        err << "blendora: " << error << "\n";
        return 1;
    }
    // The store exists only after Create, and the first scene must find the recorded values, so
    // the restore sits between Create and Open.
    if (!Replay::RestorePrefs(game->Prefs(), file->header.prefs)) {
        err << "blendora: --replay: cannot write the saved state into " << dataDir << "\n";
        return 1;
    }
    GameDevices devices;
    if (!InstallDevices(*backend, *game, file->header.adSeed, devices, error)) {
        err << "blendora: " << error << "\n";
        return 2;
    }
    Engine::Runtime& rt = game->Runtime();
    Replay::Player player(rt, *file);
    // HTTP requests are served by the replay player from here on, in place of the client the game
    // registered.
    rt.SetService<Net::HttpClient>(&player.Http());
    std::unique_ptr<Replay::Recorder> recorder;
    if (!options.rerecord.empty()) {
        Replay::Header header = file->header;
        header.version = GameVersion();
        header.assets = assets;
        recorder = std::make_unique<Replay::Recorder>(rt, header);
        if (!recorder->WriteTo(options.rerecord, error)) {
            err << "blendora: --rerecord: " << error << "\n";
            return EXIT_REFUSED;
        }
        // The recorder wraps the player's client, so the requests that the old recording answers
        // are also seen by the new one.
        rt.SetService<Net::HttpClient>(&recorder->Http(player.Http()));
        player.RecordInto(recorder.get());
        recorder->WatchSaves();
    }
    player.Attach();
    if (!game->Open(Game::SPLASH_SCENE)) return 2;
    player.MarkStart();

    bool screenshotOk = true;
    // One fixed tick, then a picture if the frame counter has just reached the wanted step. The
    // result is kept for the end, so a failed picture does not stop the replay.
    auto step = [&] {
        rt.Tick(Engine::FIXED_STEP);
        if (options.screenshotStep > 0 && rt.Time().FrameCount() == options.screenshotStep)
            screenshotOk = backend->Screenshot(rt, options.screenshotPath);
    };
    double budget = 0.0;
    while (!player.Done() && !rt.QuitRequested()) {
        if (!backend->PumpEvents(rt)) break;
        // Without a window nothing waits for real time: each turn of the loop pumps events and
        // plays one step.
        if (!options.window) {
            step();
            continue;
        }
        // Real time is saved up and spent in whole steps. At speed 3, a frame that lasts one step
        // adds three steps' worth, and the inner loop plays three before presenting once.
        budget += backend->FrameSeconds() * options.speed;
        for (int n = 0; budget >= Engine::FIXED_STEP && n < 1000 && !player.Done() && !rt.QuitRequested();
             ++n) {
            step();
            budget -= Engine::FIXED_STEP;
        }
        // After the cap of 1000 steps per frame, or an early end, a backlog above one step is
        // dropped. The replay then falls behind real time instead of chasing an ever longer queue.
        if (budget > Engine::FIXED_STEP) budget = 0.0;
        backend->Present(rt);
    }
    const std::int64_t played = rt.Time().FrameCount();
    int code = 0;
    if (recorder) {
        // A re-recording that plays differently only says so in its result line; the difference
        // itself leaves the exit code at 0.
        recorder->Finish();
        out << "re-recorded " << options.file << " into " << options.rerecord << ": " << played << " steps; "
            << (player.EndStateMatches() && player.FirstDifference() == 0
                    ? "it plays as before"
                    : "it now plays differently from step " + std::to_string(player.FirstDifference()) +
                          " (" + player.Difference() + ")")
            << "\n";
    } else if (played < file->lastStep) {
        err << "blendora: replay " << options.file << ": stopped at step " << played << " of "
            << file->lastStep << "\n";
        // A game that quit with an error code of its own passes that code on; any other early stop
        // counts as a replay that differs.
        code = rt.QuitRequested() && rt.ExitCode() != 0 ? rt.ExitCode() : EXIT_REPLAY_DIFFERS;
    } else if (!player.EndStateMatches() ||
               // A run cut short may have left its last step half written.
               (player.FirstDifference() != 0 &&
                (file->ended || player.FirstDifference() < file->lastStep))) {
        // For a recording cut short at step 600, a first difference at step 600 is let through,
        // while one at step 599 ends here.
        err << "blendora: replay " << options.file << ": the state first differs at step "
            << player.FirstDifference() << " (" << player.Difference() << ")\n";
        code = EXIT_REPLAY_DIFFERS;
    } else {
        out << "replay " << options.file << ": " << played << " steps; "
            << (file->ended ? "the saved state matches the recording"
                            : "the recording was cut short, so it has no end state to compare")
            << "\n";
    }
    if (options.screenshotStep > 0 && options.screenshotStep > played) {
        err << "blendora: --screenshot-at: the replay has only " << played << " steps\n";
        // A screenshot problem sets the code only when the replay itself went well, so it cannot
        // hide a difference.
        if (code == 0) code = 1;
    } else if (!screenshotOk) {
        err << "blendora: could not write the screenshot " << options.screenshotPath << "\n";
        if (code == 0) code = 1;
    }
    // The hooks go before the runtime they hook into.
    player.Detach();
    // Ended by hand because `devices` was declared after `game` and would otherwise be destroyed
    // first, while the scenes still use it.
    game.reset();
    return code;
}

int VerifyReplays(const std::string& folder, const std::string& assetsDir, std::ostream& out,
                  std::ostream& err) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == REPLAY_EXTENSION)
            files.push_back(it->path());
    // Directory order is unspecified; sorting makes the report come out in the same order each
    // time.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        err << "blendora: --verify-replays: no " << REPLAY_EXTENSION << " files in " << folder << "\n";
        return EXIT_REFUSED;
    }
    // On Linux this link names the running executable, so the children run the same build whatever
    // folder it was started from.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        err << "blendora: --verify-replays: cannot find the program itself\n";
        return 1;
    }
    TempFolder temp;
    int failed = 0;
    for (const auto& f : files) {
        // Each replay runs in a process of its own: a run's static state must not reach the next.
        const std::string outFile = temp.Path() + "/out.txt", errFile = temp.Path() + "/err.txt";
        // No --data-dir is passed, so each child plays in a temporary folder of its own. The
        // strings must stay alive and unchanged until the spawn, since argv holds pointers into
        // them.
        std::vector<std::string> args = {self.string(), "--replay", f.string(),
                                         "--headless",  "--assets", assetsDir};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptors 1 and 2 of the child go to files that O_TRUNC empties for each replay, so no
        // text of the previous one is read again.
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        // If the spawn fails, status stays -1, which WIFEXITED does not take for a normal exit, so
        // the replay counts as failed.
        int status = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
            waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        // The replay's own line: its result on standard output, or its last "blendora:" line.
        std::string said = ReadFile(outFile);
        if (said.empty()) {
            std::istringstream lines(ReadFile(errFile));
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("blendora: ", 0) == 0) said = line;
        }
        while (!said.empty() && said.back() == '\n') said.pop_back();
        // A child ended by a signal has no exit code and fails here as well.
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!ok) ++failed;
        out << (ok ? "ok      " : "FAILED  ") << f.filename().string() << ": " << said << "\n";
    }
    // With 12 files and 2 failures this prints "10 of 12 replays match".
    out << files.size() - static_cast<std::size_t>(failed) << " of " << files.size() << " replays match\n";
    if (failed > 0)
        out << "(a change of the assets or rules made on purpose: bash scripts/rerecord-replays.sh records "
               "them "
               "anew)\n";
    return failed == 0 ? 0 : EXIT_REPLAY_DIFFERS;
}

}  // namespace App
