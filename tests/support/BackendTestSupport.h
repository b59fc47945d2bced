/*
 * Draws small test scenes without a window and reads the picture back as pixels for exact
 * comparison. SceneShots owns an engine with one empty scene; tests fill it through Root() with
 * the placing helpers, then call Shot(), which has the headless backend write a PNG and ReadPng
 * load it again. A failure on that path comes back as an empty Png, so check Valid() before
 * reading pixels.
 */
#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/Renderer.h"
#include "platform/engine/Components.h"
#include "platform/engine/GameObject.h"
#include "support/EngineFixture.h"

namespace Engine {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in Color32's own
// namespace. The int casts make channels print as numbers rather than characters.
inline void PrintTo(const Color32& c, std::ostream* os) {
    *os << "rgba(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace Engine

namespace BackendTest {

// A PNG as written to disk: rows top first.
struct Png {
    int width = 0;
    int height = 0;
    std::vector<Engine::Color32> pixels;
    bool Valid() const { return width > 0 && height > 0; }
    // Does no bounds check. Row 0 is the top of the picture; in a 4-pixel-wide image, x = 2 and
    // row = 1 read index 1 * 4 + 2 = 6.
    Engine::Color32 At(int x, int row) const {
        return pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

inline Png ReadPng(const std::string& path) {
    Png png;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return png;
    // RGBA32 fixes the byte order as r, g, b, a on every platform, which the cast to Color32 below
    // relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return png;
    png.width = rgba->w;
    png.height = rgba->h;
    png.pixels.resize(static_cast<size_t>(png.width) * static_cast<size_t>(png.height));
    for (int y = 0; y < png.height; ++y) {
        // Rows are located by pitch, since SDL may pad a row beyond width * 4 bytes.
        const auto* row = static_cast<const Engine::Color32*>(
            static_cast<const void*>(static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch));
        std::copy(row, row + png.width, png.pixels.begin() + static_cast<std::ptrdiff_t>(y) * png.width);
    }
    SDL_FreeSurface(rgba);
    return png;
}

inline constexpr Engine::Color32 BLACK{0, 0, 0, 255};
inline constexpr Engine::Color32 RED{255, 0, 0, 255};
inline constexpr Engine::Color32 GREEN{0, 255, 0, 255};
inline constexpr Engine::Color32 BLUE{0, 0, 255, 255};
inline constexpr Engine::Color32 WHITE{255, 255, 255, 255};

// An object placed by its lower-left corner in canvas units (anchors and pivot at the lower left).
inline Engine::GameObject& Place(Engine::GameObject& parent, const std::string& name, Engine::Rect r) {
    auto& o = parent.CreateChild(name);
    o.rect.anchorMin = o.rect.anchorMax = {0.f, 0.f};
    o.rect.pivot = {0.f, 0.f};
    o.rect.anchoredPosition = {r.x, r.y};
    o.rect.sizeDelta = {r.w, r.h};
    return o;
}

// An object placed by its centre.
inline Engine::GameObject& PlaceCentred(Engine::GameObject& parent, const std::string& name,
                                        Engine::Vec2 centre, Engine::Vec2 size) {
    // Place stores the centre as the anchored position; moving the pivot to the middle then makes
    // that point the centre. Centre (50, 50) with size (20, 10) covers x 40 to 60 and y 45 to 55.
    auto& o = Place(parent, name, {centre.x, centre.y, size.x, size.y});
    o.rect.pivot = {0.5f, 0.5f};
    return o;
}

inline Engine::Image& AddRect(Engine::GameObject& parent, const std::string& name, Engine::Rect r,
                              Engine::Color c) {
    auto& image = Place(parent, name, r).AddComponent<Engine::Image>();
    image.color = c;
    return image;
}

inline Engine::TexturePtr SolidTexture(int w, int h, Engine::Color32 c) {
    auto t = std::make_shared<Engine::Texture>(w, h);
    for (auto& p : t->Pixels()) p = c;
    return t;
}

// A runtime with one empty live scene and a headless backend to photograph it.
class SceneShots {
  public:
    SceneShots() {
        env.UseScenes({"shot"}, [](Engine::Scene&) {});
        loaded = env.runtime->LoadSceneNow("shot");
    }
    Engine::GameObject& Root() { return env.runtime->ActiveScene()->Root(); }

    // Screenshot of the current frame at the given output size, read back from the file.
    Png Shot(int width = 1080, int height = 1920) {
        // The backend is kept between shots and rebuilt only when the requested size changes.
        if (!backend || width != width_ || height != height_) {
            backend = std::make_unique<Engine::HeadlessBackend>(1.0 / 60.0, width, height);
            width_ = width;
            height_ = height;
        }
        // Every shot overwrites the same file; earlier Png results stay valid because they hold
        // their own pixels.
        const std::string path = env.dir.File("shot.png");
        if (!backend->Screenshot(*env.runtime, path)) return {};
        return ReadPng(path);
    }

    // Declared before the backend, so the engine outlives it on destruction.
    TestSupport::EngineFixture env;
    std::unique_ptr<Engine::HeadlessBackend> backend;
    bool loaded = false;

  private:
    int width_ = 0;
    int height_ = 0;
};

}  // namespace BackendTest
