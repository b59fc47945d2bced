/*
 * Draws small scenes through the renderer and reads single pixels back, so each test states a
 * drawing rule as colours at known points. Most tests place objects under Root(), take a Shot()
 * and look up canvas points with CanvasPixel, which turns the canvas's upward y into the file's
 * downward rows; text is measured with Lit instead, since its exact pixels depend on the font. The
 * tests of texture uploads, text budgets and surface shortcuts call Renderer::Draw themselves,
 * because caches age by draws and start empty in a new Renderer. Those that build their own SDL
 * renderer must end the Renderer's life before destroying it.
 */
#include "platform/backend/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <random>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Prefetcher.h"
#include "support/BackendTestSupport.h"
#include "support/PatternTexture.h"

using namespace BackendTest;
using Engine::Color;
using Engine::Color32;
using Engine::Image;
using Engine::Rect;
using Engine::Vec2;

namespace {

// The canvas height, used to flip y. It matches a row of the shot just at full size, where one
// canvas unit is one pixel.
constexpr int CANVAS_ROWS = 1920;

// The pixel under a canvas point in a full-size (1080 x 1920) shot: canvas y runs up, rows down.
Color32 CanvasPixel(const Png& png, float x, float y) {
    // Canvas row 0 is the last file row, hence the - 1: canvas y 275 becomes row 1920 - 1 - 275 =
    // 1644.
    return png.At(static_cast<int>(x), static_cast<int>(CANVAS_ROWS - 1 - static_cast<int>(y)));
}

// Leaves alpha out of the comparison. The tolerance takes up rounding in blends: half of 255 is
// 127.5, which may come out as 127 or 128.
bool Near(Color32 a, Color32 b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The extremes start beyond any picture, so the first lit pixel replaces them. With nothing lit,
// count is 0, the minimums stay huge and the maximums stay -1, so check count before trusting the
// bounds.
struct LitStats {
    int count = 0;
    double meanX = 0.0;
    int minRow = 1 << 30;
    int maxRow = -1;
    int minX = 1 << 30;
    int maxX = -1;
    int maxR = 0, maxG = 0, maxB = 0;
};

// Measures what was drawn on a black background: how many pixels are lit, where they lie and their
// strongest channels. The rows are file rows, counted from the top.
LitStats Lit(const Png& png) {
    LitStats s;
    double sumX = 0.0;
    for (int row = 0; row < png.height; ++row)
        for (int x = 0; x < png.width; ++x) {
            const Color32 c = png.At(x, row);
            // Drops the faint rim of smoothed letters: a pixel of 20, 20, 19 sums to 59 and is
            // skipped, one of 20, 20, 20 counts.
            if (c.r + c.g + c.b < 60) continue;
            ++s.count;
            sumX += x;
            s.minRow = std::min(s.minRow, row);
            s.maxRow = std::max(s.maxRow, row);
            s.minX = std::min(s.minX, x);
            s.maxX = std::max(s.maxX, x);
            s.maxR = std::max<int>(s.maxR, c.r);
            s.maxG = std::max<int>(s.maxG, c.g);
            s.maxB = std::max<int>(s.maxB, c.b);
        }
    if (s.count) s.meanX = sumX / s.count;
    return s;
}

// 2x2 point-filtered texture: red, green along the bottom row (row 0), blue, white on top.
Engine::TexturePtr Quad() {
    // Point filtering keeps a hard edge between the four texels when they are stretched, so a
    // probe inside a quarter reads its exact colour.
    auto quad = std::make_shared<Engine::Texture>(2, 2);
    quad->SetPixel32(0, 0, RED);
    quad->SetPixel32(1, 0, GREEN);
    quad->SetPixel32(0, 1, BLUE);
    quad->SetPixel32(1, 1, WHITE);
    quad->filterMode = Engine::FilterMode::Point;
    return quad;
}

class RendererTest : public ::testing::Test, public SceneShots {
  protected:
    // A failed assertion in SetUp makes the test framework skip the test body, so no test draws
    // into a scene that did not load.
    void SetUp() override { ASSERT_TRUE(loaded); }
};

}  // namespace

TEST_F(RendererTest, ScreenshotHasTheRequestedSize) {
    AddRect(Root(), "Red", {0, 0, 100, 100}, {1, 0, 0, 1});
    // The last size has another shape than the canvas. The file still has the full requested size,
    // bars included.
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}, std::pair{300, 1000}}) {
        const Png png = Shot(w, h);
        ASSERT_TRUE(png.Valid());
        EXPECT_EQ(png.width, w);
        EXPECT_EQ(png.height, h);
    }
}

TEST_F(RendererTest, PlainRectLandsWhereTheCanvasPutsIt) {
    AddRect(Root(), "Red", {100, 200, 300, 150}, {1, 0, 0, 1});
    const Png png = Shot();
    ASSERT_TRUE(png.Valid());
    struct Probe {
        float x, y;
        Color32 expected;
    };
    // The inner probes sit one or two units inside the edges and the outer ones two units outside,
    // so a shift of a few pixels fails. The last probe is black unless y is drawn upside down.
    const Probe probes[] = {
        {250, 275, RED},          {101, 201, RED},   {398, 348, RED},  // inside, both corners
        {98, 275, BLACK},         {402, 275, BLACK},                   // left and right of it
        {250, 198, BLACK},        {250, 352, BLACK},                   // below and above it
        {250, 1920 - 275, BLACK},  // where it would be with y pointing down
    };
    for (const auto& p : probes) EXPECT_EQ(CanvasPixel(png, p.x, p.y), p.expected) << p.x << "," << p.y;
    // Canvas y 200..350 is rows 1570..1719 of the file.
    EXPECT_EQ(png.At(250, 1570), RED);
    // The bottom edge at canvas y 200 is row 1919 - 200 = 1719 and the topmost filled line, y 349,
    // is row 1570. The black probes leave one row free beyond each edge.
    EXPECT_EQ(png.At(250, 1719), RED);
    EXPECT_EQ(png.At(250, 1568), BLACK);
    EXPECT_EQ(png.At(250, 1721), BLACK);
}

TEST_F(RendererTest, OutputOfAnotherShapeIsLetterboxedAndClipped) {
    // Anchors at the two opposite corners and no extra size stretch this child over the whole
    // canvas, so all of the canvas area shows white.
    auto& full = Root().CreateChild("Full");
    full.rect.anchorMin = {0, 0};
    full.rect.anchorMax = {1, 1};
    full.rect.sizeDelta = {0, 0};
    full.AddComponent<Image>().color = {1, 1, 1, 1};
    // Reaches far beyond the canvas on the left: nothing may show in the bar.
    AddRect(Root(), "Overhang", {-600, 900, 700, 100}, {1, 0, 0, 1});

    // A square output takes the scale from the height: 1000 / 1920 is about 0.521, so the canvas
    // is 562.5 wide with a bar of 218.75 on each side.
    const Png png = Shot(1000, 1000);
    ASSERT_TRUE(png.Valid());
    const auto v = Engine::CanvasViewport::Fit(1000, 1000);
    EXPECT_NEAR(v.scale, 1000.f / 1920.f, 1e-6);
    EXPECT_NEAR(v.offsetX, (1000.f - 1080.f * v.scale) / 2.f, 1e-3);
    EXPECT_EQ(png.At(100, 500), BLACK);  // left bar
    EXPECT_EQ(png.At(900, 500), BLACK);  // right bar
    EXPECT_EQ(png.At(500, 100), WHITE);  // canvas
    EXPECT_EQ(png.At(500, 999), WHITE);
    // The red rectangle runs from canvas x -600 to 100, so x 50 is its visible part. That lands
    // near output x 245, just right of the left bar.
    const Vec2 overhang = v.ToOutput({50, 950});
    EXPECT_EQ(png.At(static_cast<int>(overhang.x), static_cast<int>(overhang.y)), RED);
    // Five pixels left of the canvas edge, in the bar. The rectangle would cover this spot if
    // drawing were not clipped to the canvas.
    EXPECT_EQ(png.At(static_cast<int>(v.offsetX) - 5, static_cast<int>(overhang.y)), BLACK);
}

TEST(CanvasViewport, MapsCanvasCornersAndBack) {
    struct Case {
        int w, h;
        float scale, offsetX, offsetY;
    };
    // The scale is the smaller of w / 1080 and h / 1920, and the space left over is split in two.
    // For 1000 x 960 it is 0.5, the canvas is 540 wide and each bar is (1000 - 540) / 2 = 230.
    const Case cases[] = {
        {1080, 1920, 1.f, 0.f, 0.f},
        {540, 960, 0.5f, 0.f, 0.f},
        {1000, 960, 0.5f, 230.f, 0.f},  // wide: bars left and right
        {540, 1200, 0.5f, 0.f, 120.f},  // tall: bars above and below
    };
    for (const auto& c : cases) {
        const auto v = Engine::CanvasViewport::Fit(c.w, c.h);
        EXPECT_FLOAT_EQ(v.scale, c.scale);
        EXPECT_FLOAT_EQ(v.offsetX, c.offsetX);
        EXPECT_FLOAT_EQ(v.offsetY, c.offsetY);
        // Canvas origin is the output's lower-left corner of the canvas area.
        const Vec2 origin = v.ToOutput({0, 0});
        EXPECT_FLOAT_EQ(origin.x, c.offsetX);
        // Output y runs down from the top, so the canvas origin lies at h minus the lower bar: for
        // 540 x 1200 that is 1200 - 120 = 1080.
        EXPECT_FLOAT_EQ(origin.y, c.h - c.offsetY);
        const Vec2 top = v.ToOutput({1080, 1920});
        EXPECT_FLOAT_EQ(top.x, c.w - c.offsetX);
        EXPECT_FLOAT_EQ(top.y, c.offsetY);
        // Input goes the opposite way from drawing, so the two mappings have to cancel out, here
        // up to float rounding.
        const Vec2 back = v.ToCanvas(v.ToOutput({123, 456}));
        EXPECT_NEAR(back.x, 123, 1e-3);
        EXPECT_NEAR(back.y, 456, 1e-3);
    }
}

// The squares overlap from 200 to 300 on both axes. The probe at 250 tells which is on top, the
// one at 150 that the lower one is still drawn.
TEST_F(RendererTest, LaterSiblingsDrawOnTopAndSiblingOrderCounts) {
    auto& red = AddRect(Root(), "Red", {100, 100, 200, 200}, {1, 0, 0, 1});
    AddRect(Root(), "Blue", {200, 200, 200, 200}, {0, 0, 1, 1});
    Png png = Shot();
    EXPECT_EQ(CanvasPixel(png, 250, 250), BLUE);
    EXPECT_EQ(CanvasPixel(png, 150, 150), RED);
    // Nothing but the sibling order changes, so the second shot shows that the order is read anew
    // at each draw.
    red.Object().SetAsLastSibling();
    png = Shot();
    EXPECT_EQ(CanvasPixel(png, 250, 250), RED);
}

// Each way of hiding gets its own column, 200 units apart, so the printed x tells which one
// leaked.
TEST_F(RendererTest, HiddenThingsAreNotDrawn) {
    auto& selfOff = AddRect(Root(), "SelfOff", {0, 0, 100, 100}, {1, 0, 0, 1});
    selfOff.Object().SetActive(false);
    auto& parent = Place(Root(), "Parent", {200, 0, 100, 100});
    // The child itself stays active. It must vanish because its parent is switched off.
    AddRect(parent, "Child", {0, 0, 100, 100}, {1, 0, 0, 1});
    parent.SetActive(false);
    auto& disabled = AddRect(Root(), "Disabled", {400, 0, 100, 100}, {1, 0, 0, 1});
    // Here the object is active and just the image component is off.
    disabled.SetEnabled(false);
    AddRect(Root(), "Clear", {600, 0, 100, 100}, {1, 0, 0, 0});
    // The control: without a visible rectangle an entirely black shot would pass.
    AddRect(Root(), "Visible", {800, 0, 100, 100}, {0, 1, 0, 1});
    const Png png = Shot();
    for (float x : {50.f, 250.f, 450.f, 650.f}) EXPECT_EQ(CanvasPixel(png, x, 50), BLACK) << x;
    EXPECT_EQ(CanvasPixel(png, 850, 50), GREEN);
}

// Group alphas multiply from the root down and then with the image's own alpha. Over black the
// result can be read as grey: 0.5 gives about 128, 0.5 x 0.5 gives about 64.
TEST_F(RendererTest, CanvasGroupAlphaMultipliesDownTheTree) {
    auto& outer = Place(Root(), "Outer", {0, 0, 1080, 1920});
    outer.AddComponent<Engine::CanvasGroup>().alpha = 0.5f;
    AddRect(outer, "Half", {100, 100, 100, 100}, {1, 1, 1, 1});
    auto& inner = Place(outer, "Inner", {0, 0, 1080, 1920});
    inner.AddComponent<Engine::CanvasGroup>().alpha = 0.5f;
    AddRect(inner, "Quarter", {300, 100, 100, 100}, {1, 1, 1, 1});
    // Tint times alpha: a half-transparent red under the half group.
    AddRect(outer, "Tinted", {500, 100, 100, 100}, {1, 0, 0, 0.5f});
    // A group at zero hides what is under it although the child's own colour is opaque.
    auto& zero = Place(Root(), "Zero", {0, 0, 1080, 1920});
    zero.AddComponent<Engine::CanvasGroup>().alpha = 0.f;
    AddRect(zero, "Gone", {700, 100, 100, 100}, {1, 1, 1, 1});

    const Png png = Shot();
    EXPECT_TRUE(Near(CanvasPixel(png, 150, 150), {128, 128, 128, 255}))
        << ::testing::PrintToString(CanvasPixel(png, 150, 150));
    EXPECT_TRUE(Near(CanvasPixel(png, 350, 150), {64, 64, 64, 255}))
        << ::testing::PrintToString(CanvasPixel(png, 350, 150));
    // The red's own alpha of 0.5 times the group's 0.5 leaves a quarter of 255 in the red channel
    // and nothing in the others.
    EXPECT_TRUE(Near(CanvasPixel(png, 550, 150), {64, 0, 0, 255}))
        << ::testing::PrintToString(CanvasPixel(png, 550, 150));
    EXPECT_EQ(CanvasPixel(png, 750, 150), BLACK);
}

TEST_F(RendererTest, RotationAndScaleComeFromTheWorldMatrix) {
    auto& bar = PlaceCentred(Root(), "Bar", {540, 960}, {400, 40});
    bar.AddComponent<Image>().color = {1, 1, 1, 1};
    // A quarter turn swaps the bar's extents: it now reaches 200 up and down from the centre but
    // just 20 to the sides, so the probes 150 away tell the two apart.
    bar.rect.rotation = 90.f;
    auto& parent = PlaceCentred(Root(), "Scaled", {200, 300}, {10, 10});
    parent.rect.scale = {3.f, 3.f};
    auto& child = PlaceCentred(parent, "Child", {0, 0}, {40, 40});
    // Anchored to the parent's middle with no offset, so the child scales about the same point,
    // (200, 300), and its new edges are easy to work out.
    child.rect.anchorMin = child.rect.anchorMax = {0.5f, 0.5f};
    child.AddComponent<Image>().color = {0, 1, 0, 1};

    const Png png = Shot();
    EXPECT_EQ(CanvasPixel(png, 540, 960 + 150), WHITE);  // now upright
    EXPECT_EQ(CanvasPixel(png, 540 + 150, 960), BLACK);
    // The scaled child is 120 wide, so its edge is 60 from the centre: 50 is inside and 70 is
    // outside.
    EXPECT_EQ(CanvasPixel(png, 200 + 50, 300 + 50), GREEN);  // 40 x 3 = 120 wide
    EXPECT_EQ(CanvasPixel(png, 200 + 70, 300), BLACK);
}

TEST_F(RendererTest, TextureRowsAndSpriteRegions) {
    auto quad = Quad();  // row 0 is the bottom row
    auto& image = AddRect(Root(), "Quad", {100, 100, 400, 400}, {1, 1, 1, 1});
    image.texture = quad;

    // 4x2 texture, left half red, right half blue; the sprite takes the right half.
    auto sheet = SolidTexture(4, 2, RED);
    // Paints columns 2 and 3 blue, the half that the sprite's region below cuts out.
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x) sheet->SetPixel32(x, y, BLUE);
    sheet->filterMode = Engine::FilterMode::Point;
    auto& sprited = AddRect(Root(), "Sprite", {600, 100, 400, 400}, {1, 1, 1, 1});
    // The region is given in texels: from column 2 and row 0, two wide and two high.
    sprited.sprite = std::make_shared<Engine::Sprite>(Engine::Sprite{"right", sheet, Rect{2, 0, 2, 2}});
    // A raw texture wins over the sprite.
    auto& both = AddRect(Root(), "Both", {600, 600, 200, 200}, {1, 1, 1, 1});
    both.sprite = sprited.sprite;
    both.texture = SolidTexture(2, 2, GREEN);

    const Png png = Shot();
    // The picture covers 100 to 500 on both axes, so each texel is 200 wide and the probes fall
    // one in each quarter. Texture row 0 has to end up at the bottom.
    EXPECT_EQ(CanvasPixel(png, 150, 150), RED);
    EXPECT_EQ(CanvasPixel(png, 450, 150), GREEN);
    EXPECT_EQ(CanvasPixel(png, 150, 450), BLUE);
    EXPECT_EQ(CanvasPixel(png, 450, 450), WHITE);
    // Probes near two opposite corners of the sprite. Red at either would mean that the region was
    // ignored or reached into the left half.
    EXPECT_EQ(CanvasPixel(png, 620, 120), BLUE);
    EXPECT_EQ(CanvasPixel(png, 980, 480), BLUE);
    EXPECT_EQ(CanvasPixel(png, 700, 700), GREEN);
}

TEST_F(RendererTest, RotatedTinyTextureKeepsItsTexels) {
    // Tiny textures take the triangle path of the software renderer once rotated.
    auto quad = Quad();
    auto& o = PlaceCentred(Root(), "Diamond", {540, 960}, {400, 400});
    // The texel centres lie 100 from the middle on both axes. Turned by 45 degrees each lands 100
    // x 1.414, about 141, straight below, right, left or above.
    o.rect.rotation = 45.f;
    o.AddComponent<Image>().texture = quad;
    const Png png = Shot();
    EXPECT_EQ(CanvasPixel(png, 540, 960 - 141), RED);
    EXPECT_EQ(CanvasPixel(png, 540 + 141, 960), GREEN);
    EXPECT_EQ(CanvasPixel(png, 540 - 141, 960), BLUE);
    EXPECT_EQ(CanvasPixel(png, 540, 960 + 141), WHITE);
    EXPECT_EQ(CanvasPixel(png, 540 + 180, 960 + 180), BLACK);  // the corner of the unrotated square
}

TEST_F(RendererTest, LargeTurnedPictureKeepsItsQuarters) {
    // A large picture turned by a few degrees, as wide as the screen. SDL's software renderer smears
    // or even crashes on such large turned triangles. Quarters as in Quad(), 760 x 760.
    auto quad = SolidTexture(760, 760, RED);
    // The lower half of the rows is red and green, the upper half blue and white, split at column
    // 380 like the small picture.
    for (int y = 0; y < 760; ++y)
        for (int x = 0; x < 760; ++x)
            quad->SetPixel32(x, y, y < 380 ? (x < 380 ? RED : GREEN) : (x < 380 ? BLUE : WHITE));
    // Pictures with see-through pixels take the blending path.
    quad->SetPixel32(0, 759, Color32{0, 0, 0, 0});
    // Both angles use the same texture, so the second one also draws from a picture that has
    // already been uploaded.
    for (float degrees : {20.f, 33.f}) {
        SCOPED_TRACE(degrees);
        auto& o = PlaceCentred(Root(), "Turned", {540, 960}, {860, 860});
        o.rect.rotation = degrees;
        o.AddComponent<Image>().texture = quad;
        const Png png = Shot();
        // The probes are turned by the test's own sine and cosine, independent of the engine's
        // matrix. A positive angle turns counter-clockwise on the canvas, where y runs up.
        const float rad = degrees * 3.14159265f / 180.f;
        const float c = std::cos(rad), s = std::sin(rad);
        // Points a quarter of the side from the centre along the picture's own axes.
        auto at = [&](float x, float y) {
            // Turns a point of the picture's own axes and moves it to the canvas centre. At 20
            // degrees (215, 215) becomes about (128, 276) away from the middle.
            return CanvasPixel(png, 540 + x * c - y * s, 960 + x * s + y * c);
        };
        EXPECT_EQ(at(-215, -215), RED);
        EXPECT_EQ(at(215, -215), GREEN);
        EXPECT_EQ(at(-215, 215), BLUE);
        EXPECT_EQ(at(215, 215), WHITE);
        // These lie 50 units inside the corners, where the half side is 430. The corner that holds
        // the see-through texel is not probed.
        EXPECT_EQ(at(-380, -380), RED);
        EXPECT_EQ(at(380, 380), WHITE);
        // Removed at once so that the next angle starts on an empty canvas and cannot pass thanks
        // to pixels of the previous picture.
        env.runtime->ActiveScene()->DestroyImmediate(o);
    }
}

// White times the tint is the tint itself, so the expected colours are exact. The raw texture and
// the sprite are checked side by side, as both have to take the colour.
TEST_F(RendererTest, ColourTintsTheTexture) {
    auto& image = AddRect(Root(), "Tinted", {100, 100, 200, 200}, {1, 0, 0, 1});
    image.texture = SolidTexture(2, 2, WHITE);
    auto& sprite = AddRect(Root(), "TintedSprite", {400, 100, 200, 200}, {0, 0, 1, 1});
    sprite.sprite = Engine::MakeSprite("white", SolidTexture(2, 2, WHITE));
    const Png png = Shot();
    EXPECT_EQ(CanvasPixel(png, 200, 200), RED);
    EXPECT_EQ(CanvasPixel(png, 500, 200), BLUE);
}

TEST_F(RendererTest, PreserveAspectFitsAroundThePivot) {
    auto wide = SolidTexture(2, 1, WHITE);  // twice as wide as tall
    auto& image = PlaceCentred(Root(), "Wide", {540, 960}, {400, 400}).AddComponent<Image>();
    image.texture = wide;
    // A 2:1 picture in a 400 x 400 rect keeps its full width and shrinks to 200 high, so it ends
    // 100 above and below the centre. The probes at 90 and 110 enclose that edge.
    image.preserveAspect = true;
    Png png = Shot();
    EXPECT_EQ(CanvasPixel(png, 540, 960), WHITE);
    EXPECT_EQ(CanvasPixel(png, 540, 960 + 90), WHITE);
    EXPECT_EQ(CanvasPixel(png, 540, 960 + 110), BLACK);  // 200 tall, centred
    EXPECT_EQ(CanvasPixel(png, 540, 960 - 110), BLACK);
    EXPECT_EQ(CanvasPixel(png, 540 + 190, 960), WHITE);
    // With the flag off the same picture fills the whole square, so a point 150 above the centre
    // lights up.
    image.preserveAspect = false;
    png = Shot();
    EXPECT_EQ(CanvasPixel(png, 540, 960 + 150), WHITE);
}

TEST_F(RendererTest, FilledImagesDrawOnlyTheFilledPart) {
    // Each case lists points that must be green and points that must stay black, so a fill that is
    // too small and one that is too large both fail.
    struct Case {
        Image::FillMethod method;
        float amount;
        std::vector<Vec2> lit;  // offsets from the centre of a 400 x 400 image
        std::vector<Vec2> dark;
    };
    using M = Image::FillMethod;
    // The offsets run from -200 to 200. A horizontal fill of 0.25 covers -200 to -100, so -110 is
    // lit and -90 is dark. A vertical fill grows from the bottom: at 0.5 the part below the centre
    // is lit.
    const Case cases[] = {
        {M::Horizontal, 0.5f, {{-150, 0}, {-10, 150}}, {{10, 0}, {150, -150}}},
        {M::Horizontal, 0.25f, {{-190, 0}, {-110, 0}}, {{-90, 0}, {100, 0}}},
        {M::Vertical, 0.5f, {{0, -150}, {150, -10}}, {{0, 10}, {-150, 150}}},
        {M::Vertical, 1.f, {{0, -190}, {0, 190}}, {}},
        {M::Horizontal, 0.f, {}, {{-190, 0}, {0, 0}, {190, 0}}},
        // Radial runs clockwise from the bottom: first the lower-left quarter.
        {M::Radial, 0.25f, {{-100, -50}, {-50, -150}}, {{100, -50}, {-100, 50}, {100, 50}}},
        {M::Radial, 0.5f, {{-100, -50}, {-100, 50}}, {{100, 50}, {100, -50}}},
        {M::Radial, 0.75f, {{-100, 50}, {100, 50}}, {{100, -50}}},
        {M::Radial, 1.f, {{100, -50}, {-100, 50}}, {}},
        {M::None, 0.f, {{-190, -190}, {190, 190}}, {}},  // fill amount only counts with a fill method
    };
    // One image serves all the cases, so each has to set both the method and the amount or it
    // would keep those of the case before.
    auto& image = PlaceCentred(Root(), "Fill", {540, 960}, {400, 400}).AddComponent<Image>();
    image.color = {0, 1, 0, 1};
    for (const auto& c : cases) {
        image.fillMethod = c.method;
        image.fillAmount = c.amount;
        const Png png = Shot();
        for (Vec2 p : c.lit)
            EXPECT_EQ(CanvasPixel(png, 540 + p.x, 960 + p.y), GREEN)
                << int(c.method) << " " << c.amount << " at " << p.x << "," << p.y;
        for (Vec2 p : c.dark)
            EXPECT_EQ(CanvasPixel(png, 540 + p.x, 960 + p.y), BLACK)
                << int(c.method) << " " << c.amount << " at " << p.x << "," << p.y;
    }
}

TEST_F(RendererTest, FilledTextureIsCroppedNotSquashed) {
    // Left half red, right half blue: half a horizontal fill shows only red.
    auto tex = SolidTexture(4, 1, RED);
    tex->SetPixel32(2, 0, BLUE);
    tex->SetPixel32(3, 0, BLUE);
    tex->filterMode = Engine::FilterMode::Point;
    // Half of 400 is 200, so the fill ends at x 300. Cropping keeps the left two texels at their
    // size; squeezing all four into it would turn x 290 blue.
    auto& image = AddRect(Root(), "Bar", {100, 100, 400, 100}, {1, 1, 1, 1});
    image.texture = tex;
    image.fillMethod = Image::FillMethod::Horizontal;
    image.fillAmount = 0.5f;
    const Png png = Shot();
    EXPECT_EQ(CanvasPixel(png, 110, 150), RED);
    EXPECT_EQ(CanvasPixel(png, 290, 150), RED);
    EXPECT_EQ(CanvasPixel(png, 310, 150), BLACK);
}

// The arc's centre at the lower left is (160, 160). The point (103, 103) is about 81 from it,
// beyond the radius of 60, while (140, 140) is about 28 away and stays.
TEST_F(RendererTest, RoundedCornersCutThePlainRect) {
    auto& image = AddRect(Root(), "Round", {100, 100, 400, 200}, {1, 1, 1, 1});
    image.cornerRadius = 60.f;
    const Png png = Shot();
    EXPECT_EQ(CanvasPixel(png, 103, 103), BLACK);
    EXPECT_EQ(CanvasPixel(png, 497, 297), BLACK);
    // Two units from the edge but far from a corner: a radius that trimmed the whole border would
    // fail here.
    EXPECT_EQ(CanvasPixel(png, 300, 102), WHITE);  // edge middles stay
    EXPECT_EQ(CanvasPixel(png, 102, 200), WHITE);
    EXPECT_EQ(CanvasPixel(png, 300, 200), WHITE);
    EXPECT_EQ(CanvasPixel(png, 140, 140), WHITE);  // inside the arc
}

TEST_F(RendererTest, ChangedTextureIsUploadedAgainAfterApply) {
    auto tex = SolidTexture(8, 8, RED);
    AddRect(Root(), "Tex", {100, 100, 200, 200}, {1, 1, 1, 1}).texture = tex;
    EXPECT_EQ(CanvasPixel(Shot(), 200, 200), RED);
    // Taken after the first shot, so the counter already holds the first upload and later
    // differences belong to the steps below.
    const auto uploads = backend->GetRenderer()->Uploads();
    EXPECT_EQ(CanvasPixel(Shot(), 200, 200), RED);
    EXPECT_EQ(backend->GetRenderer()->Uploads(), uploads) << "an unchanged texture is not uploaded again";

    // Writing through Pixels() changes the memory copy. The following Apply() has to lead to one
    // further upload, and to no more than one.
    for (auto& p : tex->Pixels()) p = GREEN;
    tex->Apply();
    EXPECT_EQ(CanvasPixel(Shot(), 200, 200), GREEN);
    EXPECT_EQ(backend->GetRenderer()->Uploads(), uploads + 1);
}

TEST_F(RendererTest, ReleasedTextureIsNotDrawn) {
    auto tex = SolidTexture(8, 8, RED);
    AddRect(Root(), "Tex", {100, 100, 200, 200}, {1, 1, 1, 1}).texture = tex;
    EXPECT_EQ(CanvasPixel(Shot(), 200, 200), RED);
    // The image still holds the texture pointer. A released texture must leave the place empty
    // instead of showing the old upload or a plain white rectangle.
    tex->Release();
    EXPECT_EQ(CanvasPixel(Shot(), 200, 200), BLACK);
}

TEST_F(RendererTest, CacheLetsGoOfTexturesThatDied) {
    auto& image = AddRect(Root(), "Tex", {100, 100, 200, 200}, {1, 1, 1, 1});
    image.texture = SolidTexture(8, 8, RED);
    Shot();
    Engine::Renderer& renderer = *backend->GetRenderer();
    EXPECT_EQ(renderer.CachedTextureCount(), 1u);
    // The renderer must not keep the texture alive itself. Its entry goes with the next draw after
    // the last owner is gone, without the long wait tested below.
    image.texture.reset();  // the only owner
    Shot();
    EXPECT_EQ(renderer.CachedTextureCount(), 0u);

    // Alive but no longer drawn: released after a while.
    auto kept = SolidTexture(8, 8, GREEN);
    image.texture = kept;
    Shot();
    // The texture lives on through kept, so this is the other case: its owner may show it again
    // soon, and the upload stays for now.
    image.texture.reset();
    EXPECT_EQ(renderer.CachedTextureCount(), 1u);
    // The loop makes UNUSED_FRAMES + 1 draws, one more than the wait. Age is counted in draws, so
    // a tiny output does as well as a full one and costs less.
    for (std::uint64_t i = 0; i <= Engine::Renderer::UNUSED_FRAMES; ++i)
        renderer.Draw(*env.runtime, 108, 192);
    EXPECT_EQ(renderer.CachedTextureCount(), 0u);
}

TEST_F(RendererTest, AFilePictureLetGoAfterItsUploadIsDrawnTheSameWhenUploadedAgain) {
    // Wide and tall enough to go over in several bands.
    auto pattern = std::make_shared<Engine::Texture>(600, 300);
    // The casts wrap at 256, so neighbouring pixels differ and a lost or shifted band shows. At x
    // 300, y 10 the pixel is 44, 10, 184 with alpha 138; alpha stays between 128 and 255.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x)
            pattern->SetPixel32(x, y,
                                {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                 static_cast<std::uint8_t>(x * y), static_cast<std::uint8_t>(128 + y % 128)});
    const std::string file = env.dir.File("pattern.png");
    ASSERT_TRUE(Engine::SavePng(*pattern, file));
    auto& image = AddRect(Root(), "Picture", {100, 100, 700, 350}, {1, 1, 1, 1});
    image.texture = pattern;
    // The reference: the shots from the file are compared with this one byte for byte.
    const Png made = Shot();  // the same pixels from memory, kept by their maker

    auto picture = Engine::OpenPng(file);
    ASSERT_TRUE(picture);
    image.texture = picture;
    const Png first = Shot();
    EXPECT_EQ(first.pixels, made.pixels);
    // The pixels can be dropped here because they can be read from the file again. The made
    // pattern has no such source, so dropping its pixels would lose them.
    EXPECT_FALSE(picture->Decoded()) << "the uploaded copy is all an unread picture keeps";
    EXPECT_TRUE(pattern->Decoded()) << "pixels code has touched are kept";

    // Out of sight until the cache lets go of the upload, then shown again: read from the file.
    Engine::Renderer& renderer = *backend->GetRenderer();
    // Hidden rather than removed: the image and the test keep the picture alive, so its upload
    // goes because of its age and not because the texture died.
    image.Object().SetActive(false);
    for (std::uint64_t i = 0; i <= Engine::Renderer::UNUSED_FRAMES; ++i)
        renderer.Draw(*env.runtime, 108, 192);
    EXPECT_EQ(renderer.CachedTextureCount(), 0u);
    image.Object().SetActive(true);
    const auto uploads = renderer.Uploads();
    EXPECT_EQ(Shot().pixels, made.pixels);
    // One upload for the whole picture, though its size is chosen so that it goes over in several
    // bands.
    EXPECT_EQ(renderer.Uploads(), uploads + 1);
    // Read by code now: kept from here on, and still the file's pixels.
    EXPECT_EQ(picture->Pixels(), pattern->Pixels());
    // This draw could drop the pixels again after using them. Since code has asked for them in the
    // line above, they must still be there afterwards.
    EXPECT_EQ(Shot().pixels, made.pixels);
    EXPECT_TRUE(picture->Decoded());
}

// A file picture drawn from its upload has nothing to decode ahead; once the cache lets the upload
// go (out of sight for longer than the cache waits) it is queued again — a window shown at every
// level's end is decoded ahead each time — and the prefetched pixels draw the same.
TEST_F(RendererTest, AFilePictureIsPrefetchedOnlyWhileNoUploadOfItIsKept) {
    auto pattern = std::make_shared<Engine::Texture>(TestSupport::PatternTexture(40, 30));
    const std::string file = env.dir.File("prefetched.png");
    ASSERT_TRUE(Engine::SavePng(*pattern, file));
    auto picture = Engine::OpenPng(file);
    ASSERT_TRUE(picture);
    auto& image = AddRect(Root(), "Picture", {100, 100, 500, 400}, {1, 1, 1, 1});
    image.texture = picture;
    // A prefetcher of the test's own, so its counts are not mixed with pictures that the runtime
    // queues.
    Engine::Prefetcher prefetcher;
    const Png first = Shot();
    EXPECT_FALSE(picture->Decoded());
    EXPECT_TRUE(picture->HasUploadedCopy());
    // No decoded pixels are in memory at this point, so it is the uploaded copy alone that makes a
    // prefetch needless.
    EXPECT_FALSE(prefetcher.Prefetch(picture)) << "drawn from its upload";
    EXPECT_EQ(prefetcher.PrefetchPictures(Root(), false), 0u);

    Engine::Renderer& renderer = *backend->GetRenderer();
    // With the image inactive the draws below do not touch the picture, which lets its upload age
    // until the cache drops it.
    image.Object().SetActive(false);
    for (std::uint64_t i = 0; i <= Engine::Renderer::UNUSED_FRAMES; ++i)
        renderer.Draw(*env.runtime, 108, 192);
    EXPECT_EQ(renderer.CachedTextureCount(), 0u);
    EXPECT_FALSE(picture->HasUploadedCopy());
    // The walk finds the picture although its object is inactive, which is what makes decoding
    // ahead possible for a window not yet shown.
    EXPECT_EQ(prefetcher.PrefetchPictures(Root(), false), 1u) << "queued again once its upload is gone";
    EXPECT_FALSE(prefetcher.Prefetch(picture)) << "and only once";
    // The order matters: WaitIdle lets the decoding finish, then Deliver hands over the result and
    // returns how many pictures it delivered. Without the wait the count could depend on timing.
    prefetcher.WaitIdle();
    EXPECT_EQ(prefetcher.Deliver(), 1u);
    EXPECT_TRUE(picture->Decoded());
    image.Object().SetActive(true);
    EXPECT_EQ(Shot().pixels, first.pixels);
}

// A picture kept ready (a window shown at every level's end) is decoded ahead, uploaded before it
// is first shown and keeps its upload while out of sight; let go, it is an ordinary picture again.
TEST_F(RendererTest, KeptPicturesAreUploadedAheadAndStayWhileOutOfSight) {
    auto pattern = std::make_shared<Engine::Texture>(TestSupport::PatternTexture(64, 48));
    const std::string file = env.dir.File("kept.png");
    ASSERT_TRUE(Engine::SavePng(*pattern, file));
    auto& image = AddRect(Root(), "Window", {100, 100, 500, 400}, {1, 1, 1, 1});
    image.texture = pattern;
    // Drawn from the pattern in memory, before the file picture takes its place in the same image.
    const Png expected = Shot();
    auto picture = Engine::OpenPng(file);
    ASSERT_TRUE(picture);
    image.texture = picture;
    // Hidden before its first draw, so any upload counted below was made ahead and not because the
    // picture was on screen.
    image.Object().SetActive(false);

    // This has to be the runtime's own prefetcher: the draws below are given nothing but the
    // runtime, so that is where the kept pictures can be found.
    Engine::Prefetcher& pictures = env.runtime->Pictures();
    EXPECT_EQ(pictures.KeepReady({&image.Object()}), 1u);
    pictures.WaitIdle();
    EXPECT_EQ(pictures.Deliver(), 1u);
    Engine::Renderer& renderer = *backend->GetRenderer();
    const auto uploads = renderer.Uploads();
    // A single draw with the image hidden must make the upload, exactly one.
    renderer.Draw(*env.runtime, 108, 192);
    EXPECT_EQ(renderer.Uploads(), uploads + 1) << "uploaded while out of sight";
    // The same wait that empties the cache for an ordinary picture in the tests above.
    for (std::uint64_t i = 0; i <= Engine::Renderer::UNUSED_FRAMES; ++i)
        renderer.Draw(*env.runtime, 108, 192);
    EXPECT_TRUE(picture->HasUploadedCopy()) << "kept past the cache's wait";
    image.Object().SetActive(true);
    EXPECT_EQ(Shot().pixels, expected.pixels);
    // The count has not moved since the hidden draw, so showing the window cost no upload.
    EXPECT_EQ(renderer.Uploads(), uploads + 1) << "shown from the upload made ahead";

    // An empty list replaces the earlier one, so the picture goes back to the ordinary ageing
    // rules.
    pictures.KeepReady({});
    image.Object().SetActive(false);
    for (std::uint64_t i = 0; i <= Engine::Renderer::UNUSED_FRAMES; ++i)
        renderer.Draw(*env.runtime, 108, 192);
    EXPECT_FALSE(picture->HasUploadedCopy());
    // Losing the upload must not queue the picture again, as it did in the test above for a
    // picture that was asked for.
    EXPECT_EQ(pictures.Deliver(), 0u);
    EXPECT_EQ(pictures.Pending(), 0u) << "no longer kept: not decoded again";
}

TEST_F(RendererTest, PersistentObjectsDrawAboveTheScene) {
    auto& keep = AddRect(Root(), "Kept", {100, 100, 200, 200}, {0, 0, 1, 1});
    // The red rectangle is added later and would cover this one in sibling order. Drawing
    // persistent objects after the scene is what puts blue on top at (200, 200).
    env.runtime->DontDestroyOnLoad(keep.Object());
    AddRect(Root(), "Scene", {150, 150, 200, 200}, {1, 0, 0, 1});
    Png png = Shot();
    EXPECT_EQ(CanvasPixel(png, 200, 200), BLUE);
    EXPECT_EQ(CanvasPixel(png, 320, 320), RED);
    // And it stays after the scene is replaced.
    ASSERT_TRUE(env.runtime->LoadSceneNow("shot"));
    // The reload removed the red rectangle, while the blue one is found outside the scene.
    png = Shot();
    EXPECT_EQ(CanvasPixel(png, 200, 200), BLUE);
    EXPECT_EQ(CanvasPixel(png, 320, 320), BLACK);
}

TEST_F(RendererTest, ParticlesAreSquaresAtTheirCanvasPositions) {
    auto& holder = PlaceCentred(Root(), "Burst", {540, 960}, {10, 10});
    auto& effect = holder.AddComponent<Engine::ParticleEffect>();
    effect.burstCount = 20;
    // Without speed and gravity all twenty particles stay on the holder's centre, so one probe
    // there finds them whatever their random directions.
    effect.speed = 0.f;
    effect.gravity = 0.f;
    effect.size = 40.f;
    effect.lifetime = 0.5f;
    effect.colors = {{0, 1, 0, 1}};
    effect.Play();
    ASSERT_TRUE(effect.IsPlaying());
    Png png = Shot();
    EXPECT_EQ(CanvasPixel(png, 540, 960), GREEN);
    // A particle is at most 40 wide and so reaches 20 from the centre; 40 above it must be empty.
    EXPECT_EQ(CanvasPixel(png, 540, 960 + 40), BLACK);
    env.Frames(60);  // past their life
    png = Shot();
    EXPECT_EQ(CanvasPixel(png, 540, 960), BLACK);
}

TEST_F(RendererTest, ParticlesWithASpriteShowItTintedByTheirColour) {
    // A white picture with a black left half: each particle shows it, tinted.
    auto sheet = SolidTexture(4, 4, WHITE);
    // The tint multiplies: black stays black and white turns green. The dark half shows that the
    // picture is used and not a plain green square.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) sheet->SetPixel32(x, y, BLACK);
    sheet->filterMode = Engine::FilterMode::Point;
    auto& holder = PlaceCentred(Root(), "Sparks", {540, 960}, {10, 10});
    auto& effect = holder.AddComponent<Engine::ParticleEffect>();
    effect.sprite = std::make_shared<Engine::Sprite>(Engine::Sprite{"spark", sheet, Rect{0, 0, 4, 4}});
    effect.burstCount = 10;
    effect.speed = 0.f;
    effect.gravity = 0.f;
    effect.size = 80.f;
    effect.lifetime = 0.5f;
    effect.colors = {{0, 1, 0, 1}};
    effect.Play();
    // Sizes are drawn between 0.6 and 1 of `size`: 48 to 80 wide.
    const Png png = Shot();
    // The smallest particle is 48 wide and reaches 24 from the centre, so 12 is inside every one.
    // The largest reaches 40, so 60 is outside.
    EXPECT_EQ(CanvasPixel(png, 540 + 12, 960), GREEN);
    EXPECT_EQ(CanvasPixel(png, 540 - 12, 960), BLACK);
    EXPECT_EQ(CanvasPixel(png, 540 + 60, 960), BLACK);
}

TEST_F(RendererTest, TextIsDrawnInsideItsRectWithAlignmentAndColour) {
    auto& holder = PlaceCentred(Root(), "Label", {540, 960}, {900, 200});
    auto& text = holder.AddComponent<Engine::Text>();
    text.text = "HELLO";
    text.fontSize = 100.f;
    text.color = {1, 0, 0, 1};

    text.align = Engine::Text::Align::Center;
    const LitStats centre = Lit(Shot());
    // Checked first and as an assertion, since without enough lit pixels the bounds and the mean
    // below say nothing.
    ASSERT_GT(centre.count, 1000);
    EXPECT_NEAR(centre.meanX, 540, 40);
    // The label is 200 high around the middle of the canvas, which gives the rows 860 to 1060.
    EXPECT_GT(centre.minRow, 1920 - 960 - 100);  // inside the label's rows
    EXPECT_LT(centre.maxRow, 1920 - 960 + 100);
    EXPECT_GT(centre.maxR, 200);
    EXPECT_EQ(centre.maxG, 0);
    EXPECT_EQ(centre.maxB, 0);

    text.align = Engine::Text::Align::Left;
    const LitStats left = Lit(Shot());
    // The label spans x 90 to 990. The first letter must start within 20 pixels of its left edge,
    // and on the right the last one must end as close to the other edge.
    EXPECT_GE(left.minX, 540 - 450);
    EXPECT_LT(left.minX, 540 - 450 + 20);
    text.align = Engine::Text::Align::Right;
    const LitStats right = Lit(Shot());
    EXPECT_LE(right.maxX, 540 + 450);
    EXPECT_GT(right.maxX, 540 + 450 - 20);

    text.align = Engine::Text::Align::Center;
    text.bold = true;
    EXPECT_GT(Lit(Shot()).count, centre.count) << "bold strokes are heavier";

    // Scaled output: the text scales with the canvas.
    text.bold = false;
    const LitStats half = Lit(Shot(540, 960));
    // Half the size in both directions leaves a quarter of the pixels. Smoothed edges do not scale
    // exactly, so a tenth of the full count is allowed either way.
    EXPECT_NEAR(half.count, centre.count / 4.0, centre.count * 0.1);
}

TEST_F(RendererTest, LongTextWrapsBetweenWordsButAWordStaysWhole) {
    auto& holder = PlaceCentred(Root(), "Label", {540, 960}, {300, 800});
    auto& text = holder.AddComponent<Engine::Text>();
    text.fontSize = 60.f;
    text.text = "one two three four";
    const LitStats wrapped = Lit(Shot());
    EXPECT_GT(wrapped.maxRow - wrapped.minRow, 150) << "several lines";
    // The label is 300 wide, so lines must stay within 150 of the centre, with two pixels left for
    // smoothed edges.
    EXPECT_GE(wrapped.minX, 540 - 150 - 2);
    EXPECT_LE(wrapped.maxX, 540 + 150 + 2);

    // Both words are short, so it is the line feed that makes the second line. One line of this
    // size stays under 80 rows, as the last check shows.
    text.text = "one\ntwo";
    const LitStats lines = Lit(Shot());
    EXPECT_GT(lines.maxRow - lines.minRow, 90);

    // There is no space to break at, so the word runs past the label's 300 units on one line
    // instead of being split.
    text.text = "Supercalifragilistic";
    const LitStats word = Lit(Shot());
    EXPECT_LT(word.maxRow - word.minRow, 80) << "one line";
    EXPECT_GT(word.maxX - word.minX, 300);
}

// With a text budget a screen of new labels is rendered over several draws, the first new label
// of each draw always; without one (the desktop) all in the first.
TEST_F(RendererTest, ATextBudgetSpreadsNewLabelsOverDrawsAndDrawsEachOnceRendered) {
    // Three labels at canvas heights 400, 900 and 1400, far enough apart that each lights rows of
    // its own.
    for (int i = 0; i < 3; ++i) {
        auto& holder =
            PlaceCentred(Root(), "Label" + std::to_string(i), {540, 400.f + 500.f * i}, {900, 200});
        auto& text = holder.AddComponent<Engine::Text>();
        text.text = "LABEL " + std::to_string(i);
        text.fontSize = 100.f;
        text.color = {1, 1, 1, 1};
    }
    // A quarter of the canvas in both directions, so the 100-unit font is about 25 pixels high.
    constexpr int W = 270, H = 480;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    {
        // A new Renderer has an empty text cache. The inner scope ends its life before
        // SDL_DestroyRenderer, as the textures it made belong to that SDL renderer.
        Engine::Renderer unlimited(sdl);
        unlimited.Draw(*env.runtime, W, H);
        EXPECT_EQ(unlimited.CachedTextCount(), 3u);
    }
    {
        Engine::Renderer budgeted(sdl);
        budgeted.SetTextBudget(1e-6);  // spent by any one text
        // The first text uses up the budget, yet each draw still renders one, so progress is made
        // however small the budget is. The count runs 1, 2, 3 and then stays at 3.
        for (size_t draw = 1; draw <= 4; ++draw) {
            budgeted.Draw(*env.runtime, W, H);
            EXPECT_EQ(budgeted.CachedTextCount(), std::min<size_t>(draw, 3)) << "draw " << draw;
        }
        // Every label is drawn once rendered: the last draw's picture has the three of them.
        SDL_RenderFlush(sdl);
        int litRows = 0;
        for (int y = 0; y < H; ++y) {
            // The pitch is in bytes and may be more than the width times four, so each row is
            // found by a byte offset and not by counting pixels.
            const auto* row = static_cast<const Uint32*>(static_cast<const void*>(
                static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch));
            // A row counts once however many bright pixels it has. The lowest byte holds red on a
            // little-endian machine, which is enough to find white letters.
            litRows += std::any_of(row, row + W, [](Uint32 p) { return (p & 0xFFu) > 128; });
        }
        // More than 24 lit rows. The labels lie in separate rows, so this asks for about eight
        // rows from each.
        EXPECT_GT(litRows, 3 * 8);
    }
    // The software renderer draws into the surface, so it has to go first.
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

TEST_F(RendererTest, GameFontFromTheAssetFolderIsUsed) {
    auto& holder = PlaceCentred(Root(), "Label", {540, 960}, {1000, 200});
    auto& text = holder.AddComponent<Engine::Text>();
    text.fontSize = 80.f;
    text.text = "iiiiii";
    // The usual environment supplies the width to compare with, using the same text and size as
    // the scene built below.
    const LitStats fallback = Lit(Shot());

    // A monospaced game font makes the narrow letters wide.
    namespace fs = std::filesystem;
    // A second set of assets in a folder of its own, so the copied font does not reach the
    // environment's runtime.
    Engine::Assets assets(env.dir.File("assets"));
    fs::create_directories(env.dir.File("assets/fonts"));
    // Needs this font on the machine. This form of copy_file throws when the source is missing,
    // and the test then fails here.
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                  env.dir.File("assets/fonts/game.ttf"));
    Storage::DataFolder folder(env.dir.Path());
    Engine::Runtime runtime(assets, *env.prefs, folder);
    runtime.SetBuildScenes({"shot"});
    // Builds the same label again, because a scene belongs to the runtime it was made for.
    // AwakeAll has to run before the scene is handed over.
    runtime.SetSceneFactory([](Engine::Runtime& rt, const std::string& name, int index) {
        auto scene = std::make_unique<Engine::Scene>(rt, name, index);
        auto& label = PlaceCentred(scene->Root(), "Label", {540, 960}, {1000, 200});
        auto& t = label.AddComponent<Engine::Text>();
        t.fontSize = 80.f;
        t.text = "iiiiii";
        scene->AwakeAll();
        return scene;
    });
    ASSERT_TRUE(runtime.LoadSceneNow("shot"));
    Engine::HeadlessBackend headless;
    const std::string path = env.dir.File("mono.png");
    ASSERT_TRUE(headless.Screenshot(runtime, path));
    const LitStats mono = Lit(ReadPng(path));
    // In a monospaced font an i takes as much room as any other letter, so six of them spread at
    // least half as wide again.
    EXPECT_GT(mono.maxX - mono.minX, (fallback.maxX - fallback.minX) * 1.5);
}

namespace {

// What a software renderer draws of the runtime's scenes: by a Renderer given the surface (its
// shortcuts on) or not (every pixel drawn by SDL).
std::vector<Uint32> SoftwareFrame(Engine::Runtime& runtime, int width, int height, bool shortcuts) {
    // When the surface or the renderer cannot be made the result stays empty, which the caller's
    // size check reports. Freeing a null surface at the end does nothing.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    std::vector<Uint32> pixels;
    if (sdl) {
        {
            // The surface is what turns the shortcuts on. With null the Renderer has no access to
            // the pixels and leaves everything to SDL.
            Engine::Renderer renderer(sdl, shortcuts ? surface : nullptr);
            renderer.Draw(runtime, width, height);
            // SDL may hold back its draw commands, so they are flushed before the surface is read.
            SDL_RenderFlush(sdl);
        }
        // Copied row by row, so padding at the end of a row is left out and the result holds
        // exactly width x height pixels.
        for (int y = 0; y < height; ++y) {
            const auto* row = static_cast<const Uint32*>(static_cast<const void*>(
                static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch));
            pixels.insert(pixels.end(), row, row + width);
        }
        SDL_DestroyRenderer(sdl);
    }
    SDL_FreeSurface(surface);
    return pixels;
}

// Opaque noise, so that any blending, shift or wrong filter shows.
Engine::TexturePtr OpaqueNoise(int w, int h, std::mt19937& random, Engine::FilterMode filter) {
    auto t = std::make_shared<Engine::Texture>(w, h);
    // The casts keep the low byte of each random number. Values in braces are evaluated from left
    // to right, so a given seed gives the same picture each time.
    for (auto& p : t->Pixels())
        p = Color32{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                    static_cast<std::uint8_t>(random()), 255};
    t->filterMode = filter;
    return t;
}

}  // namespace

// Plain colour rectangles filled straight into the surface and opaque pictures copied without
// blending come out exactly as SDL draws them: at fractional places and sizes, partly off the
// canvas, at every kind of alpha, under bars and at half size, beside the cases that keep SDL's
// own path (turned, tinted, translucent, cut by a fill, rounded).
TEST_F(RendererTest, SoftwareSurfaceShortcutsLeaveEveryPixelAsSdlDrawsIt) {
    // A fixed seed, so a difference found once is found again at the same pixel.
    std::mt19937 random(21);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto& back = Place(Root(), "Back", {0, 0, 1080, 1920}).AddComponent<Image>();
    // A noisy backdrop makes the result of blending depend on the place, so a rectangle off by one
    // pixel does not go unnoticed as it would over a flat colour.
    back.texture = OpaqueNoise(108, 192, random, Engine::FilterMode::Point);
    // The ends and their neighbours are where rounding decides: half a step of 1/255 can become 0
    // or 1, and 254/255 is almost opaque but still has to blend.
    const float alphas[] = {0.f, 0.5f / 255.f, 1.f / 255.f, 0.25f, 0.5f, 254.f / 255.f, 1.f};
    for (int i = 0; i < 120; ++i) {
        // Places and sizes are fractions. Some rectangles start left of or below the canvas, some
        // reach past the other edges, and some are thinner than a pixel.
        const Rect r{uniform(-150.f, 1100.f), uniform(-150.f, 1950.f), uniform(0.2f, 500.f),
                     uniform(0.2f, 700.f)};
        Image& image = AddRect(Root(), "Rect" + std::to_string(i), r,
                               {uniform(0.f, 1.f), uniform(0.f, 1.f), uniform(0.f, 1.f),
                                i % 3 == 0 ? uniform(0.f, 1.f) : alphas[i % std::size(alphas)]});
        // Out of each ten rectangles four get a feature: two kinds of fill, rounded corners and a
        // turn. The other six stay plain, the case the direct fill is for.
        switch (i % 10) {
            case 1:
                image.fillMethod = Image::FillMethod::Horizontal;
                image.fillAmount = 0.6f;
                break;
            case 2:
                image.fillMethod = Image::FillMethod::Vertical;
                image.fillAmount = 0.3f;
                break;
            case 3:
                image.cornerRadius = 12.f;
                break;
            case 4:
                image.Object().rect.rotation = uniform(-40.f, 40.f);
                break;
            default:
                break;
        }
    }
    for (int i = 0; i < 24; ++i) {
        // The filter changes with each picture and the placing with every second one, so both
        // filters meet both ways of placing: pictures 0 and 1 are at whole pixels, 2 and 3
        // anywhere.
        const auto filter = i % 2 ? Engine::FilterMode::Point : Engine::FilterMode::Bilinear;
        const bool whole = i % 4 < 2;  // at whole pixels and its own size, or anywhere at any size
        auto texture = OpaqueNoise(40 + i * 7, 30 + i * 5, random, filter);
        const Rect r = whole
                           ? Rect{static_cast<float>(40 * i), static_cast<float>(70 * i),
                                  static_cast<float>(texture->Width()), static_cast<float>(texture->Height())}
                           : Rect{uniform(-60.f, 1000.f), uniform(-60.f, 1850.f), uniform(3.f, 400.f),
                                  uniform(3.f, 400.f)};
        Image& image = AddRect(Root(), "Picture" + std::to_string(i), r, {1, 1, 1, 1});
        image.texture = texture;
        // The tests on i overlap on purpose of coverage: picture 15 is see-through and turned, 23
        // is tinted and turned, and 9 and 21 are see-through with a radial fill.
        if (i % 6 == 5) image.color = {0.7f, 1.f, 1.f, 1.f};  // tinted
        if (i % 6 == 3) image.color = {1.f, 1.f, 1.f, 0.6f};  // see-through
        if (i % 8 == 7) image.Object().rect.rotation = 30.f;  // turned
        if (i % 12 == 9) image.fillMethod = Image::FillMethod::Radial, image.fillAmount = 0.7f;
    }
    auto& faded = Place(Root(), "Faded", {500, 500, 300, 300});
    // The picture and its colour are opaque here. Just the group makes it translucent, so copying
    // it without blending would show at once.
    faded.AddComponent<Engine::CanvasGroup>().alpha = 0.5f;
    faded.AddComponent<Image>().texture = OpaqueNoise(300, 300, random, Engine::FilterMode::Point);
    auto translucent = SolidTexture(64, 64, Color32{200, 100, 50, 128});
    // One opaque texel in a translucent picture: judging the whole picture by such a texel would
    // skip the blending that the others need.
    translucent->SetPixel32(3, 3, Color32{1, 2, 3, 255});
    AddRect(Root(), "Translucent", {100, 1500, 64, 64}, {1, 1, 1, 1}).texture = translucent;

    // Full size, a square with bars and half size, so clipping at the canvas edge and scaled
    // positions are compared too.
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1000, 1000}, std::pair{540, 960}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto sdl = SoftwareFrame(*env.runtime, w, h, false);
        const auto shortcuts = SoftwareFrame(*env.runtime, w, h, true);
        ASSERT_EQ(sdl.size(), static_cast<size_t>(w) * static_cast<size_t>(h));
        ASSERT_EQ(shortcuts.size(), sdl.size());
        // Starts past the end so that the first difference replaces it. The message turns the
        // index back into a place: at width 1080, index 2165 is x 5 in row 2.
        size_t differ = 0, first = sdl.size();
        for (size_t i = 0; i < sdl.size(); ++i)
            if (sdl[i] != shortcuts[i]) {
                ++differ;
                first = std::min(first, i);
            }
        EXPECT_EQ(differ, 0u) << "first at x " << first % static_cast<size_t>(w) << ", row "
                              << first / static_cast<size_t>(w);
    }
}

// A text from outside the game (a promoted app's name) set to fit its label stays inside it on one
// line however long it is, in both directions; one that fits already keeps its size.
TEST_F(RendererTest, AFittingTextStaysInsideItsLabel) {
    // Spans canvas x 140 to 940 and y 900 to 990, which are the rows 930 to 1019 of the shot.
    const Rect label{140, 900, 800, 90};
    struct Case {
        const char* label;
        std::string text;
    };
    const Case cases[] = {
        {"long word", std::string(48, 'W')},
        {"long words", "Berry Blast Mega Saga Deluxe Edition Plus More"},
        {"short", "Juice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The label is placed by its centre, so the rect's corner is moved by half its size: to
        // (540, 945).
        auto& object = PlaceCentred(Root(), std::string("Name ") + c.label,
                                    {label.x + label.w / 2, label.y + label.h / 2}, {label.w, label.h});
        auto& text = object.AddComponent<Engine::Text>();
        text.text = c.text;
        text.fontSize = 60;
        text.bold = true;
        text.fit = true;
        const LitStats lit = Lit(Shot());
        // Hidden as soon as it is measured, so the next case finds its own text alone in the shot.
        object.SetActive(false);
        // With nothing lit the bounds keep their starting values and would pass all four checks
        // below.
        ASSERT_GT(lit.count, 0);
        EXPECT_GE(lit.minX, static_cast<int>(label.x) - 1);
        EXPECT_LE(lit.maxX, static_cast<int>(label.x + label.w) + 1);
        // The label's upper edge is its smallest row, so the y bounds change places here. One
        // pixel is allowed for smoothed edges.
        EXPECT_GE(lit.minRow, CANVAS_ROWS - static_cast<int>(label.y + label.h) - 1);
        EXPECT_LE(lit.maxRow, CANVAS_ROWS - static_cast<int>(label.y) + 1);
        if (c.text == "Juice") {
            // Shrinking is for texts that are too wide. A short one reduced as well would also
            // stay inside the label, so its height is checked separately.
            EXPECT_GT(lit.maxRow - lit.minRow, 30) << "a text that fits keeps its size";
        }
    }
}
