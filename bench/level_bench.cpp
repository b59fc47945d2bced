// The level scene over the baked assets: opening it, reloading it, a frame of play at several
// drop counts, a headless screenshot, a whole level played by the scripted player, and memory.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "blending/WaterSpawner.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/Loop.h"
#include "platform/backend/Renderer.h"
#include "platform/backend/SdlBackend.h"
#include "platform/engine/Components.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Texture.h"

namespace {

using Clock = std::chrono::steady_clock;

// A fresh game (its asset caches empty) in a process that has opened the scene before: the
// files are in the system's cache, fonts and libraries are loaded.
void BM_OpenGameScene(benchmark::State& state) {
    const bool inMemory = state.range(0) != 0;
    {
        Bench::GameRun warm(1, 11, inMemory);
        warm.OpenGame();
        warm.Tick();
    }
    double total = 0;
    for (auto _ : state) {
        Bench::GameRun run(1, 11, inMemory);
        const auto start = Clock::now();
        run.OpenGame();
        run.Tick();
        const double s = Bench::Seconds(Clock::now() - start);
        state.SetIterationTime(s);
        total += s;
    }
    Bench::Goal(state, total / static_cast<double>(state.iterations()) * 1e3, "<", 50.0, "ms");
}
BENCHMARK(BM_OpenGameScene)
    ->ArgName("data_in_memory")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// NextLevel: the game scene replaced by a fresh copy of itself, caches warm. Every level start
// saves the player's state (the daily reward's claim time), so the figure holds the preference
// store's commit: on the disk (arg 0) that includes the file system's flush, with the data folder
// in memory (arg 1) it is the game's own work.
void BM_SceneReload(benchmark::State& state) {
    Bench::GameRun run(1, 11, state.range(0) != 0);
    run.OpenGame();
    run.Tick();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        run.Game().Runtime().LoadSceneNow(App::Game::GAME_SCENE);
        const double s = Bench::Seconds(Clock::now() - start);
        state.SetIterationTime(s);
        total += s;
        state.PauseTiming();
        run.Tick();
        state.ResumeTiming();
    }
    Bench::Goal(state, total / static_cast<double>(state.iterations()) * 1e3, "<", 1.5, "ms");
}
BENCHMARK(BM_SceneReload)
    ->ArgName("data_in_memory")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A screenshot of the level as the headless backend writes it: software drawing and the PNG.
void BM_HeadlessScreenshot(benchmark::State& state) {
    Bench::GameRun run;
    run.OpenGame();
    run.Tick(60);
    Engine::HeadlessBackend backend;
    std::string error;
    backend.Init(error);
    const std::string file = run.DataPath() + "/shot.png";
    backend.Screenshot(run.Runtime(), file);  // textures uploaded once, as in a running game
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        backend.Screenshot(run.Runtime(), file);
        const double s = Bench::Seconds(Clock::now() - start);
        state.SetIterationTime(s);
        total += s;
    }
    Bench::Goal(state, total / static_cast<double>(state.iterations()) * 1e3, "<", 60.0, "ms");
}
BENCHMARK(BM_HeadlessScreenshot)->UseManualTime()->Unit(benchmark::kMillisecond);

// The PNG of a 1080 x 1920 frame of the level alone (drawn once by the software renderer): what a
// screenshot spends in the PNG library.
void BM_WritePngFrame(benchmark::State& state) {
    Bench::GameRun run;
    run.OpenGame();
    run.Tick(60);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        Engine::Renderer renderer(sdl);
        renderer.Draw(run.Runtime(), 1080, 1920);
    }
    SDL_RenderFlush(sdl);
    const std::string file = run.DataPath() + "/frame.png";
    const auto* rows = static_cast<const unsigned char*>(surface->pixels);
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool written = Engine::WritePng(file, 1080, 1920, rows, static_cast<size_t>(surface->pitch),
                                              Engine::PngPixels::Rgb);
        const double s = Bench::Seconds(Clock::now() - start);
        if (!written) state.SkipWithError("the PNG was not written");
        state.SetIterationTime(s);
        total += s;
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    Bench::Goal(state, total / static_cast<double>(state.iterations()) * 1e3, "<", 60.0, "ms");
}
BENCHMARK(BM_WritePngFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// One frame of the level with `drops` drops in the glass's air: routines, physics, the surface
// swallowing drops and the glass's accounting, and the draw list walked (nothing rasterised).
// The stream is topped up to its size every frame from the spawner's own template (not timed).
void BM_LevelFrame(benchmark::State& state) {
    const auto drops = static_cast<size_t>(state.range(0));
    Bench::GameRun run(3);
    run.OpenGame();
    run.Tick(120);
    auto* scene = run.Runtime().ActiveScene();
    auto* spawner = scene->Root().GetComponentInChildren<DefaultNamespace::WaterSpawner::WaterSpawner>();
    auto* context = run.Game().Context();
    auto tracker = context->GetInjector().Get<DefaultNamespace::ISmoothieGoalController>();
    const auto type = tracker->GoalConfigs().front().Ingredient()->IngredientType();
    context->Dispatcher().Dispatch<Data::GameEvent::IngredientClick>(Data::IngredientClick(type, true));
    run.Tick();
    const auto color = context->GetInjector()
                           .Get<Data::IngredientSettings>()
                           ->GetIngredient(type)
                           ->IngredientImage()
                           .JuiceColor();
    // Drops fall where the game's spawner puts them (its drop parent), so the stream drawn over them
    // is weighed too.
    Engine::GameObject& parent = spawner->DropParent();
    const Engine::GameObject& drop = *spawner->DropTemplate();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> dx(-120.f, 120.f), dy(-420.f, 0.f), size(1.f, 2.f);
    std::vector<Engine::GameObject*> live;
    // As the game's spawner does, a new drop that would overlap another is lifted just above it,
    // so a large stream becomes a tall column rather than a heap of bodies inside one another.
    auto clearOfOthers = [&](Engine::GameObject& d) {
        const float r = d.rect.sizeDelta.x * 0.5f;
        for (int pass = 0; pass < 64; ++pass) {
            bool moved = false;
            for (const Engine::GameObject* other : live) {
                const Engine::Vec2 o = other->rect.anchoredPosition;
                const float reach = r + other->rect.sizeDelta.x * 0.5f + 1.f;
                const float gapX = d.rect.anchoredPosition.x - o.x;
                const float gapY = d.rect.anchoredPosition.y - o.y;
                if (gapX * gapX + gapY * gapY >= reach * reach) continue;
                d.rect.anchoredPosition.y = o.y + std::sqrt(reach * reach - gapX * gapX) + 0.01f;
                moved = true;
            }
            if (!moved) return;
        }
    };
    auto topUp = [&] {
        while (live.size() < drops) {
            Engine::GameObject& d = scene->Instantiate(drop, spawner->Object());
            if (auto* image = d.GetComponent<Engine::Image>()) image->color = color;
            d.rect.anchoredPosition = drop.rect.anchoredPosition + Engine::Vec2{dx(random), dy(random)};
            d.rect.sizeDelta = d.rect.sizeDelta * size(random);
            d.SetParent(parent, true);
            clearOfOthers(d);
            d.SetActive(true);
            live.push_back(&d);
        }
    };
    // Drops that have gone are noticed through their objects' flags before the flush deletes them.
    auto liveCount = [&] {
        size_t n = 0;
        for (auto& child : parent.Children())
            if (child.get() != &drop && child->ActiveSelf() && !child->IsDestroyed()) ++n;
        return n;
    };
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    Engine::Renderer renderer(sdl);
    renderer.SetRasterise(false);
    auto frame = [&] {
        live.clear();
        for (auto& child : parent.Children())
            if (child.get() != &drop && child->ActiveSelf() && !child->IsDestroyed())
                live.push_back(child.get());
        topUp();
        const auto start = Clock::now();
        run.Tick();
        renderer.Draw(run.Runtime(), 1080, 1920);
        return Bench::Seconds(Clock::now() - start);
    };
    for (int i = 0; i < 90; ++i) frame();
    double total = 0, count = 0;
    for (auto _ : state) {
        const double s = frame();
        state.SetIterationTime(s);
        total += s;
        count += static_cast<double>(liveCount());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["live_drops"] = count / n;
    state.counters["us"] = total / n * 1e6;
    Bench::Figure(state, total / n * 1e3 / Bench::FRAME_BUDGET_MS * 100.0, "pct_of_16ms7");
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(50)->Arg(200)->Arg(800)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The worst frame of the first second after the first pick of each goal ingredient, with the
// level drawn every frame (draw list, no rasteriser): its mash frames are decoded as they are
// first shown, not all at the pick.
void BM_FirstPickFrame(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Bench::GameRun run(3, 11, true);
        run.OpenGame();
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
        {
            Engine::Renderer renderer(sdl);
            renderer.SetRasterise(false);
            for (int i = 0; i < 60; ++i) {
                run.Tick();
                renderer.Draw(run.Runtime(), 1080, 1920);
            }
            auto* context = run.Game().Context();
            auto tracker = context->GetInjector().Get<DefaultNamespace::ISmoothieGoalController>();
            const auto goals = tracker->GoalConfigs();
            state.ResumeTiming();
            auto* glass =
                run.Runtime().ActiveScene()->Root().GetComponentInChildren<DefaultNamespace::SmoothieView>();
            for (const auto& goal : goals) {
                context->Dispatcher().Dispatch<Data::GameEvent::IngredientClick>(
                    Data::IngredientClick(goal.Ingredient()->IngredientType(), true));
                // Picked, then held for half a second: the mashing plays its frames.
                for (int i = 0; i < 60; ++i) {
                    if (i == 10)
                        run.Runtime().QueuePointer(Engine::Runtime::PointerAction::Down,
                                                   glass->Object().WorldPosition());
                    if (i == 40)
                        run.Runtime().QueuePointer(Engine::Runtime::PointerAction::Up,
                                                   glass->Object().WorldPosition());
                    const auto start = Clock::now();
                    run.Tick();
                    renderer.Draw(run.Runtime(), 1080, 1920);
                    worst = std::max(worst, Bench::Seconds(Clock::now() - start));
                }
            }
            state.PauseTiming();
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        state.ResumeTiming();
    }
    Bench::Goal(state, worst * 1e3, "<", 8.0, "worst_ms");
}
BENCHMARK(BM_FirstPickFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

// The worst frame of levels 2 and 3 played by the scripted player, each from its first frame
// through four seconds after LevelComplete (the level-end windows open), the level drawn every frame
// (draw list and uploads, no rasteriser) and the frames paced at 60 Hz, so that the picture worker
// has the time it has in play. Level 1 is played before, so the end windows' pictures have been
// shown once and their uploads let go during the next level, as in a run of the game.
void BM_WorstFrameOfALevel(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        Bench::GameRun run(1, 11, true);
        Bench::ScriptedPlayer player(run);
        run.OpenGame();
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
        {
            Engine::Renderer renderer(sdl);
            renderer.SetRasterise(false);
            bool timing = false;
            auto last = Clock::now();
            const auto period =
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Bench::FRAME));
            auto onFrame = [&] {
                renderer.Draw(run.Runtime(), 1080, 1920);
                const auto now = Clock::now();
                if (timing) worst = std::max(worst, Bench::Seconds(now - last));
                std::this_thread::sleep_until(last + period);
                last = Clock::now();
            };
            auto playWithEnd = [&] {
                if (player.PlayLevel(onFrame) == 0) state.SkipWithError("the level did not end");
                for (int i = 0; i < 240; ++i) {
                    run.Tick();
                    onFrame();
                }
            };
            playWithEnd();
            for (int level = 2; level <= 3; ++level) {
                run.Game().Runtime().LoadSceneNow(App::Game::GAME_SCENE);
                timing = true;
                last = Clock::now();
                playWithEnd();
                timing = false;
            }
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    Bench::Goal(state, worst * 1e3, "<", 8.0, "worst_ms");
}
BENCHMARK(BM_WorstFrameOfALevel)->Iterations(1)->Unit(benchmark::kMillisecond);

// A level played headless by the scripted player from the scene load to LevelComplete, in a game
// that has played before (as the levels of an autoplay run follow each other): game seconds per
// wall-clock second. The level saves the player's state at its start and its end; with the data
// folder on the disk (data_in_memory:0) the figure holds those flushes.
void BM_LevelSimulation(benchmark::State& state) {
    const auto level = static_cast<std::uint16_t>(state.range(0));
    const bool inMemory = state.range(1) != 0;
    Bench::GameRun run(level, 11, inMemory);
    Bench::ScriptedPlayer player(run);
    run.OpenGame();
    player.PlayLevel([] {});
    double wall = 0, game = 0;
    for (auto _ : state) {
        run.SetLevel(level);
        const auto start = Clock::now();
        run.Game().Runtime().LoadSceneNow(App::Game::GAME_SCENE);
        const int frames = player.PlayLevel([] {});
        const double s = Bench::Seconds(Clock::now() - start);
        state.SetIterationTime(s);
        wall += s;
        game += frames * Bench::FRAME;
        if (frames == 0) state.SkipWithError("the level did not end");
    }
    state.counters["game_s"] = game / static_cast<double>(state.iterations());
    Bench::Goal(state, wall > 0 ? game / wall : 0, ">=", 500.0, "x_real_time");
}
BENCHMARK(BM_LevelSimulation)
    ->ArgsProduct({{1, 3, 20}, {0, 1}})
    ->ArgNames({"level", "data_in_memory"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// The frames that open the game scene after the splash: the worst of the frames that build and
// start it (not drawn) and the game scene's first four drawn frames (worst_ms); apart, the worst
// undrawn frame (swap_ms) and the worst first drawn frame (first_drawn_ms); and the worst of the
// ten drawn after them (steady_ms), every frame paced at 60 Hz from the splash's start.
struct FirstFrames {
    double worst = 0;
    double swap = 0;
    double firstDrawn = 0;
    double steady = 0;
    double splash = 0;
    // One frame of `took` seconds, frame `index` of the run.
    void Add(Engine::Runtime& runtime, int index, double took, bool drawn) {
        const Engine::Scene* scene = runtime.ActiveScene();
        if (!scene || scene->Name() != App::Game::GAME_SCENE) return;
        if (shown == 0 && !drawn) {
            splash = std::max(splash, index * Bench::FRAME);
            swap = std::max(swap, took);
        }
        if (shown == 0 && drawn) firstDrawn = std::max(firstDrawn, took);
        (shown < 4 ? worst : steady) = std::max(shown < 4 ? worst : steady, took);
        if (drawn) ++shown;
    }
    // The worst of another run's frames.
    void Take(const FirstFrames& run) {
        worst = std::max(worst, run.worst);
        swap = std::max(swap, run.swap);
        firstDrawn = std::max(firstDrawn, run.firstDrawn);
        steady = std::max(steady, run.steady);
        splash = std::max(splash, run.splash);
    }
    bool Done() const { return shown >= 14; }
    void Report(benchmark::State& state) const {
        state.counters["swap_ms"] = swap * 1e3;
        state.counters["first_drawn_ms"] = firstDrawn * 1e3;
        state.counters["steady_ms"] = steady * 1e3;
        state.counters["splash_s"] = splash;
        Bench::Goal(state, worst * 1e3, "<", 16.7, "worst_ms");
    }
    int shown = 0;
};

// A vsync of 60 Hz: a late frame is followed by a whole one.
struct Pace {
    Clock::time_point next = Clock::now();
    void Wait() {
        std::this_thread::sleep_until(next);
        next = std::max(
            next + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Bench::FRAME)),
            Clock::now());
    }
};

// The game scene's first frames after the splash (level 3, data in memory), as the loop runs them:
// the splash played from its start, the frame after a scene's start making its first picture
// ready and the next one showing it. Draw list, uploads and texts with the software renderer at
// 1080x1920, not rasterised: what the rasteriser costs is in every frame alike (steady_ms of
// BM_FirstGameFrameInWindow shows it for the window's renderer). Args switch off what is made ready
// ahead: the pictures the splash decodes and uploads; the first picture's uploads and texts in the
// frame before it is shown (0: the scene is drawn from the frame that starts it, as before).
void BM_FirstGameFrameAfterSplash(benchmark::State& state) {
    const bool pictures = state.range(0) != 0;
    const bool ahead = state.range(1) != 0;
    FirstFrames frames;
    for (auto _ : state) {
        state.PauseTiming();
        Bench::GameRun run(3, 11, true);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
        {
            Engine::Renderer renderer(sdl);
            renderer.SetRasterise(false);
            if (!pictures) run.Runtime().SetScenePictures(nullptr);
            run.Game().Open(App::Game::SPLASH_SCENE);
            renderer.Draw(run.Runtime(), 1080, 1920);
            FirstFrames one;
            Pace pace;
            // Ten seconds of splash at most.
            for (int i = 0; i < 600 && !one.Done(); ++i) {
                pace.Wait();
                const auto start = Clock::now();
                run.Tick();
                // As the loop shows frames (Engine::ShowFrame), or with arg first_picture_ahead:0 as
                // it did before: drawn from the frame that starts the scene on.
                auto& rt = run.Runtime();
                bool drawn = false;
                if (rt.SceneStarted() && !rt.ScenePrepared() && ahead) {
                    renderer.Prepare(rt, 1080, 1920);
                    rt.MarkScenePrepared();
                } else if (rt.SceneStarted()) {
                    renderer.Draw(rt, 1080, 1920);
                    drawn = true;
                }
                one.Add(rt, i + 1, Bench::Seconds(Clock::now() - start), drawn);
            }
            frames.Take(one);
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        state.ResumeTiming();
    }
    frames.Report(state);
}
BENCHMARK(BM_FirstGameFrameAfterSplash)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->ArgNames({"pictures_ahead", "first_picture_ahead"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A window that makes nothing ready in the frame before a scene's first picture (the loop still
// waits that frame): the first Present does it all.
class WindowWithoutPreparing : public Engine::SdlBackend {
  public:
    void Prepare(Engine::Runtime& /*runtime*/) override {}
};

// The same in the game's window with its own renderer (needs a display; Xvfb here, whose OpenGL is
// drawn on the CPU by Mesa), each frame one pass of the game's loop, paced at 60 Hz as Xvfb has no
// vsync. Arg prepared:0 leaves the first picture's uploads and texts to the frame that shows it.
void BM_FirstGameFrameInWindow(benchmark::State& state) {
    const bool prepared = state.range(0) != 0;
    FirstFrames frames;
    std::string driver;
    for (auto _ : state) {
        state.PauseTiming();
        Bench::GameRun run(3, 11, true);
        std::unique_ptr<Engine::SdlBackend> window =
            prepared ? std::make_unique<Engine::SdlBackend>() : std::make_unique<WindowWithoutPreparing>();
        std::string error;
        if (!window->Init(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(SDL_GetRenderer(window->Window()), &info) == 0 && info.name)
            driver = info.name;
        auto& rt = run.Runtime();
        run.Game().Open(App::Game::SPLASH_SCENE);
        FirstFrames one;
        Pace pace;
        for (int i = 0; i < 1200 && !one.Done(); ++i) {
            pace.Wait();
            const auto start = Clock::now();
            const std::int64_t steps = rt.Time().FrameCount();
            const int loads = rt.SceneLoads();
            // The loop presents a frame of a scene made ready in an earlier frame.
            const bool readyBefore = rt.SceneStarted() && rt.ScenePrepared();
            if (Engine::RunFrames(*window, rt, 1) != 0) {
                state.SkipWithError("the game stopped");
                break;
            }
            // A frame with no step (a short one) shows nothing new.
            if (rt.Time().FrameCount() == steps) continue;
            const bool drawn = readyBefore && rt.SceneLoads() == loads;
            one.Add(rt, i + 1, Bench::Seconds(Clock::now() - start), drawn);
        }
        frames.Take(one);
        state.ResumeTiming();
    }
    frames.Report(state);
    state.counters.erase("splash_s");
    char text[128];
    std::snprintf(text, sizeof text, "%s: %.3g worst_ms < 16.7 %s", driver.c_str(), frames.worst * 1e3,
                  frames.worst * 1e3 < 16.7 ? "ok" : "MISSED");
    state.SetLabel(text);
}
BENCHMARK(BM_FirstGameFrameInWindow)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("prepared")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
