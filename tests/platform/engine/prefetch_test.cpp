// Pictures of a tree of objects queued for decoding ahead, and asset files looked at once per
// scene load.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Components.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefetcher.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "support/PatternTexture.h"
#include "support/TempDir.h"

using namespace Engine;

TEST(PrefetchTree, QueuesEachWaitingPictureOnceWithTheSamePixelsAsADecode) {
    TestSupport::TempDir dir;
    const Texture source = TestSupport::PatternTexture(6, 5);
    for (const char* name : {"shared.png", "own.png", "read.png"})
        ASSERT_TRUE(SavePng(source, dir.File(name)));
    GameObject root("Root");
    const auto shared = MakeSprite("shared", OpenPng(dir.File("shared.png")));
    const auto own = OpenPng(dir.File("own.png"));
    const auto read = OpenPng(dir.File("read.png"));
    read->Pixels();  // decoded already: left alone
    root.CreateChild("A").AddComponent<Image>().sprite = shared;
    GameObject& hidden = root.CreateChild("B");
    hidden.SetActive(false);
    hidden.CreateChild("C").AddComponent<Image>().sprite = shared;  // the same picture again
    hidden.CreateChild("D").AddComponent<Image>().texture = own;    // drawn instead of a sprite
    root.CreateChild("E").AddComponent<Image>().texture = read;
    root.CreateChild("F").AddComponent<Image>();  // no picture
    Prefetcher prefetcher;
    EXPECT_EQ(prefetcher.PrefetchPictures(root, true), 2u);
    prefetcher.WaitIdle();
    EXPECT_FALSE(own->Decoded()) << "handed over only between frames";
    EXPECT_EQ(prefetcher.PrefetchPictures(root, true), 0u) << "decoded and waiting: not queued again";
    EXPECT_EQ(prefetcher.Deliver(), 2u);
    EXPECT_EQ(shared->texture->Pixels(), LoadPng(dir.File("shared.png"))->Pixels());
    EXPECT_EQ(own->Pixels(), source.Pixels());
    EXPECT_EQ(prefetcher.PrefetchPictures(root, true), 0u) << "queued once";

    // A new picture in the tree (a level filled a cell) is queued at the next call.
    const auto late = OpenPng(dir.File("own.png"));
    root.CreateChild("G").AddComponent<Image>().texture = late;
    EXPECT_EQ(prefetcher.PrefetchPictures(root, true), 1u);
    prefetcher.WaitIdle();
    EXPECT_EQ(prefetcher.Deliver(), 1u);
    EXPECT_EQ(late->Pixels(), source.Pixels());
}

TEST(AssetLoadScope, InOneLoadAFileIsLookedAtOnceAndTheNextLoadLooksAgain) {
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.File("settings"));
    std::ofstream(dir.File("settings/A.json")) << R"({"v": 1})";
    Assets assets(dir.Path());
    {
        const Assets::LoadScope load(assets);
        EXPECT_EQ(assets.LoadJsonShared("settings/A.json")->at("v"), 1);
        std::ofstream(dir.File("settings/A.json")) << R"({"v": 22})";
        EXPECT_EQ(assets.LoadJsonShared("settings/A.json")->at("v"), 1) << "the same load";
    }
    {
        const Assets::LoadScope next(assets);
        EXPECT_EQ(assets.LoadJsonShared("settings/A.json")->at("v"), 22);
    }
    // Outside a load every read looks at the file.
    std::ofstream(dir.File("settings/A.json")) << R"({"v": 333})";
    EXPECT_EQ(assets.LoadJsonShared("settings/A.json")->at("v"), 333);
}

// Without a worker (the browser build) decoding takes its share of a frame: a picture starts only
// when the time it is expected to take, learnt from the pictures before it, fits both the frame's
// decode slice and the frame's work so far; one that fits no frame goes first in a frame after a
// wait.
TEST(PrefetchDecodeBudget, StartsAPictureOnlyWhenItsExpectedTimeFitsWhatTheFrameHasLeft) {
    using Budget = Prefetcher::DecodeBudget;
    const double slice = static_cast<double>(Prefetcher::SLICE.count());
    Budget unknown;
    EXPECT_TRUE(unknown.Fits(4'000'000, 0.0, 0.0, 0)) << "nothing learnt yet: the first picture teaches";
    Budget budget;
    budget.Learn(1'000'000, 2.0);  // 2 ms a megapixel
    EXPECT_DOUBLE_EQ(budget.ExpectedMs(500'000), 1.0);
    struct Case {
        const char* what;
        size_t pixels;
        double decodedMs, frameMs;
        int waited;
        bool fits;
    } cases[] = {
        {"a small picture in a fresh frame", 500'000, 0.0, 1.0, 0, true},
        {"exactly the slice", static_cast<size_t>(slice * 500'000), 0.0, 0.0, 0, true},
        {"more than the slice is left of", 1'000'000, slice - 1.0, 1.0, 0, false},
        {"a frame whose work is near its end", 1'000'000, 0.0, Budget::FRAME_MS - 1.0, 0, false},
        {"larger than any slice, not waited yet", 4'000'000, 0.0, 0.0, Budget::WAIT_FRAMES - 1, false},
        {"larger than any slice, waited: alone first in a frame", 4'000'000, 0.0, 9.0, Budget::WAIT_FRAMES,
         true},
        {"larger than any slice, waited, but the frame decoded already", 4'000'000, 1.0, 2.0,
         Budget::WAIT_FRAMES, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(budget.Fits(c.pixels, c.decodedMs, c.frameMs, c.waited), c.fits) << c.what;
    // A slower picture raises the expectation at once; a faster one lowers it gradually.
    budget.Learn(1'000'000, 6.0);
    EXPECT_DOUBLE_EQ(budget.ExpectedMs(1'000'000), 6.0);
    budget.Learn(1'000'000, 1.0);
    EXPECT_GT(budget.ExpectedMs(1'000'000), 1.0);
    EXPECT_LT(budget.ExpectedMs(1'000'000), 6.0);
}

namespace {

// Set when a thread other than the main thread first asks SDL for memory (the worker opening its
// first file, a moment before it needs SDL's knowledge of the CPU).
std::atomic<bool> workerInSdl{false};
std::thread::id mainThread;
void* WatchedMalloc(size_t size) {
    if (std::this_thread::get_id() != mainThread) workerInSdl.store(true, std::memory_order_release);
    return std::malloc(size);
}
void* WatchedCalloc(size_t count, size_t size) {
    if (std::this_thread::get_id() != mainThread) workerInSdl.store(true, std::memory_order_release);
    return std::calloc(count, size);
}
void* WatchedRealloc(void* p, size_t size) {
    return std::realloc(p, size);
}
void WatchedFree(void* p) {
    std::free(p);
}

}  // namespace

// SDL finds out what the CPU can do on its first use, without a lock: a thread that asks while
// another is still finding out is told of fewer features, SDL keeps that answer, and every frame
// is then blended by code paths that round differently. Each child process below has its main
// thread make a surface (as a frame's drawing does) at another moment of the worker's first
// decode, from the worker's first call into SDL on; one of them lands in the worker's first use
// of SDL's CPU features unless SDL knew them before the worker ran. (CTest runs each case in a
// process of its own, so SDL is untouched when this one starts.)
TEST(PrefetchWorker, SdlKnowsTheWholeCpuWhateverTheMainThreadDoesDuringTheFirstDecode) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(SavePng(TestSupport::PatternTexture(64, 64), dir.File("p.png")));
    const bool cpu[] = {__builtin_cpu_supports("mmx") != 0, __builtin_cpu_supports("sse") != 0,
                        __builtin_cpu_supports("sse2") != 0, __builtin_cpu_supports("sse4.1") != 0,
                        __builtin_cpu_supports("avx2") != 0};
    constexpr int CHILDREN = 600;
    constexpr std::chrono::nanoseconds STEP{100};  // 0 to 60 us after the worker's first SDL call
    std::vector<int> wrong;
    for (int child = 0; child < CHILDREN; ++child) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Nothing here may touch SDL before the prefetcher does.
            mainThread = std::this_thread::get_id();
            SDL_SetMemoryFunctions(WatchedMalloc, WatchedCalloc, WatchedRealloc, WatchedFree);
            Prefetcher prefetcher;
            const auto picture = OpenPng(dir.File("p.png"));
            if (!picture || !prefetcher.Prefetch(picture)) _exit(2);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!workerInSdl.load(std::memory_order_acquire))
                if (std::chrono::steady_clock::now() > giveUp) _exit(2);
            const auto until = std::chrono::steady_clock::now() + STEP * child;
            while (std::chrono::steady_clock::now() < until) {
            }
            SDL_FreeSurface(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32));
            prefetcher.WaitIdle();
            const bool sdl[] = {SDL_HasMMX() == SDL_TRUE, SDL_HasSSE() == SDL_TRUE, SDL_HasSSE2() == SDL_TRUE,
                                SDL_HasSSE41() == SDL_TRUE, SDL_HasAVX2() == SDL_TRUE};
            _exit(std::equal(std::begin(sdl), std::end(sdl), std::begin(cpu)) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "the child could not start a decode";
        if (WEXITSTATUS(status) != 0) wrong.push_back(child);
    }
    EXPECT_TRUE(wrong.empty())
        << wrong.size() << " runs, the first " << (wrong.empty() ? 0 : wrong.front()) * STEP.count()
        << " ns after the worker's first SDL call, left SDL thinking the CPU lacks features";
}
