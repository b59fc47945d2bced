// A test program, never shipped: runs the game headless with its crash reporter and a replay
// buffer as the game does, then crashes inside a step (`crash_probe DATA_DIR signal`) or lets an
// exception escape (`crash_probe DATA_DIR exception`), so a test can read the report it leaves.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/Game.h"
#include "app/Replays.h"
#include "platform/backend/Loop.h"
#include "platform/engine/Log.h"
#include "platform/replay/CrashReport.h"
#include "platform/replay/Recorder.h"

namespace {

[[gnu::noinline]] void CrashingStepOfTheProbe(volatile int* target) {
    Engine::Log::Info("The probe writes through a bad pointer now");
    *target = 42;
}

// Crashes in the Update of the step it is told.
class Crasher : public Engine::Component {
  public:
    explicit Crasher(std::int64_t step) : step_(step) {}
    void Update() override {
        if (GetRuntime().Time().FrameCount() == step_) CrashingStepOfTheProbe(target_);
    }

  private:
    std::int64_t step_;
    // Not null: the sanitizer build's null check must not stop the probe before the fault does.
    int* volatile target_ = reinterpret_cast<int*>(std::uintptr_t{16});
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    const std::string dataDir = argv[1], mode = argv[2];
    Engine::HeadlessBackend backend;
    std::string error;
    backend.Init(error);
    App::GameOptions options;
    options.assetsDir = BLENDORA_TEST_ASSETS;
    options.dataDir = dataDir;
    options.seed = 7;
    options.seeded = true;
    auto game = App::Game::Create(options, error);
    if (!game) return 65;
    Replay::CrashReporter::Install(dataDir, App::GameVersion());
    auto& rt = game->Runtime();
    Replay::Recorder recorder(rt, App::StartHeader(options.assetsDir, dataDir, game->Prefs(), 7, 7, false));
    recorder.Attach();
    Replay::CrashReporter::SetReplay(&recorder);
    App::GameDevices devices;
    if (!App::InstallDevices(backend, *game, 7, devices, error) || !game->Open(App::Game::SPLASH_SCENE))
        return 66;
    recorder.MarkStart();
    auto& crasher = rt.PersistentScene().Root().CreateChild("Crasher");
    crasher.AddComponent<Crasher>(mode == "signal" ? 120 : -1);
    Engine::RunFrames(backend, rt, 150);
    if (mode == "exception") throw std::runtime_error("the probe's own exception");
    return 0;
}
