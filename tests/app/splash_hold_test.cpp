// The splash makes the game scene's pictures ready before it gives way.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "app/Game.h"
#include "game/GameRoot.h"
#include "platform/backend/Loop.h"
#include "platform/backend/Renderer.h"
#include "platform/backend/SdlBackend.h"
#include "platform/engine/Components.h"
#include "support/BuildPaths.h"
#include "support/SeededOptions.h"
#include "support/TempDir.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;
constexpr double SHOW_SECONDS = 1.2;  // the splash's show animation

std::unique_ptr<App::Game> OpenGame(const std::string& dataDir) {
    std::string error;
    auto game = App::Game::Create(TestSupport::SeededOptions(dataDir, 7), error);
    EXPECT_TRUE(game) << error;
    return game;
}

bool InGameScene(Engine::Runtime& rt) {
    const Engine::Scene* scene = rt.ActiveScene();
    return scene && scene->Name() == App::Game::GAME_SCENE;
}

// A software renderer over a surface of the canvas's size.
struct Screen {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    std::unique_ptr<Engine::Renderer> renderer = std::make_unique<Engine::Renderer>(sdl);
    ~Screen() {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
};

// The splash drawn every frame at 60 and 144 Hz, or not drawn at all (a headless run): when the
// game scene is first drawn, no picture of its scene file on a shown object is left to decode,
// and the splash gave way when its animation ended.
TEST(SplashHold, TheGameSceneIsFirstDrawnWithNoPictureLeftToDecode) {
    for (const auto& [frame, drawn] :
         {std::pair{1.0 / 60.0, true}, std::pair{1.0 / 144.0, true}, std::pair{1.0 / 60.0, false}}) {
        SCOPED_TRACE(testing::Message() << frame << (drawn ? " drawn" : " not drawn"));
        TestSupport::TempDir data;
        auto game = OpenGame(data.Path());
        ASSERT_TRUE(game->Open(App::Game::SPLASH_SCENE));
        auto& rt = game->Runtime();
        Screen screen;
        double shown = 0;
        while (!InGameScene(rt) && shown < 10.0) {
            if (drawn) screen.renderer->Draw(rt, 1080, 1920);
            rt.Tick(frame);
            shown += frame;
        }
        ASSERT_TRUE(InGameScene(rt));
        EXPECT_LE(shown, SHOW_SECONDS + 2 * frame);

        // Pictures of the scene file, still shown by the images that the file gave them to.
        auto& assets = rt.GetAssets();
        std::ifstream in(std::string(BLENDORA_TEST_ASSETS) + "/scenes/game.json");
        const std::string sceneFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int checked = 0;
        for (const auto* image : rt.ActiveScene()->Root().GetComponentsInChildren<Engine::Image>(false)) {
            if (!image->sprite || image->texture || !image->sprite->texture) continue;
            const auto& texture = image->sprite->texture;
            const std::string& file = texture->SourceFile();
            const auto at = file.find("/atlases/");
            if (at == std::string::npos) continue;
            // atlases/<atlas>/<sprite>.png: the same texture as the atlas's own is the file's.
            const std::string rest = file.substr(at + 9);
            const auto slash = rest.find('/');
            const auto atlas = assets.LoadAtlas(rest.substr(0, slash));
            const auto own = atlas ? atlas->GetSprite(image->sprite->name) : nullptr;
            if (!own || own->texture != texture) continue;
            // Only the pictures the scene file names (others are chosen by the level's start).
            if (sceneFile.find("\"atlas:" + rest.substr(0, slash) + "/" +
                               std::filesystem::path(file).stem().string() + "\"") == std::string::npos)
                continue;
            ++checked;
            EXPECT_TRUE(texture->HasUploadedCopy() || texture->Decoded()) << file << " is left to decode";
        }
        EXPECT_GT(checked, 0);
    }
}

// The game's window, noting what the first picture of the game scene cost the renderer.
class NotedWindow : public Engine::SdlBackend {
  public:
    void Present(Engine::Runtime& rt) override {
        const Engine::Renderer& renderer = *WindowRenderer();
        const bool first = InGameScene(rt) && !shown;
        const Counts before{renderer.OpenFontCount(), renderer.CachedTextCount(), renderer.Uploads()};
        SdlBackend::Present(rt);
        if (!first) return;
        shown = true;
        fonts = renderer.OpenFontCount() - before.fonts;
        texts = renderer.CachedTextCount() - before.texts;
        uploads = renderer.Uploads() - before.uploads;
    }
    struct Counts {
        size_t fonts;
        size_t texts;
        std::uint64_t uploads;
    };
    bool shown = false;
    size_t fonts = 0, texts = 0;
    std::uint64_t uploads = 0;
};

// In the game's window, through the game's loop: the splash gives way when its animation ends;
// the frame that builds the game scene shows nothing new; the next starts it and makes its first
// picture ready; so the frame that first shows the game scene has no picture of its own left to
// upload, no text to render and no font to open.
TEST(SplashHold, TheGameScenesFirstPictureInTheWindowHasOnlyItsDrawingLeft) {
    TestSupport::TempDir data;
    auto game = OpenGame(data.Path());
    NotedWindow window;
    std::string error;
    ASSERT_TRUE(window.Init(error)) << error;
    auto& rt = game->Runtime();
    ASSERT_TRUE(game->Open(App::Game::SPLASH_SCENE));
    double builtAt = -1;
    // Xvfb has no vsync: frames come as fast as they are drawn; the splash takes its real 1.2 s.
    for (int frame = 0; frame < 100000 && !window.shown; ++frame) {
        ASSERT_EQ(Engine::RunFrames(window, rt, 1), 0);
        if (InGameScene(rt) && builtAt < 0) builtAt = rt.Time().GameTime();
    }
    ASSERT_TRUE(window.shown);
    EXPECT_LE(builtAt, SHOW_SECONDS + 2 * FRAME) << "the splash gave way late";
    EXPECT_EQ(window.fonts, 0u) << "fonts were opened";
    EXPECT_EQ(window.texts, 0u) << "texts were rendered";
    // At most the one upload a frame of the pictures kept ready for later (the level's end).
    EXPECT_LE(window.uploads, 1u) << "pictures were uploaded";
}

}  // namespace
