#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/Game.h"
#include "platform/backend/Backend.h"
#include "platform/replay/Recorder.h"

namespace App {

// Exit code of a replay that did not end as it was recorded (one line says at which step).
inline constexpr int EXIT_REPLAY_DIFFERS = 5;
// Replay files are named *.blendora-replay.
inline constexpr const char* REPLAY_EXTENSION = ".blendora-replay";

// The devices a game run uses besides the window: they end after the game.
struct GameDevices {
    std::unique_ptr<Sdk::HapticDevice> haptics;
    std::unique_ptr<Media::AudioPlayer> audio;
};

// Makes the backend's devices, installs the local ad network with `adSeed` and registers them on
// the game. False with the reason when the ad settings cannot be read.
bool InstallDevices(Engine::Backend& backend, Game& game, std::uint64_t adSeed, GameDevices& devices,
                    std::string& error);

// The replay header of a run that starts now in `dataDir`: the game's version, the asset set's
// digest, the seeds and the saved preferences.
Replay::Header StartHeader(const std::string& assetsDir, const std::string& dataDir,
                           const Storage::PreferenceStore& prefs, std::uint64_t seed, std::uint64_t adSeed,
                           bool window);
// The data-folder files a replay carries (read before the game opens them).
void AddStartFiles(Replay::Header& header, const std::string& dataDir);

std::string GameVersion();

struct ReplayOptions {
    std::string file;
    std::string assetsDir;
    std::string dataDir;  // empty: a temporary folder, removed afterwards
    bool window = false;
    double speed = 1.0;  // window: steps at this many times real speed
    std::int64_t screenshotStep = 0;
    std::string screenshotPath;
    // Plays the replay's input with the game and assets of today, whatever recorded it, and
    // records that run into this file.
    std::string rerecord;
};

// Plays a replay to its end and compares the state with the recording. 0 when it matches, 4 when
// the replay is refused (another version or asset set, a malformed file), 5 when the run left the
// recording (one line names the first step).
int RunReplay(const ReplayOptions& options, std::ostream& out, std::ostream& err);

// Plays every replay in `folder` (each in a process of its own); one line per replay. 0 when all
// match, 5 when one does not, 4 when there are none.
int VerifyReplays(const std::string& folder, const std::string& assetsDir, std::ostream& out,
                  std::ostream& err);

}  // namespace App
