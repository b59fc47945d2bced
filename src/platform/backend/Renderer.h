#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Texture.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_FRect;
struct _TTF_Font;

namespace Engine {

class Runtime;
class GameObject;
class Scene;
class LogConsole;
class Prefetcher;

// Where the 1080 x 1920 reference canvas (y up) sits in an output of some pixel size (y down):
// scaled uniformly to fit and centred, with bars on the two remaining sides.
struct CanvasViewport {
    float scale = 1.f;
    float offsetX = 0.f;
    float offsetY = 0.f;
    int outputWidth = static_cast<int>(CANVAS_WIDTH);
    int outputHeight = static_cast<int>(CANVAS_HEIGHT);

    static CanvasViewport Fit(int outputWidth, int outputHeight);
    Vec2 ToOutput(Vec2 canvas) const {
        return {offsetX + canvas.x * scale, offsetY + (CANVAS_HEIGHT - canvas.y) * scale};
    }
    Vec2 ToCanvas(Vec2 output) const {
        return {(output.x - offsetX) / scale, CANVAS_HEIGHT - (output.y - offsetY) / scale};
    }
};

// Draws the scene trees of a Runtime into an SDL_Renderer (window or software surface).
// Uploaded textures, fonts and rendered texts are cached per renderer.
//
// Given the surface a software renderer draws into, the renderer takes two shortcuts that leave
// every pixel as SDL would draw it: a rectangle of one colour is filled straight into the surface
// (SDL's blended fill goes through its generic per-pixel format code), and an opaque picture drawn
// upright and untinted is copied without blending.
class Renderer {
  public:
    explicit Renderer(SDL_Renderer* target, SDL_Surface* softwareSurface = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the output and draws the active scene, then the persistent objects above it. With a
    // `stepShare` below 1 (a frame between two simulation steps) what moved in the last step is
    // drawn that share of the way from where it was to where it is.
    void Draw(Runtime& runtime, int outputWidth, int outputHeight, float stepShare = 1.f);
    // Draws one scene tree over what is already there (for tools and benchmarks).
    void DrawScene(Scene& scene, const CanvasViewport& viewport);
    // Drops cache entries that were not used for a while or whose texture has gone.
    void EndFrame();
    // Everything Draw does but the drawing: the pictures uploaded and the texts rendered that the
    // frame would show, so that the next Draw of it has only its drawing left.
    void Prepare(Runtime& runtime, int outputWidth, int outputHeight, float stepShare = 1.f);

    // Off: the draw list is built (tree walk, geometry, uploads) but nothing reaches the target,
    // which is how benchmarks weigh the walk apart from the rasteriser.
    void SetRasterise(bool rasterise) { rasterise_ = rasterise; }

    // The log console drawn over the canvas while it is visible; nullptr for none. Not owned.
    void SetConsole(const LogConsole* console) { console_ = console; }

    // Fonts: the game's fonts when the asset folder has them, the system's DejaVu otherwise.
    void SetFontFiles(std::string regular, std::string bold);
    void UseAssetFonts(const std::string& assetRoot);

    size_t CachedTextureCount() const { return textures_.size(); }
    size_t CachedTextCount() const { return texts_.size(); }
    size_t OpenFontCount() const { return fonts_.size(); }
    // Textures uploaded (created or refreshed) since the renderer was made.
    std::uint64_t Uploads() const { return uploads_; }

    // Cache entries not drawn for this many frames are released.
    static constexpr std::uint64_t UNUSED_FRAMES = 300;

    // The time one Draw may spend rendering new texts; texts still new after it wait for the next
    // Draw (0: no limit). The first new text of a Draw is always rendered. The browser build has a
    // limit: it renders on the page's one thread, where a screen opening with a dozen new labels
    // would otherwise make one long frame; there a label may show a frame or two late.
#ifdef __EMSCRIPTEN__
    static constexpr double DEFAULT_TEXT_BUDGET_MS = 3.0;
#else
    static constexpr double DEFAULT_TEXT_BUDGET_MS = 0.0;
#endif
    void SetTextBudget(double milliseconds) {
        textBudgetMs_ = milliseconds;
    }

  private:
    struct SdlTextureDeleter {
        void operator()(SDL_Texture* t) const;
    };
    struct FontDeleter {
        void operator()(_TTF_Font* f) const;
    };
    using SdlTexturePtr = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;

    // Marks a texture as having an uploaded copy for as long as its cache entry lives.
    class UploadedCopy {
      public:
        UploadedCopy() = default;
        explicit UploadedCopy(const TexturePtr& texture) : texture_(texture) { texture->AddUploadedCopy(); }
        UploadedCopy(UploadedCopy&& o) noexcept : texture_(std::move(o.texture_)) {}
        UploadedCopy& operator=(UploadedCopy&& o) noexcept {
            if (this != &o) {
                Reset();
                texture_ = std::move(o.texture_);
            }
            return *this;
        }
        UploadedCopy(const UploadedCopy&) = delete;
        UploadedCopy& operator=(const UploadedCopy&) = delete;
        ~UploadedCopy() { Reset(); }
        bool Held() const { return !texture_.expired(); }

      private:
        void Reset() {
            if (auto t = texture_.lock()) t->RemoveUploadedCopy();
            texture_.reset();
        }
        std::weak_ptr<Texture> texture_;
    };
    struct TextureEntry {
        std::weak_ptr<Texture> owner;
        UploadedCopy copy;
        SdlTexturePtr sdl;
        std::uint64_t version = 0;
        int width = 0;
        int height = 0;
        FilterMode filter = FilterMode::Bilinear;
        bool opaque = false;  // every uploaded pixel has alpha 255
        std::uint64_t lastUsed = 0;
    };
    struct TextKey {
        std::string text;
        int pixelSize;
        bool bold;
        int wrapWidth;
        int align;
        bool operator<(const TextKey& o) const {
            return std::tie(text, pixelSize, bold, wrapWidth, align) <
                   std::tie(o.text, o.pixelSize, o.bold, o.wrapWidth, o.align);
        }
    };
    struct TextEntry {
        SdlTexturePtr sdl;  // white glyphs, tinted when drawn
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };

    void DrawObject(GameObject& object, const Affine& parentWorld, float parentAlpha, bool isRoot);
    void DrawImage(const GameObject& object, const Image& image, const Affine& world, float alpha);
    void DrawText(const GameObject& object, const Text& text, const Affine& world, float alpha);
    // The largest size up to pixelSize at which a fitting text's line fits its rectangle.
    int FitPixelSize(const Text& text, int pixelSize, const Rect& rect);
    void DrawParticles(const ParticleEffect& effect, float alpha);
    void DrawConsole(const LogConsole& console);
    // Fills a convex polygon given in the object's local space.
    void EmitPolygon(const std::vector<Vec2>& polygon, const Affine& world, Color32 color,
                     SDL_Texture* texture, const Rect& localRect, const Rect& uv);
    // Draws the batched triangles; `opaque`: the texture's pixels all have alpha 255.
    void Flush(SDL_Texture* texture, bool opaque = false);
    // The batch as one upright rectangle of one colour, in the corner order SDL's software
    // renderer fills as a rectangle; false for any other batch.
    bool PlainRect(SDL_FRect& rect) const;
    // Fills the batch's rectangle into surface_ as SDL's software renderer blends a filled
    // rectangle; false (nothing drawn) when the batch or the render state is not that case.
    bool FillPlainRect();
    // Longest side, in output pixels, of the triangles a turned textured picture is cut into.
    static constexpr float MAX_TEXTURED_EDGE = 256.f;
    // Pixels turned top row first per band of an upload.
    static constexpr size_t UPLOAD_BAND_PIXELS = 1 << 16;
    void EmitSmallTriangles(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);

    // The texture's pixels in the target, uploaded when they changed; `opaque` (when given) is
    // set to whether every pixel has alpha 255.
    SDL_Texture* Upload(const TexturePtr& texture, bool* opaque = nullptr);
    void KeepUploadsReady(const Prefetcher& pictures);
    _TTF_Font* Font(int pixelSize, bool bold);
    const TextEntry* RenderText(const std::string& text, bool bold, Text::Align align, int pixelSize,
                                int wrapWidth);

    SDL_Renderer* target_;
    SDL_Surface* surface_;  // what target_ draws into, when known; not owned
    const LogConsole* console_ = nullptr;
    CanvasViewport viewport_;
    float stepShare_ = 1.f;
    std::uint64_t step_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t uploads_ = 0;
    std::unordered_map<const Texture*, TextureEntry> textures_;
    std::map<TextKey, TextEntry> texts_;
    double textBudgetMs_ = DEFAULT_TEXT_BUDGET_MS;
    double textMsThisDraw_ = 0.0;
    int textsThisDraw_ = 0;
    struct FontEntry {
        std::unique_ptr<_TTF_Font, FontDeleter> font;  // null when the font could not be opened
        std::uint64_t lastUsed = 0;
    };
    std::map<std::pair<int, bool>, FontEntry> fonts_;
    std::string regularFont_;
    std::string boldFont_;
    std::string fontsFrom_;  // asset root the font files were looked up in
    bool fontsResolved_ = false;
    bool fontsChosen_ = false;  // set by SetFontFiles
    bool ttfReady_ = false;
    bool software_ = false;
    bool rasterise_ = true;
    std::vector<Color32> scratch_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

// Reads back what `target` has drawn (w x h pixels) and writes it as a PNG; false on failure.
bool SaveRenderTargetPng(SDL_Renderer* target, int width, int height, const std::string& path);

}  // namespace Engine
