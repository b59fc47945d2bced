/*
 * Draws the runtime's scenes, and the log console over them, into an SDL renderer. Draw fits the
 * canvas to the output, walks the object trees, turns images, texts and particles into triangles
 * in a shared vertex and index batch, and Flush hands that batch to SDL or fills a plain rectangle
 * straight into the software surface. Prepare takes the same path with painting switched off, so
 * textures and texts are made ready early. Textures, texts and fonts sit in caches stamped with
 * the frame number; EndFrame moves that number on and drops what has gone unused, so it has to
 * come last.
 */
#include "platform/backend/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/backend/LogConsole.h"
#include "platform/engine/FrameWork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"

namespace Engine {

namespace {

constexpr const char* SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* SYSTEM_BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float PI = 3.14159265358979f;

// The log console, in canvas units: one row per line from the top of the canvas down.
constexpr float CONSOLE_FONT_SIZE = 22.f;
constexpr float CONSOLE_LINE_HEIGHT = 26.f;
constexpr float CONSOLE_PADDING = 12.f;
// Longer lines are cut when drawn (they run off the canvas anyway).
constexpr size_t CONSOLE_DRAWN_BYTES = 160;
constexpr Color CONSOLE_BACK{0.f, 0.f, 0.f, 0.7f};
constexpr Color CONSOLE_INFO{0.9f, 0.9f, 0.9f, 1.f};
constexpr Color CONSOLE_ERROR{1.f, 0.f, 0.f, 1.f};

// Keeps the part of a convex polygon where a*x + b*y + c >= 0.
std::vector<Vec2> ClipHalfPlane(const std::vector<Vec2>& poly, float a, float b, float c) {
    // Walks the edges once and keeps their order, so a convex input gives a convex output that can
    // be cut again or drawn as a fan.
    std::vector<Vec2> out;
    if (poly.empty()) return out;
    out.reserve(poly.size() + 2);
    auto side = [&](Vec2 p) { return a * p.x + b * p.y + c; };
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 p = poly[i];
        const Vec2 q = poly[(i + 1) % poly.size()];
        // The sign tells the side of the line, and a vertex exactly on it (0) counts as inside.
        const float sp = side(p), sq = side(q);
        if (sp >= 0.f) out.push_back(p);
        // The edge crosses the line, so sp and sq have different signs and the divisor cannot be
        // zero. With sp = 3 and sq = -1, t is 3 / 4 and the new vertex lies three quarters of the
        // way from p to q.
        if ((sp >= 0.f) != (sq >= 0.f)) {
            const float t = sp / (sp - sq);
            out.push_back(p + (q - p) * t);
        }
    }
    // Fewer than three vertices have no area; callers get an empty list instead and skip it.
    if (out.size() < 3) out.clear();
    return out;
}

// From the top-left corner round: SDL's software renderer recognises a quad in this order as a
// plain (much faster) stretched copy.
std::vector<Vec2> RectPolygon(const Rect& r) {
    return {{r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}, {r.x, r.y}};
}

// Builds the outline as four arcs, from the bottom right corner counter-clockwise with y up. The
// straight sides come from joining the end of one arc to the start of the next.
std::vector<Vec2> RoundedRectPolygon(const Rect& r, float radius, float pixelsPerUnit) {
    // The radius is held to half the shorter side so that neighbouring arcs cannot overlap: a 100
    // by 40 rectangle asked for radius 30 gets 20 and has fully round ends.
    const float rr = std::min({radius, r.w * 0.5f, r.h * 0.5f});
    if (rr <= 0.f) return RectPolygon(r);
    // One segment for about three output pixels of radius, within 2 to 16. A radius of 30 units at
    // scale 0.5 is 15 pixels and gives 5 segments.
    const int segments = std::clamp(static_cast<int>(rr * pixelsPerUnit / 3.f), 2, 16);
    const Vec2 centres[4] = {{r.x + r.w - rr, r.y + rr},
                             {r.x + r.w - rr, r.y + r.h - rr},
                             {r.x + rr, r.y + r.h - rr},
                             {r.x + rr, r.y + rr}};
    const float startAngles[4] = {-90.f, 0.f, 90.f, 180.f};
    std::vector<Vec2> out;
    out.reserve(4 * (segments + 1));
    for (int corner = 0; corner < 4; ++corner) {
        // Both ends of the arc are included, hence segments + 1 points a corner, as reserved
        // above.
        for (int i = 0; i <= segments; ++i) {
            const float deg =
                startAngles[corner] + 90.f * static_cast<float>(i) / static_cast<float>(segments);
            const float rad = deg * PI / 180.f;
            out.push_back(centres[corner] + Vec2{std::cos(rad), std::sin(rad)} * rr);
        }
    }
    return out;
}

// A radial fill that starts at the bottom and runs clockwise, measured in the rectangle's unit
// space as the engine's UI does (a quarter fill of a wide rectangle ends at its left-bottom corner
// direction scaled by the size). Returned as convex pieces of at most a quarter turn.
std::vector<std::vector<Vec2>> RadialPieces(const std::vector<Vec2>& poly, const Rect& r, float amount) {
    std::vector<std::vector<Vec2>> pieces;
    const Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    // An amount of 0.6 sweeps 216 degrees and is cut in three steps of 90, 90 and 36, starting at
    // -90, -180 and -270.
    const float sweep = amount * 360.f;
    float start = -90.f;
    float done = 0.f;
    // The small tolerance stops rounding in the sum from adding one more wedge of almost no width.
    while (done < sweep - 1e-4f) {
        // A wedge is the overlap of two half planes, which only works below half a turn; quarter
        // steps stay well under that and also keep the pieces convex.
        const float step = std::min(90.f, sweep - done);
        const float end = start - step;  // clockwise: decreasing angle
        const float ra = start * PI / 180.f, rb = end * PI / 180.f;
        // Scaling by the width and height turns unit-space angles into directions in the real
        // rectangle, so 45 degrees points at a corner whatever the proportions.
        const Vec2 dirA{std::cos(ra) * r.w, std::sin(ra) * r.h};
        const Vec2 dirB{std::cos(rb) * r.w, std::sin(rb) * r.h};
        // Inside the wedge: counter-clockwise of dirB and clockwise of dirA.
        auto piece = ClipHalfPlane(poly, -dirB.y, dirB.x, dirB.y * c.x - dirB.x * c.y);
        // Both cuts test the sign of the cross product between a direction and the vector from the
        // centre to the point; the constant term moves the line through the centre.
        piece = ClipHalfPlane(piece, dirA.y, -dirA.x, -c.x * dirA.y + c.y * dirA.x);
        if (!piece.empty()) pieces.push_back(std::move(piece));
        start = end;
        done += step;
    }
    return pieces;
}

}  // namespace

// Picks the larger scale at which the whole canvas still fits, and centres it. The axis with room
// to spare gets two equal bars, the other gets an offset of 0.
CanvasViewport CanvasViewport::Fit(int outputWidth, int outputHeight) {
    CanvasViewport v;
    // At least one pixel on each side keeps the scale above zero, which matters because text sizes
    // are divided by it later.
    v.outputWidth = std::max(outputWidth, 1);
    v.outputHeight = std::max(outputHeight, 1);
    v.scale = std::min(static_cast<float>(v.outputWidth) / CANVAS_WIDTH,
                       static_cast<float>(v.outputHeight) / CANVAS_HEIGHT);
    v.offsetX = (static_cast<float>(v.outputWidth) - CANVAS_WIDTH * v.scale) * 0.5f;
    v.offsetY = (static_cast<float>(v.outputHeight) - CANVAS_HEIGHT * v.scale) * 0.5f;
    return v;
}

void Renderer::SdlTextureDeleter::operator()(SDL_Texture* t) const {
    if (t) SDL_DestroyTexture(t);
}

void Renderer::FontDeleter::operator()(TTF_Font* f) const {
    if (f) TTF_CloseFont(f);
}

// The target and surface are borrowed: the destructor does not free them. The surface matters only
// together with the software flag, as the direct fill and the opaque copy need both.
Renderer::Renderer(SDL_Renderer* target, SDL_Surface* softwareSurface)
    : target_(target), surface_(softwareSurface) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(target_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // If SDL_ttf does not start, Font returns null from then on, so texts are left out while
    // images and particles are still drawn.
    if (TTF_Init() == 0)
        ttfReady_ = true;
    else
        Log::Error(std::string("Text drawing is off: SDL_ttf failed to start (") + TTF_GetError() + ")");
}

Renderer::~Renderer() {
    // Textures belong to the SDL renderer, so that renderer has to outlive this object. Fonts are
    // closed here because the members' own destruction would come after TTF_Quit.
    textures_.clear();
    texts_.clear();
    fonts_.clear();
    if (ttfReady_) TTF_Quit();
}

void Renderer::SetFontFiles(std::string regular, std::string bold) {
    regularFont_ = std::move(regular);
    boldFont_ = std::move(bold);
    fontsChosen_ = true;  // asset look-ups leave them alone
    // The cache keys hold size and style but not the file, so entries made from the former fonts
    // would otherwise still be found.
    fonts_.clear();
    texts_.clear();
}

void Renderer::UseAssetFonts(const std::string& assetRoot) {
    // Draw calls this every time. Fonts set by SetFontFiles win for good, and an asset root
    // already resolved costs only this comparison, so the disk is looked at again only when the
    // root changes.
    if (fontsChosen_ || (fontsResolved_ && fontsFrom_ == assetRoot)) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string game = assetRoot + "/fonts/game.ttf";
    const std::string gameBold = assetRoot + "/fonts/game_bold.ttf";
    // With the error code argument a missing or unreadable path gives false instead of an
    // exception.
    const bool hasGame = !assetRoot.empty() && fs::is_regular_file(game, ec);
    const bool hasGameBold = !assetRoot.empty() && fs::is_regular_file(gameBold, ec);
    regularFont_ = hasGame ? game : SYSTEM_FONT;
    // A game font without a bold cut is emboldened rather than mixed with another family.
    boldFont_ = hasGameBold ? gameBold : hasGame ? game : SYSTEM_BOLD_FONT;
    fontsFrom_ = assetRoot;
    fontsResolved_ = true;
    fonts_.clear();
    texts_.clear();
}

// Sets up the per-frame state, draws the scenes and then the console, and ends with cache upkeep.
// The drawing methods below read viewport_, step_ and stepShare_ from the object, so these are set
// before any of them runs.
void Renderer::Draw(Runtime& runtime, int outputWidth, int outputHeight, float stepShare) {
    const FrameWork::Timer timer(FrameWork::Draw);
    // The text budget in RenderText is counted for one draw, so both counters start afresh.
    textMsThisDraw_ = 0.0;
    textsThisDraw_ = 0;
    UseAssetFonts(runtime.GetAssets().Root());
    // Below 1, child objects are placed by a blend of their matrices for this step; at 1 they
    // stand at their current matrix.
    stepShare_ = std::clamp(stepShare, 0.f, 1.f);
    step_ = runtime.Steps();
    const CanvasViewport viewport = CanvasViewport::Fit(outputWidth, outputHeight);

    SDL_RenderSetClipRect(target_, nullptr);
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target_, 0, 0, 0, 255);
    // Prepare skips the clear as well, which leaves the picture already on the target untouched.
    if (rasterise_) SDL_RenderClear(target_);

    // Nothing is drawn into the bars beside the canvas.
    SDL_Rect clip;
    clip.x = static_cast<int>(std::lround(viewport.offsetX));
    clip.y = static_cast<int>(std::lround(viewport.offsetY));
    clip.w = static_cast<int>(std::lround(CANVAS_WIDTH * viewport.scale));
    clip.h = static_cast<int>(std::lround(CANVAS_HEIGHT * viewport.scale));
    SDL_RenderSetClipRect(target_, &clip);

    // The same order the pointer hit test uses: persistent objects above the active scene.
    for (Scene* scene : runtime.ScenesInDrawOrder()) DrawScene(*scene, viewport);
    if (console_ && console_->Visible()) {
        // DrawConsole places its rows through viewport_, which DrawScene sets only if there was a
        // scene to draw.
        viewport_ = viewport;
        DrawConsole(*console_);
    }

    SDL_RenderSetClipRect(target_, nullptr);
    // Outside Draw no step share applies, so a scene drawn on its own uses the objects' current
    // matrices.
    stepShare_ = 1.f;
    // Has to run before EndFrame: it stamps kept pictures with the present frame number, and
    // EndFrame decides by that stamp what to drop.
    KeepUploadsReady(runtime.Pictures());
    EndFrame();
}

// Runs a whole Draw in which uploads and text rendering happen as usual but Flush throws the
// triangles away. It counts as a frame for the caches, since Draw ends in EndFrame.
void Renderer::Prepare(Runtime& runtime, int outputWidth, int outputHeight, float stepShare) {
    const bool rasterise = rasterise_;
    rasterise_ = false;
    Draw(runtime, outputWidth, outputHeight, stepShare);
    // Puts back the former value rather than true, so a renderer whose painting was already off
    // stays that way.
    rasterise_ = rasterise;
}

void Renderer::KeepUploadsReady(const Prefetcher& pictures) {
    // A kept picture's upload stays while it is out of sight, and a kept picture decoded ahead is
    // uploaded now, one a frame, rather than with everything else in the frame that first shows it.
    bool uploaded = false;
    for (const auto& kept : pictures.Kept()) {
        const TexturePtr texture = kept.lock();
        if (!texture) continue;
        // The cache is keyed by address, and an address can be used again after a texture has
        // gone. Comparing the owner makes sure the entry is for this picture.
        if (auto it = textures_.find(texture.get());
            it != textures_.end() && it->second.owner.lock() == texture) {
            it->second.lastUsed = frame_;
        } else if (!uploaded && texture->Decoded()) {
            Upload(texture);
            // Further kept pictures wait for later frames, though the loop goes on so that those
            // already uploaded still get their stamp.
            uploaded = true;
        }
    }
}

// The root brings its own world matrix, so the identity passed here is not used for it; alpha
// starts at full and is only ever reduced on the way down.
void Renderer::DrawScene(Scene& scene, const CanvasViewport& viewport) {
    viewport_ = viewport;
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
    DrawObject(scene.Root(), Affine{}, 1.f, true);
}

void Renderer::EndFrame() {
    // Counting first means an entry goes at the end of its UNUSED_FRAMES-th frame in a row without
    // use. If the limit were 5, something last used in frame 10 would survive frame 14 and go at
    // the end of frame 15.
    ++frame_;
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A texture whose owner is gone can never be asked for again, so it does not wait for the
        // limit.
        if (it->second.owner.expired() || it->second.lastUsed + UNUSED_FRAMES < frame_)
            it = textures_.erase(it);
        else
            ++it;
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.lastUsed + UNUSED_FRAMES < frame_)
            it = texts_.erase(it);
        else
            ++it;
    }
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        // A text found in the cache does not touch its font, so a font can be closed while its
        // texts live on; Font opens it again when a new text needs it.
        if (it->second.lastUsed + UNUSED_FRAMES < frame_)
            it = fonts_.erase(it);
        else
            ++it;
    }
}

// Draws an object, then its children over it, depth first. An inactive or destroyed object hides
// its whole subtree.
void Renderer::DrawObject(GameObject& object, const Affine& parentWorld, float parentAlpha, bool isRoot) {
    if (!object.ActiveSelf() || object.IsDestroyed()) return;
    // The product of parent and local matrix is handed down the recursion, so each child is placed
    // with the blended positions of its ancestors rather than their stored ones.
    const Affine world = isRoot
                             ? object.WorldMatrix()
                             : parentWorld * (stepShare_ < 1.f ? object.BlendedLocalMatrix(step_, stepShare_)
                                                               : object.LocalMatrix());
    float alpha = parentAlpha;
    if (const auto* group = object.GetComponent<CanvasGroup>(); group && group->Enabled())
        alpha *= std::clamp(group->alpha, 0.f, 1.f);
    // An invisible subtree is not visited, so its textures and texts are neither uploaded nor
    // marked as used.
    if (alpha <= 0.f) return;

    // Components are drawn in list order, so a later one covers an earlier one on the same object.
    for (const auto& component : object.Components()) {
        if (!component->Enabled()) continue;
        switch (component->Kind()) {
            case ComponentKind::Image:
                DrawImage(object, static_cast<const Image&>(*component), world, alpha);
                break;
            case ComponentKind::Text:
                DrawText(object, static_cast<const Text&>(*component), world, alpha);
                break;
            case ComponentKind::ParticleEffect:
                // Particles get no matrix: their positions go straight through the viewport, so
                // moving the object does not by itself move particles already in the list.
                DrawParticles(static_cast<const ParticleEffect&>(*component), alpha);
                break;
            default:
                break;
        }
    }
    for (const auto& child : object.Children()) DrawObject(*child, world, alpha, false);
}

void Renderer::DrawImage(const GameObject& object, const Image& image, const Affine& world, float alpha) {
    Color color = image.color;
    color.a *= alpha;
    if (color.a <= 0.f) return;
    Rect r = object.LocalRect();
    // Written as a negated comparison so that NaN sizes are refused along with zero and negative
    // ones.
    if (!(r.w > 0.f) || !(r.h > 0.f)) return;

    Texture* texture = nullptr;
    TexturePtr owner;
    Rect source;
    // A texture set directly is shown whole and wins over a sprite, which shows only its own
    // region. With neither, the image is a plain coloured shape.
    if (image.texture) {
        owner = image.texture;
        source = {0.f, 0.f, static_cast<float>(owner->Width()), static_cast<float>(owner->Height())};
    } else if (image.sprite && image.sprite->texture) {
        owner = image.sprite->texture;
        source = image.sprite->rect;
    }
    SDL_Texture* sdl = nullptr;
    bool opaque = false;
    if (owner) {
        texture = owner.get();
        // A picture that cannot be shown draws nothing; falling through would paint a solid box in
        // its place.
        if (texture->Released() || texture->Width() <= 0 || texture->Height() <= 0) return;
        if (!(source.w > 0.f) || !(source.h > 0.f)) return;
        sdl = Upload(owner, &opaque);
        if (!sdl) return;
        // Shrinks the rectangle to the picture's proportions and places it by the pivot. A square
        // picture in a 200 by 100 rectangle becomes 100 wide, and with a pivot of 0.5 it moves
        // right by 50. The fills below then work on this smaller rectangle.
        if (image.preserveAspect) {
            const float aspect = source.w / source.h;
            const Vec2 pivot = object.rect.pivot;
            if (aspect > r.w / r.h) {
                const float h = r.w / aspect;
                r.y += (r.h - h) * pivot.y;
                r.h = h;
            } else {
                const float w = r.h * aspect;
                r.x += (r.w - w) * pivot.x;
                r.w = w;
            }
        }
    }

    // Rounded corners apply only to shapes without a picture; a picture keeps its four-corner
    // outline.
    std::vector<Vec2> polygon = (!owner && image.cornerRadius > 0.f)
                                    ? RoundedRectPolygon(r, image.cornerRadius, viewport_.scale)
                                    : RectPolygon(r);
    std::vector<std::vector<Vec2>> pieces;
    if (image.fillMethod == Image::FillMethod::None) {
        pieces.push_back(std::move(polygon));
    } else {
        const float amount = std::clamp(image.fillAmount, 0.f, 1.f);
        if (!(amount > 0.f)) return;
        switch (image.fillMethod) {
            case Image::FillMethod::Horizontal:
                // Keeps the left part, x up to r.x + amount * r.w: a quarter fill of a 200 wide
                // rectangle ends 50 units in.
                pieces.push_back(ClipHalfPlane(polygon, -1.f, 0.f, r.x + amount * r.w));
                break;
            case Image::FillMethod::Vertical:
                // Keeps the lower part, as y grows upwards in local space.
                pieces.push_back(ClipHalfPlane(polygon, 0.f, -1.f, r.y + amount * r.h));
                break;
            case Image::FillMethod::Radial:
                // A full fill stays one polygon, so it has no inner seams and can still take the
                // quick path for upright rectangles.
                if (amount >= 1.f)
                    pieces.push_back(std::move(polygon));
                else
                    pieces = RadialPieces(polygon, r, amount);
                break;
            case Image::FillMethod::None:
                break;
        }
    }

    // Texture coordinates: the source region (y up, rows uploaded top first) over the drawn rect.
    Rect uv{0.f, 0.f, 1.f, 1.f};
    if (texture) {
        const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
        uv.x = source.x / tw;
        uv.w = source.w / tw;
        // The height is negative because v runs downwards while y runs upwards. For a region at y
        // = 0, 32 high, in a texture 128 high, v goes from 1 at the bottom to 0.75 at the top.
        uv.y = 1.f - source.y / th;
        uv.h = -source.h / th;
    }
    const Color32 c32 = color.ToColor32();
    // The pieces share the one rectangle and texture region, so a partial fill cuts the picture
    // instead of squeezing it.
    for (const auto& piece : pieces) EmitPolygon(piece, world, c32, sdl, r, uv);
    Flush(sdl, opaque);
}

// Adds a convex polygon to the batch in output pixels; nothing is painted until Flush. Colour is
// the same at each vertex.
void Renderer::EmitPolygon(const std::vector<Vec2>& polygon, const Affine& world, Color32 color,
                           SDL_Texture* texture, const Rect& localRect, const Rect& uv) {
    if (polygon.size() < 3) return;
    // Indices count from the start of the shared batch, so this polygon's have to be offset by
    // what is already in it.
    const int base = static_cast<int>(vertices_.size());
    const SDL_Color c{color.r, color.g, color.b, color.a};
    // Stays true for four vertices as long as each has exactly the same x or y as the one before
    // it. A turned quad fails on its first edge.
    bool axisAligned = polygon.size() == 4;
    for (const Vec2& p : polygon) {
        const Vec2 out = viewport_.ToOutput(world.Apply(p));
        SDL_Vertex v;
        v.position = SDL_FPoint{out.x, out.y};
        v.color = c;
        if (texture) {
            // The place within the rectangle is taken from the local point, before the transform,
            // so turning or scaling the object leaves the texture coordinates alone.
            const float fx = (p.x - localRect.x) / localRect.w;
            const float fy = (p.y - localRect.y) / localRect.h;
            v.tex_coord = SDL_FPoint{uv.x + fx * uv.w, uv.y + fy * uv.h};
        } else {
            v.tex_coord = SDL_FPoint{0.f, 0.f};
        }
        if (axisAligned && vertices_.size() > static_cast<size_t>(base)) {
            const SDL_FPoint& prev = vertices_.back().position;
            axisAligned = prev.x == out.x || prev.y == out.y;
        }
        vertices_.push_back(v);
    }
    if (texture && !axisAligned) {
        // SDL's software renderer smears a texture over large turned triangles (and can crash on
        // them), so these are drawn as small pieces. Upright rectangles keep the fast path that copies them
        // whole.
        std::vector<SDL_Vertex> corners(vertices_.begin() + base, vertices_.end());
        // The whole polygon's vertices are taken back out, because the small triangles add their
        // own.
        vertices_.resize(static_cast<size_t>(base));
        for (size_t i = 1; i + 1 < corners.size(); ++i)
            EmitSmallTriangles(corners[0], corners[i], corners[i + 1]);
        return;
    }
    // A fan around the first vertex: five vertices give 0 1 2, 0 2 3 and 0 3 4. For a quad the
    // order is the one PlainRect looks for.
    for (size_t i = 1; i + 1 < polygon.size(); ++i) {
        indices_.push_back(base);
        indices_.push_back(base + static_cast<int>(i));
        indices_.push_back(base + static_cast<int>(i) + 1);
    }
}

// Splits a triangle until no side is longer than MAX_TEXTURED_EDGE, then adds it. With sides 300,
// 400 and 500 the first split cuts the 500 side, leaving pieces of 300, 250, 250 and 400, 250,
// 250.
void Renderer::EmitSmallTriangles(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    auto length = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        return std::hypot(p.position.x - q.position.x, p.position.y - q.position.y);
    };
    const float ab = length(a, b), bc = length(b, c), ca = length(c, a);
    if (std::max({ab, bc, ca}) <= MAX_TEXTURED_EDGE) {
        // Each small triangle brings its own three vertices; corners shared with a neighbour are
        // repeated.
        const int base = static_cast<int>(vertices_.size());
        for (const SDL_Vertex* v : {&a, &b, &c}) vertices_.push_back(*v);
        for (int i : {0, 1, 2}) indices_.push_back(base + i);
        return;
    }
    // Halve the longest side and draw the two halves.
    auto middle = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        // Colour is copied from one end, which is right because the corners of a polygon have one
        // colour. Position and texture coordinates are averaged together, so the picture keeps its
        // place across the cut.
        SDL_Vertex m = p;
        m.position = {(p.position.x + q.position.x) * 0.5f, (p.position.y + q.position.y) * 0.5f};
        m.tex_coord = {(p.tex_coord.x + q.tex_coord.x) * 0.5f, (p.tex_coord.y + q.tex_coord.y) * 0.5f};
        return m;
    };
    // On a tie the first side is cut. Both halves keep the winding of the triangle they came from.
    if (ab >= bc && ab >= ca) {
        const SDL_Vertex m = middle(a, b);
        EmitSmallTriangles(a, m, c);
        EmitSmallTriangles(m, b, c);
    } else if (bc >= ca) {
        const SDL_Vertex m = middle(b, c);
        EmitSmallTriangles(a, b, m);
        EmitSmallTriangles(a, m, c);
    } else {
        const SDL_Vertex m = middle(c, a);
        EmitSmallTriangles(a, b, m);
        EmitSmallTriangles(m, b, c);
    }
}

// Ends a batch: what was emitted since the last call must belong to this one texture. A plain
// rectangle goes to FillPlainRect first, and SDL draws it only if that declines.
void Renderer::Flush(SDL_Texture* texture, bool opaque) {
    if (rasterise_ && !indices_.empty() && !(!texture && FillPlainRect())) {
        if (texture && surface_ && software_) {
            // An opaque picture blended at full alpha comes out as its own pixels: a plain copy
            // gives the same and skips SDL's per-pixel blend.
            SDL_FRect rect;
            const SDL_Color c = vertices_.front().color;
            // The tint has to be white at full alpha as well, since any other tint changes the
            // pixels and a plain copy would lose it.
            const bool copy =
                opaque && c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255 && PlainRect(rect);
            // The mode is set both ways each time because the same texture may be drawn next with
            // a tint or at an angle.
            SDL_SetTextureBlendMode(texture, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        }
        SDL_RenderGeometry(target_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
    }
    // Cleared even when nothing was painted; otherwise the triangles of a Prepare would turn up in
    // the next batch.
    vertices_.clear();
    indices_.clear();
}

// Recognises a batch that is exactly one upright rectangle in one colour, and gives its area in
// output pixels. The area is written only when the answer is true.
bool Renderer::PlainRect(SDL_FRect& rect) const {
    if (vertices_.size() != 4 || indices_.size() != 6) return false;
    static constexpr int QUAD[6] = {0, 1, 2, 0, 2, 3};
    if (!std::equal(indices_.begin(), indices_.end(), QUAD)) return false;
    const SDL_Color c = vertices_[0].color;
    for (const SDL_Vertex& v : vertices_)
        if (v.color.r != c.r || v.color.g != c.g || v.color.b != c.b || v.color.a != c.a) return false;
    // Top left, top right, bottom right, bottom left (output rows grow downwards).
    const SDL_FPoint a = vertices_[0].position, b = vertices_[1].position, d = vertices_[2].position,
                     e = vertices_[3].position;
    // Exact comparison is wanted here: a slightly turned, mirrored or empty quad must take the
    // general path.
    if (!(a.y == b.y && b.x == d.x && d.y == e.y && e.x == a.x && a.x < b.x && a.y < e.y)) return false;
    rect = SDL_FRect{a.x, a.y, b.x - a.x, e.y - a.y};
    return true;
}

// Blends a plain rectangle straight into the surface's memory. True means the rectangle is dealt
// with, even if no pixel needed changing; false means nothing was written and SDL has to draw it.
bool Renderer::FillPlainRect() {
    SDL_FRect area;
    if (!surface_ || !software_ || !PlainRect(area)) return false;
    const SDL_PixelFormat* format = surface_->format;
    // The byte arithmetic below needs four whole bytes, one for each channel, with alpha present.
    // Joining the shifts with OR tests them together: the result divides by 8 only if each of them
    // does.
    if (format->BytesPerPixel != 4 || format->Rloss || format->Gloss || format->Bloss || format->Aloss ||
        !format->Amask || (format->Rshift | format->Gshift | format->Bshift | format->Ashift) % 8 != 0)
        return false;
    // Only the plain render state: no scaling, the viewport over the whole surface, blending on.
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    float scaleX = 0.f, scaleY = 0.f;
    SDL_Rect viewport;
    SDL_GetRenderDrawBlendMode(target_, &blend);
    SDL_RenderGetScale(target_, &scaleX, &scaleY);
    SDL_RenderGetViewport(target_, &viewport);
    // With any other state SDL would put the rectangle elsewhere or mix it differently, so it is
    // left to SDL.
    if (blend != SDL_BLENDMODE_BLEND || scaleX != 1.f || scaleY != 1.f || viewport.x != 0 ||
        viewport.y != 0 || viewport.w != surface_->w || viewport.h != surface_->h)
        return false;

    // The rectangle as SDL's software renderer queues it: each of x, y, w and h truncated, the
    // size at least one pixel; then cut to the clip rectangle and the surface.
    SDL_Rect rect{static_cast<int>(area.x), static_cast<int>(area.y), std::max(static_cast<int>(area.w), 1),
                  std::max(static_cast<int>(area.h), 1)};
    SDL_Rect bounds{0, 0, surface_->w, surface_->h};
    if (SDL_RenderIsClipEnabled(target_)) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(target_, &clip);
        // Entirely clipped away counts as done; returning false would only send it through SDL for
        // nothing.
        if (!SDL_IntersectRect(&bounds, &clip, &bounds)) return true;
    }
    if (!SDL_IntersectRect(&rect, &bounds, &rect)) return true;

    // SDL's blend: colour premultiplied by alpha, destination scaled by 255 - alpha, each
    // product divided by 255 with the remainder dropped ((v + 1 + (v >> 8)) >> 8 is v / 255 for
    // every product of two bytes).
    const SDL_Color c = vertices_.front().color;
    if (c.a == 0) return true;  // leaves every pixel as it is
    const unsigned alpha = c.a, inverse = 255u - alpha;
    // For example 128 * 255 = 32640 gives (32640 + 1 + 127) >> 8 = 128.
    auto div255 = [](unsigned v) { return (v + 1u + (v >> 8)) >> 8; };
    // What each byte of a pixel gets added, by the byte's place in the pixel.
    auto place = [](Uint8 shift) { return SDL_BYTEORDER == SDL_LIL_ENDIAN ? shift / 8 : 3 - shift / 8; };
    // Red 200 at alpha 128 adds 100; a destination byte of 50 keeps 127 * 50 / 255 = 24, so the
    // pixel becomes 124. The added part is at most alpha and the kept part at most 255 - alpha, so
    // the sum fits in a byte.
    unsigned char add[4] = {};
    // A shift of 0 is byte 0 of the pixel in memory on a little-endian machine and byte 3 on a
    // big-endian one.
    add[place(format->Rshift)] = static_cast<unsigned char>(div255(c.r * alpha));
    add[place(format->Gshift)] = static_cast<unsigned char>(div255(c.g * alpha));
    add[place(format->Bshift)] = static_cast<unsigned char>(div255(c.b * alpha));
    add[place(format->Ashift)] = static_cast<unsigned char>(alpha);

    // If the lock fails no pixel has been touched yet, so SDL can still draw the rectangle.
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return false;
    auto* pixels = static_cast<unsigned char*>(surface_->pixels);
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        // Rows are stepped by the pitch, which may be larger than the width times four.
        unsigned char* p = pixels + static_cast<size_t>(y) * static_cast<size_t>(surface_->pitch) +
                           static_cast<size_t>(rect.x) * 4;
        unsigned char* end = p + static_cast<size_t>(rect.w) * 4;
        // At full alpha nothing of the destination remains, so the pixel is simply written.
        if (inverse == 0) {
            for (; p != end; p += 4) std::memcpy(p, add, 4);
            continue;
        }
        for (; p != end; p += 4)
            for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(div255(inverse * p[k]) + add[k]);
    }
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    return true;
}

void Renderer::DrawText(const GameObject& object, const Text& text, const Affine& world, float alpha) {
    if (text.text.empty()) return;
    Color color = text.color;
    color.a *= alpha;
    if (color.a <= 0.f) return;
    // Text is rendered at its size in output pixels, not canvas units, so it stays sharp at any
    // scale; the minimum of 1 keeps the size usable for tiny labels.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize * viewport_.scale)));
    const Rect r = object.LocalRect();
    const int wrapWidth = std::max(0, static_cast<int>(std::lround(r.w * viewport_.scale)));
    const int fitSize = text.fit ? FitPixelSize(text, pixelSize, r) : pixelSize;
    // A fitted text is not wrapped, because its size was measured on the unbroken text.
    const TextEntry* entry = RenderText(text.text, text.bold, text.align, fitSize, text.fit ? 0 : wrapWidth);
    // Null covers a failed rendering as well as a text put off by the time budget; the latter is
    // tried again in the next draw.
    if (!entry) return;

    // The picture's pixels are turned back into canvas units, and the viewport multiplies them by
    // the same scale again, so an unscaled label is shown pixel for pixel.
    float w = static_cast<float>(entry->width) / viewport_.scale;
    float h = static_cast<float>(entry->height) / viewport_.scale;
    if (text.fit && w > 0.f && h > 0.f) {
        // What rounding of the size left over is taken off the picture.
        const float shrink = std::min({1.f, r.w / w, r.h / h});
        w *= shrink;
        h *= shrink;
    }
    float x = r.x + (r.w - w) * 0.5f;
    if (text.align == Text::Align::Left) x = r.x;
    if (text.align == Text::Align::Right) x = r.x + r.w - w;
    // Centred vertically; a text taller than its rectangle sticks out equally above and below.
    const Rect quad{x, r.y + (r.h - h) * 0.5f, w, h};
    // The cached picture is white, and the vertex colour tints it. A change of colour or fade
    // therefore needs no new rendering.
    EmitPolygon(RectPolygon(quad), world, color.ToColor32(), entry->sdl.get(), quad,
                Rect{0.f, 1.f, 1.f, -1.f});
    Flush(entry->sdl.get());
}

// Finds the size at which the text fits by measuring it once at full size and scaling. If 400
// pixels are needed at size 40 and 300 are there, room is 0.75 and the size becomes 30. It never
// enlarges, and a text that cannot be measured keeps its size.
int Renderer::FitPixelSize(const Text& text, int pixelSize, const Rect& r) {
    TTF_Font* font = Font(pixelSize, text.bold);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, text.text.c_str(), &w, &h) != 0 || w <= 0 || h <= 0) return pixelSize;
    const double room = std::min(r.w * viewport_.scale / w, r.h * viewport_.scale / h);
    if (room >= 1.0) return pixelSize;
    // Rounded down so that the result errs on the small side; DrawText takes off whatever still
    // sticks out.
    return std::max(1, static_cast<int>(std::floor(pixelSize * room)));
}

// Puts the effect's visible particles into a single batch with one texture, later ones over
// earlier ones.
void Renderer::DrawParticles(const ParticleEffect& effect, float alpha) {
    const auto& particles = effect.Particles();
    if (particles.empty()) return;
    const float s = viewport_.scale;
    // A sprite draws every particle as its picture; the texture's rows are uploaded top first.
    SDL_Texture* sdl = nullptr;
    Rect uv{0.f, 0.f, 0.f, 0.f};
    if (const auto& sprite = effect.sprite; sprite && sprite->texture && !sprite->texture->Released()) {
        const float tw = static_cast<float>(sprite->texture->Width());
        const float th = static_cast<float>(sprite->texture->Height());
        // If the upload fails sdl stays null, and the particles are drawn as plain coloured
        // squares.
        if (tw > 0.f && th > 0.f && (sdl = Upload(sprite->texture)))
            uv = {sprite->rect.x / tw, 1.f - sprite->rect.y / th, sprite->rect.w / tw, -sprite->rect.h / th};
    }
    for (const auto& p : particles) {
        // The effect fades each particle's colour over its life.
        const float a = std::clamp(p.color.a * alpha, 0.f, 1.f);
        if (a <= 0.f || !(p.size > 0.f)) continue;
        const Color32 c32 = Color{p.color.r, p.color.g, p.color.b, a}.ToColor32();
        const SDL_Color c{c32.r, c32.g, c32.b, c32.a};
        const Vec2 centre = viewport_.ToOutput(p.position);
        const float half = p.size * 0.5f * s;
        const int base = static_cast<int>(vertices_.size());
        // Output rows grow downwards: the first corner is the picture's top left.
        const SDL_FPoint corners[4] = {{centre.x - half, centre.y - half},
                                       {centre.x + half, centre.y - half},
                                       {centre.x + half, centre.y + half},
                                       {centre.x - half, centre.y + half}};
        // As uv.h is negative for a sprite, uv.y + uv.h is the top edge of its region.
        const SDL_FPoint tex[4] = {
            {uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y + uv.h}, {uv.x + uv.w, uv.y}, {uv.x, uv.y}};
        for (int i = 0; i < 4; ++i) vertices_.push_back(SDL_Vertex{corners[i], c, tex[i]});
        // A lone particle without a sprite therefore matches PlainRect and can be filled directly;
        // two or more go to SDL.
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    }
    Flush(sdl);
}

void Renderer::DrawConsole(const LogConsole& console) {
    const auto lines = console.Lines();
    // Room for at least one row is kept, so a visible console without lines still shows a strip.
    // Three lines take 24 + 78 = 102 units.
    const float height =
        CONSOLE_PADDING * 2.f + CONSOLE_LINE_HEIGHT * static_cast<float>(std::max<size_t>(lines.size(), 1));
    const Rect back{0.f, CANVAS_HEIGHT - height, CANVAS_WIDTH, height};
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
    EmitPolygon(RectPolygon(back), Affine{}, CONSOLE_BACK.ToColor32(), nullptr, back,
                Rect{0.f, 0.f, 1.f, 1.f});
    Flush(nullptr);

    const int pixelSize = std::max(1, static_cast<int>(std::lround(CONSOLE_FONT_SIZE * viewport_.scale)));
    // y grows upwards, so the rows step down from the top edge and the oldest line comes first.
    float top = CANVAS_HEIGHT - CONSOLE_PADDING;
    for (const auto& line : lines) {
        top -= CONSOLE_LINE_HEIGHT;
        // The row has already been counted, so a blank line leaves a gap.
        if (line.text.empty()) continue;
        std::string shown = line.text;
        if (shown.size() > CONSOLE_DRAWN_BYTES) {
            // If byte 160 is inside a character that starts at byte 159, the cut moves back to 159
            // and the whole character is left out.
            size_t cut = CONSOLE_DRAWN_BYTES;
            // Not inside a UTF-8 sequence.
            while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
            shown.resize(cut);
        }
        const TextEntry* entry = RenderText(shown, false, Text::Align::Left, pixelSize, 0);
        if (!entry) continue;
        const float w = static_cast<float>(entry->width) / viewport_.scale;
        const float h = static_cast<float>(entry->height) / viewport_.scale;
        // A text higher than its row is centred on it: 30 units in a row of 26 stick out by 2 on
        // each side.
        const Rect quad{CONSOLE_PADDING, top + (CONSOLE_LINE_HEIGHT - h) * 0.5f, w, h};
        const Color color = line.level == LogLevel::Error ? CONSOLE_ERROR : CONSOLE_INFO;
        EmitPolygon(RectPolygon(quad), Affine{}, color.ToColor32(), entry->sdl.get(), quad,
                    Rect{0.f, 1.f, 1.f, -1.f});
        Flush(entry->sdl.get());
    }
}

// Returns the SDL texture for a picture, making it or refreshing its pixels as needed, or null if
// SDL cannot make one. The result belongs to the cache and must not be kept beyond the frame.
SDL_Texture* Renderer::Upload(const TexturePtr& texture, bool* opaque) {
    auto it = textures_.find(texture.get());
    if (it != textures_.end() && it->second.owner.lock() != texture) {
        // A new texture at the address of one that has gone.
        textures_.erase(it);
        it = textures_.end();
    }
    if (it == textures_.end()) it = textures_.emplace(texture.get(), TextureEntry{}).first;
    TextureEntry& e = it->second;
    e.lastUsed = frame_;
    const int w = texture->Width(), h = texture->Height();
    // SDL's software triangle filler samples textures under 4 pixels on a side wrongly, so those
    // are uploaded with every pixel repeated (the picture is the same).
    const int kx = software_ && w < 4 ? (4 + w - 1) / w : 1;
    const int ky = software_ && h < 4 ? (4 + h - 1) / h : 1;
    // Only widths and heights below 4 are repeated: 3 becomes 6 and 1 becomes 4. Texture
    // coordinates are fractions of the whole, so they hold for the larger copy too.
    const int uw = w * kx, uh = h * ky;
    // A texture made or refreshed counts as one upload of the frame.
    std::optional<FrameWork::Timer> timer;
    // An SDL texture cannot change its size, so a picture with new dimensions gets a new one.
    if (!e.sdl || e.width != w || e.height != h) {
        timer.emplace(FrameWork::Upload);
        e.sdl.reset(SDL_CreateTexture(target_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, uw, uh));
        if (!e.sdl) {
            Log::Error("Could not create a " + std::to_string(w) + "x" + std::to_string(h) + " texture '" +
                       texture->name + "' (SDL: " + SDL_GetError() + ")");
            // No failed entry is kept, so the next draw of this picture tries again.
            textures_.erase(it);
            return nullptr;
        }
        SDL_SetTextureBlendMode(e.sdl.get(), SDL_BLENDMODE_BLEND);
        if (!e.copy.Held()) e.copy = UploadedCopy(texture);
        e.owner = texture;
        e.width = w;
        e.height = h;
        e.version = 0;
        // Set to the opposite of what is wanted, so the comparison at the end finds a difference
        // and gives the new texture its scale mode.
        e.filter = texture->filterMode == FilterMode::Point ? FilterMode::Bilinear : FilterMode::Point;
    }
    if (e.version != texture->Version()) {
        // A texture just made has its timer running already; a second one would count the same
        // upload twice.
        if (!timer) timer.emplace(FrameWork::Upload);
        // Rows are kept bottom first; SDL wants the top row first. They go over in bands, so the
        // turned copy never holds more than a band of a large picture.
        const auto& src = texture->PixelsToCopy();
        // Only the software surface's copy shortcut asks.
        e.opaque = surface_ && std::all_of(src.begin(), src.end(), [](Color32 p) { return p.a == 255; });
        // If the limit were 1000 pixels, a 300 wide picture would go over three rows at a time. A
        // row wider than the limit still goes, alone.
        const int band = std::max(1, static_cast<int>(UPLOAD_BAND_PIXELS / static_cast<size_t>(uw)));
        scratch_.resize(static_cast<size_t>(uw) * static_cast<size_t>(std::min(band, uh)));
        for (int top = 0; top < uh; top += band) {
            const int rows = std::min(band, uh - top);
            for (int y = top; y < top + rows; ++y) {
                // With h = 2 and ky = 2, output rows 0 and 1 read source row 1, the top one, and
                // rows 2 and 3 read source row 0.
                const Color32* row =
                    src.data() + static_cast<size_t>(h - 1 - y / ky) * static_cast<size_t>(w);
                Color32* out = scratch_.data() + static_cast<size_t>(y - top) * static_cast<size_t>(uw);
                if (kx == 1)
                    std::memcpy(out, row, static_cast<size_t>(w) * sizeof(Color32));
                else
                    for (int x = 0; x < uw; ++x) out[x] = row[x / kx];
            }
            const SDL_Rect area{0, top, uw, rows};
            SDL_UpdateTexture(e.sdl.get(), &area, scratch_.data(), uw * static_cast<int>(sizeof(Color32)));
        }
        e.version = texture->Version();
        ++uploads_;
    }
    // The uploaded copy is all a picture nobody reads needs: its file's pixels are decoded again
    // if it has to be uploaded anew.
    texture->DropPixels();
    // The answer comes from the last time pixels were copied, so it is known even when nothing was
    // uploaded now.
    if (opaque) *opaque = e.opaque;
    if (e.filter != texture->filterMode) {
        SDL_SetTextureScaleMode(e.sdl.get(), texture->filterMode == FilterMode::Point ? SDL_ScaleModeNearest
                                                                                      : SDL_ScaleModeLinear);
        e.filter = texture->filterMode;
    }
    return e.sdl.get();
}

// Hands out the font for a size and weight, opened on first use and owned by the cache.
TTF_Font* Renderer::Font(int pixelSize, bool bold) {
    if (!ttfReady_) return nullptr;
    const auto key = std::make_pair(pixelSize, bold);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        // Reached when neither SetFontFiles nor UseAssetFonts has chosen files, as when a scene is
        // drawn without Draw.
        if (regularFont_.empty()) {
            regularFont_ = SYSTEM_FONT;
            boldFont_ = SYSTEM_BOLD_FONT;
        }
        const std::string& file = bold ? boldFont_ : regularFont_;
        FontEntry entry;
        entry.font.reset(TTF_OpenFont(file.c_str(), pixelSize));
        if (!entry.font) {
            // The empty entry is stored all the same, so a missing file is reported once while the
            // entry lives, not for each text.
            Log::Error("Could not open the font " + file + " (" + TTF_GetError() + ")");
        } else if (bold && file == regularFont_) {
            // Bold is made artificially only when there is no separate bold file; a real bold cut
            // would otherwise be thickened twice.
            TTF_SetFontStyle(entry.font.get(), TTF_STYLE_BOLD);
        }
        it = fonts_.emplace(key, std::move(entry)).first;
    }
    it->second.lastUsed = frame_;
    return it->second.font.get();
}

// Gives the picture of a text from the cache or renders it now. The key holds what shapes the
// picture; colour is not in it, because that is applied when drawing.
const Renderer::TextEntry* Renderer::RenderText(const std::string& text, bool bold, Text::Align align,
                                                int pixelSize, int wrapWidth) {
    TextKey key{text, pixelSize, bold, wrapWidth, static_cast<int>(align)};
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        // An entry without a texture is a remembered failure: the answer is null without another
        // attempt until the entry ages out.
        return it->second.sdl ? &it->second : nullptr;
    }
    // The first new text of a draw always goes through, so there is progress even on a tiny
    // budget; a budget of 0 sets no limit. With 4 ms and texts of 3 ms, two are rendered and the
    // third is refused. Nothing is cached for it, so it is asked for again.
    if (textBudgetMs_ > 0.0 && textsThisDraw_ > 0 && textMsThisDraw_ >= textBudgetMs_) return nullptr;
    const auto started = std::chrono::steady_clock::now();
    // The destructor books the time on the way out, so failed renderings count against the budget
    // too.
    struct Spent {
        Renderer& r;
        std::chrono::steady_clock::time_point started;
        ~Spent() {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            r.textMsThisDraw_ += ms;
            ++r.textsThisDraw_;
            FrameWork::Current().Add(FrameWork::Text, ms);
        }
    } spent{*this, started};
    TextEntry entry;
    entry.lastUsed = frame_;
    if (TTF_Font* font = Font(pixelSize, bold)) {
        // Lines break at newlines; a line wider than the label also breaks between words.
        int lineWrap = 0;
        // Wrapping is switched on only if some line is really too wide. Without a space there is
        // nowhere to break between words, so the measuring is skipped.
        if (wrapWidth > 0 && text.find(' ') != std::string::npos) {
            size_t start = 0;
            while (start <= text.size()) {
                // Without a further newline the search gives npos, which becomes the end of the
                // text; start then passes the end and the loop stops.
                const size_t end = std::min(text.find('\n', start), text.size());
                int w = 0, h = 0;
                const std::string line = text.substr(start, end - start);
                if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0 && w > wrapWidth) {
                    lineWrap = wrapWidth;
                    break;
                }
                start = end + 1;
            }
        }
        const int wrappedAlign = align == Text::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                 : align == Text::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER;
        // Alignment is a setting of the font, and the font is shared between texts, so it is set
        // before each rendering.
        TTF_SetFontWrappedAlign(font, wrappedAlign);
        const SDL_Color white{255, 255, 255, 255};
        if (SDL_Surface* surface =
                TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(lineWrap))) {
            entry.sdl.reset(SDL_CreateTextureFromSurface(target_, surface));
            entry.width = surface->w;
            entry.height = surface->h;
            SDL_FreeSurface(surface);
            if (entry.sdl) {
                SDL_SetTextureBlendMode(entry.sdl.get(), SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(entry.sdl.get(), SDL_ScaleModeLinear);
            }
        }
    }
    // Stored even without a texture, which is what makes a failure remembered.
    it = texts_.emplace(std::move(key), std::move(entry)).first;
    return it->second.sdl ? &it->second : nullptr;
}

// Copies the target's pixels into a temporary surface and writes them as a PNG. False covers bad
// arguments, a failed read and a failed write; after a failed read no file is written.
bool SaveRenderTargetPng(SDL_Renderer* target, int width, int height, const std::string& path) {
    if (!target || width <= 0 || height <= 0) return false;
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) return false;
    // The renderer's own output is opaque and a window's read-back may leave alpha undefined:
    // the file keeps the colour alone.
    const bool ok =
        SDL_RenderReadPixels(target, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0 &&
        WritePng(path, width, height, static_cast<const unsigned char*>(shot->pixels),
                 static_cast<size_t>(shot->pitch), PngPixels::Rgb);
    SDL_FreeSurface(shot);
    return ok;
}

}  // namespace Engine
