// Shared pieces of the benchmarks: a scratch folder, a game over the baked assets, a player that
// pours a level the way the end-to-end tests do, resident memory from /proc, and the goal labels
// that print each figure beside its goal.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Game.h"
#include "blending/SmoothieView.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/UserData.h"
#include "data/interfaces/ISmoothieGoalController.h"
#include "game/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/storage/PreferenceStore.h"

namespace Bench {

constexpr double FRAME = 1.0 / 60.0;
constexpr double FRAME_BUDGET_MS = 1000.0 / 60.0;

// The game's information lines would bury the figures: only error lines reach standard error.
inline const int QUIET_LOG = [] {
    Engine::Log::SetEcho(false);
    return Engine::Log::AddSink([](Engine::LogLevel level, std::string_view line) {
        if (level == Engine::LogLevel::Error)
            std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(line.size()), line.data());
    });
}();

class ScratchFolder {
  public:
    // In memory (/dev/shm, where there is one): saves then cost no disk flush.
    explicit ScratchFolder(bool inMemory = false) {
        std::error_code ec;
        const std::filesystem::path base = inMemory && std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "blendora-bench-XXXXXX").string();
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::filesystem::temp_directory_path().string();
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

inline double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// "VmRSS" or "VmHWM" of this process in MiB; 0 when /proc is not there.
inline double ProcStatusMiB(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024.0;
    return 0.0;
}
// Starts a new peak: VmHWM counts from the current resident size on.
inline void ResetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The figure beside its goal, as counters that survive the median of repeated runs:
// "ms=12.3 goal_lt_ms=50 met=1"; a single run also gets the label "12.3 ms < 50 ms ok".
// A figure the command reports without a goal of its own (e.g. a share of the frame budget).
inline void Figure(benchmark::State& state, double value, const std::string& unit) {
    state.counters[unit] = value;
    state.counters["figure_" + unit] = 1.0;
    char text[96];
    std::snprintf(text, sizeof text, "%.3g %s", value, unit.c_str());
    state.SetLabel(text);
}

inline void Goal(benchmark::State& state, double value, const std::string& op, double goal,
                 const std::string& unit) {
    const bool met = op == "<" ? value < goal : op == "<=" ? value <= goal : value >= goal;
    const std::string opName = op == "<" ? "lt" : op == "<=" ? "le" : "ge";
    state.counters[unit] = value;
    state.counters["goal_" + opName + "_" + unit] = goal;
    state.counters["met"] = met ? 1.0 : 0.0;
    char text[128];
    std::snprintf(text, sizeof text, "%.3g %s %s %.3g %s %s", value, unit.c_str(), op.c_str(), goal,
                  unit.c_str(), met ? "ok" : "MISSED");
    state.SetLabel(text);
}

// A game over the baked assets in its own data folder, at a chosen saved level.
class GameRun {
  public:
    explicit GameRun(std::uint16_t level = 1, std::uint64_t seed = 11, bool dataInMemory = false)
        : folder_(dataInMemory) {
        if (level > 1) SetLevel(level);
        App::GameOptions options;
        options.assetsDir = BLENDORA_TEST_ASSETS;
        options.dataDir = folder_.Path();
        options.seed = seed;
        options.seeded = true;
        std::string error;
        game_ = App::Game::Create(options, error);
        if (!game_) {
            std::fprintf(stderr, "bench: %s\n", error.c_str());
            std::abort();
        }
    }
    ~GameRun() { game_.reset(); }

    App::Game& Game() { return *game_; }
    Engine::Runtime& Runtime() { return game_->Runtime(); }
    const std::string& DataPath() const { return folder_.Path(); }

    void SetLevel(std::uint16_t level) {
        auto store = Storage::PreferenceStore::Open(folder_.Path());
        auto saved = std::make_shared<Data::UserData>(Data::UserData::CreateFresh());
        saved->Level = level;
        saved->SetStore(store.get());
        saved->Save();
    }

    bool OpenGame() { return game_->Open(App::Game::GAME_SCENE); }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) game_->Runtime().Tick(FRAME);
    }

  private:
    ScratchFolder folder_;
    std::unique_ptr<App::Game> game_;
};

// The scripted player of the end-to-end tests: picks each goal layer's ingredient, holds the glass
// until the layer's mark, releases, and fills the glass to the brim if the match is not complete.
// `onFrame` runs after every frame (a screenshot, a count).
class ScriptedPlayer {
  public:
    explicit ScriptedPlayer(GameRun& run) : run_(run) {}

    // Plays the open game scene to LevelComplete; returns the frames it took (0 when it did not end).
    template <class F>
    int PlayLevel(F&& onFrame) {
        auto* context = run_.Game().Context();
        if (!context) return 0;
        auto tracker = context->GetInjector().Get<DefaultNamespace::ISmoothieGoalController>();
        glass_ =
            run_.Runtime().ActiveScene()->Root().GetComponentInChildren<DefaultNamespace::SmoothieView>();
        if (!glass_) return 0;
        done_ = false;
        presses_ = 0;
        frames_ = 0;
        context->Dispatcher().AddObserver([this](const Core::EventRecord& r) {
            if (r.type == Data::GameEvent::SmoothieClick) ++presses_;
            if (r.type == Data::GameEvent::LevelComplete) done_ = true;
        });
        const int limit = 60 * 30;
        const auto goals = tracker->GoalConfigs();
        for (const auto& layer : goals) {
            if (done_) break;
            Select(*context, layer.Ingredient()->IngredientType(), onFrame);
            Press(onFrame);
            int n = 0;
            while (!done_ && tracker->CurrentPercent() < layer.Persent() && n++ < limit) Frame(onFrame);
            Release(onFrame);
        }
        if (!done_) {
            Press(onFrame);
            int n = 0;
            while (!done_ && n++ < limit) Frame(onFrame);
            Release(onFrame);
        }
        return done_ ? frames_ : 0;
    }

    template <class F>
    void Select(DefaultNamespace::GameContext& context, Data::IngredientType type, F&& onFrame) {
        context.Dispatcher().Dispatch<Data::GameEvent::IngredientClick>(Data::IngredientClick(type, true));
        Frame(onFrame);
    }

  private:
    template <class F>
    void Frame(F&& onFrame) {
        run_.Tick();
        ++frames_;
        onFrame();
    }
    template <class F>
    void Press(F&& onFrame) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            const int before = presses_;
            run_.Runtime().QueuePointer(Engine::Runtime::PointerAction::Down,
                                        glass_->Object().WorldPosition());
            Frame(onFrame);
            if (presses_ > before) return;
            run_.Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, glass_->Object().WorldPosition());
            for (int i = 0; i < 60; ++i) Frame(onFrame);
        }
    }
    template <class F>
    void Release(F&& onFrame) {
        run_.Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, glass_->Object().WorldPosition());
        Frame(onFrame);
    }

    GameRun& run_;
    DefaultNamespace::SmoothieView* glass_ = nullptr;
    bool done_ = false;
    int presses_ = 0;
    int frames_ = 0;
};

}  // namespace Bench
