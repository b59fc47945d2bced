// Resident memory of a long run, read from /proc/self/status. scripts/bench.sh runs these in a
// process of their own so that no other benchmark's memory is counted.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/Renderer.h"
#include "platform/engine/Scene.h"

namespace {

constexpr int LEVELS = 50;
constexpr int INGREDIENT_COUNT = 36;
// Every this many frames the level is drawn by the headless renderer, so the pictures a player
// would see are decoded and uploaded as in a window.
constexpr int DRAW_EVERY = 15;

// 50 levels played by the scripted player; before its goal each level also picks two other
// ingredients in turn, so that every ingredient of the catalogue is used during the run.
void BM_MemoryFiftyLevels(benchmark::State& state) {
    for (auto _ : state) {
        Bench::ResetPeakRss();
        Bench::GameRun run(1);
        Engine::HeadlessBackend backend;
        std::string error;
        backend.Init(error);
        auto* renderer = backend.GetRenderer();
        int frame = 0;
        auto onFrame = [&] {
            if (++frame % DRAW_EVERY == 0) renderer->Draw(run.Runtime(), 1080, 1920);
        };
        Bench::ScriptedPlayer player(run);
        int next = 0, won = 0;
        run.OpenGame();
        for (int level = 0; level < LEVELS; ++level) {
            auto* context = run.Game().Context();
            for (int k = 0; k < 2; ++k) {
                player.Select(*context, static_cast<Data::IngredientType>(next++ % INGREDIENT_COUNT),
                              onFrame);
                for (int i = 0; i < DRAW_EVERY; ++i) onFrame(), run.Tick();
            }
            if (player.PlayLevel(onFrame) > 0) ++won;
            run.Game().Runtime().LoadSceneNow(App::Game::GAME_SCENE);
            run.Tick();
        }
        state.counters["levels_ended"] = won;
        Bench::Goal(state, Bench::ProcStatusMiB("VmHWM"), "<", 100.0, "peak_MiB");
    }
}
BENCHMARK(BM_MemoryFiftyLevels)->Iterations(1)->Unit(benchmark::kMillisecond);

// The game scene reloaded 1,000 times (drawn every tenth time): resident memory after 1,000
// against after 10. Levels are seconds apart in play, so the picture worker has decoded what a
// level start queued before the next one: each reload waits for it.
void BM_MemoryThousandReloads(benchmark::State& state) {
    for (auto _ : state) {
        Bench::GameRun run(3);
        Engine::HeadlessBackend backend;
        std::string error;
        backend.Init(error);
        auto* renderer = backend.GetRenderer();
        run.OpenGame();
        double after10 = 0;
        for (int i = 1; i <= 1000; ++i) {
            run.Game().Runtime().LoadSceneNow(App::Game::GAME_SCENE);
            run.Runtime().Pictures().WaitIdle();
            run.Tick();
            if (i % 10 == 0) renderer->Draw(run.Runtime(), 1080, 1920);
            if (i == 10) after10 = Bench::ProcStatusMiB("VmRSS");
        }
        const double after1000 = Bench::ProcStatusMiB("VmRSS");
        state.counters["rss10_MiB"] = after10;
        state.counters["rss1000_MiB"] = after1000;
        Bench::Goal(state, (after1000 / after10 - 1.0) * 100.0, "<=", 10.0, "growth_pct");
    }
}
BENCHMARK(BM_MemoryThousandReloads)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
