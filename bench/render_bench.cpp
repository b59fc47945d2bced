// Software rendering of a full 1080 x 1920 frame: the cost of headless screenshots and of the
// window build on machines without a GPU renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/Renderer.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Components.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/storage/PreferenceStore.h"

namespace {

// Everything one benchmark draws with: a scratch folder, a runtime holding a single built scene,
// and a software renderer over an in-memory surface. The benchmarks construct it before their
// timed loop, so none of this set-up enters the measured time.
struct Frame {
    Frame() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "blendora-bench-XXXXXX").string();
        folder = mkdtemp(tmpl.data()) ? tmpl : std::filesystem::temp_directory_path().string();
        assets = std::make_unique<Engine::Assets>(folder);
        prefs = Storage::PreferenceStore::Open(folder);
        data = std::make_unique<Storage::DataFolder>(folder);
        runtime = std::make_unique<Engine::Runtime>(*assets, *prefs, *data);
        runtime->SetBuildScenes({"bench"});
        // The factory has to be in place before LoadSceneNow, which needs it to make the scene. It
        // makes an empty scene, and Build fills it from code, so no scene file is read.
        runtime->SetSceneFactory([](Engine::Runtime& rt, const std::string& name, int index) {
            auto scene = std::make_unique<Engine::Scene>(rt, name, index);
            scene->AwakeAll();
            return scene;
        });
        runtime->LoadSceneNow("bench");
        Build(runtime->ActiveScene()->Root());

        // SDL's software renderer draws straight into this surface's pixels, so no window or
        // display is needed.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<Engine::Renderer>(sdl);
    }
    // The order matters. Engine::Renderer was built on the SDL renderer and goes first, and the
    // SDL renderer draws into the surface, so it goes before the surface. The runtime was given
    // references to the assets, preferences and data folder, so it is destroyed while they still
    // exist.
    ~Frame() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        runtime.reset();
        prefs.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void Build(Engine::GameObject& root) {
        // A fixed seed gives the same sizes, places and colours in every run, which keeps timings
        // comparable. The draws come in a fixed order too, as braced lists are evaluated left to
        // right; adding or moving a draw changes the whole picture after it.
        Engine::Random::Seed(7);
        auto sheet = std::make_shared<Engine::Texture>(256, 256);
        // Alpha runs through all 256 values along the diagonals: pixel (128, 127) is opaque, while
        // (128, 128) wraps round to 0. Sprites using the sheet therefore cannot be drawn as plain
        // opaque copies.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                sheet->SetPixel32(x, y,
                                  {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 128,
                                   static_cast<std::uint8_t>((x + y) % 256)});
        // Keeps a handle on the shared sheet so that the upload benchmark can change it after the
        // scene is built.
        live = sheet;
        // The cases of i % 4 give 50 images of each kind. Every fifth image is rotated, and as 4
        // and 5 share no factor, the 40 rotated ones spread evenly, 10 to each kind.
        for (int i = 0; i < 200; ++i) {
            auto& o = root.CreateChild("Image" + std::to_string(i));
            o.rect.sizeDelta = {Engine::Random::Range(40.f, 260.f), Engine::Random::Range(40.f, 260.f)};
            o.rect.anchoredPosition = {Engine::Random::Range(-500.f, 500.f),
                                       Engine::Random::Range(-900.f, 900.f)};
            if (i % 5 == 0) o.rect.rotation = Engine::Random::Range(0.f, 360.f);
            auto& image = o.AddComponent<Engine::Image>();
            image.color = {Engine::Random::Value(), Engine::Random::Value(), Engine::Random::Value(), 0.9f};
            switch (i % 4) {
                case 0:
                    break;  // plain
                case 1:
                    image.cornerRadius = 24.f;
                    break;  // rounded plain
                case 2:
                    image.sprite = Engine::MakeSprite("sheet", sheet);
                    break;
                case 3:
                    image.texture = sheet;
                    image.fillMethod = Engine::Image::FillMethod::Radial;
                    image.fillAmount = 0.7f;
                    break;
            }
        }
        for (int i = 0; i < 8; ++i) {
            auto& o = root.CreateChild("Label" + std::to_string(i));
            o.rect.sizeDelta = {800.f, 120.f};
            // Labels stand 200 units apart, from -700 for the first to -700 + 200 * 7 = 700 for
            // the last.
            o.rect.anchoredPosition = {0.f, -700.f + 200.f * static_cast<float>(i)};
            auto& text = o.AddComponent<Engine::Text>();
            text.text = "MATCH " + std::to_string(10 * i) + "%";
            text.fontSize = 72.f;
        }
        auto& burst = root.CreateChild("Burst");
        auto& effect = burst.AddComponent<Engine::ParticleEffect>();
        effect.burstCount = 300;
        // Far longer than the 0.3 seconds ticked below, so no particle dies of age before the
        // drawing starts.
        effect.lifetime = 1e6f;
        effect.gravity = 0.f;
        effect.speed = 1500.f;
        effect.colors = {{1.f, 0.4f, 0.2f, 1.f}, {0.2f, 0.9f, 0.3f, 1.f}};
        effect.Play();
        runtime->Tick(0.3);  // spread the particles out
    }

    std::string folder;
    std::unique_ptr<Engine::Assets> assets;
    std::unique_ptr<Storage::PreferenceStore> prefs;
    std::unique_ptr<Storage::DataFolder> data;
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::TexturePtr live;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Engine::Renderer> renderer;
};

void BM_SoftwareFrame(benchmark::State& state) {
    Frame frame;
    for (auto _ : state) {
        // The loop draws without ticking the runtime, so every iteration renders the same state of
        // the scene.
        frame.renderer->Draw(*frame.runtime, 1080, 1920);
        // SDL may queue draw commands. Flushing runs them inside the timed iteration instead of
        // leaving them for a later one.
        SDL_RenderFlush(frame.sdl);
        benchmark::DoNotOptimize(frame.surface->pixels);
    }
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

// The same frame with the shared 256 x 256 texture changed (and so uploaded) every frame.
void BM_SoftwareFrameWithTextureUpload(benchmark::State& state) {
    Frame frame;
    // Wraps from 255 back to 0, so the pixel written differs from the one of the frame before.
    std::uint8_t tick = 0;
    for (auto _ : state) {
        frame.live->SetPixel32(0, 0, {tick++, 0, 0, 255});
        frame.live->Apply();
        frame.renderer->Draw(*frame.runtime, 1080, 1920);
        SDL_RenderFlush(frame.sdl);
        benchmark::DoNotOptimize(frame.surface->pixels);
    }
}
BENCHMARK(BM_SoftwareFrameWithTextureUpload)->Unit(benchmark::kMillisecond);

}  // namespace
