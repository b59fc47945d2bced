#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/Assets.h"
#include "platform/engine/Runtime.h"
#include "platform/media/VideoPlayer.h"
#include "platform/storage/PreferenceStore.h"

namespace {

const std::string SAMPLE = std::string(BLENDORA_PROMO_DIR) + "/videos/fruitstack.mp4";

// Opening the cross-promotion sample and drawing its first frame: what a level's end pays once.
void BM_VideoPrepare(benchmark::State& state) {
    Media::VideoPlayer player;
    player.url = SAMPLE;
    player.targetTexture = std::make_shared<Engine::Texture>(320, 320);
    for (auto _ : state) {
        player.Prepare();
        if (!player.IsPrepared()) state.SkipWithError("the sample cannot be prepared");
    }
}
BENCHMARK(BM_VideoPrepare)->Unit(benchmark::kMillisecond);

// The same when no other video is open: the decoder module (FFmpeg and the libraries it pulls in)
// is loaded for the video and let go with it, what a level's end pays when it shows a video.
void BM_VideoPrepareLoadingTheDecoder(benchmark::State& state) {
    auto texture = std::make_shared<Engine::Texture>(320, 320);
    for (auto _ : state) {
        Media::VideoPlayer player;
        player.url = SAMPLE;
        player.targetTexture = texture;
        player.Prepare();
        if (!player.IsPrepared()) state.SkipWithError("the sample cannot be prepared");
    }
}
BENCHMARK(BM_VideoPrepareLoadingTheDecoder)->Unit(benchmark::kMillisecond);

// One engine frame that decodes, converts and copies one 320 x 320 video frame (20 fps video,
// frames of 1/20 s), on the main thread.
void BM_VideoFramePerTick(benchmark::State& state) {
    const std::string dir = (std::filesystem::temp_directory_path() / "blendora-video-bench").string();
    std::filesystem::create_directories(dir);
    Engine::Assets assets(dir);
    Storage::DataFolder folder(dir);
    auto prefs = Storage::PreferenceStore::Open(dir);
    Engine::Runtime runtime(assets, *prefs, folder);
    auto& player = runtime.PersistentScene().Root().CreateChild("Video").AddComponent<Media::VideoPlayer>();
    player.url = SAMPLE;
    player.targetTexture =
        std::make_shared<Engine::Texture>(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    player.Prepare();
    player.Play();
    for (auto _ : state) runtime.Tick(1.0 / 20.0);
    state.counters["frames"] = static_cast<double>(player.FramesDrawn());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_VideoFramePerTick)->Arg(320)->Arg(720)->Unit(benchmark::kMicrosecond);

}  // namespace
