#include "results_art.h"

#include <map>

#include "kit.h"

namespace baker {
namespace {

const Rgba kLine = Hex("#D9D2E6");  // lavender edge of panels and cards
const Rgba kGold = Hex("#FFC83D");

// ---- panel and ribbons ----

void ResultPanel(Canvas& c) {
    const V2 m{460, 615};
    c.Fill(RoundRect(m + V2{0, 12}, 448, 600, 72), Rgba{0.16f, 0.1f, 0.28f, 1}, 14, 0.28f);
    c.Fill(RoundRect(m, 452, 600, 72), kLine);
    Shape face = RoundRect(m - V2{0, 6}, 440, 588, 64);
    c.Fill(face, Linear({0, 20}, kWhite, {0, 1210}, Hex("#F4EEFF")));
    // A faint inner line keeps the contents framed.
    c.Fill(Outline(RoundRect(m - V2{0, 6}, 410, 558, 48), 2), Hex("#EAE3F5"));
    // Soft top light.
    c.Fill(Intersect(Ellipse({460, 40}, 380, 90), face), kWhite, 40, 0.6f);
}

void Ribbon(Canvas& c, Rgba col) {
    const Rgba dark = Darker(col, 0.72f), fold = Darker(col, 0.5f), line = OutlineOf(col);
    // Tails behind the band, each with a V cut at its outer end.
    for (float s : {-1.0f, 1.0f}) {
        auto X = [s](float x) { return 410 + s * x; };
        Shape tail = Polygon({{X(300), 62}, {X(400), 62}, {X(362), 112}, {X(400), 162}, {X(300), 162}});
        c.Fill(Expand(tail, 4), line);
        c.Fill(tail, Linear({0, 62}, Lighter(dark, 0.1f), {0, 162}, dark));
        Shape knot = Polygon({{X(300), 150}, {X(330), 150}, {X(300), 176}});
        c.Fill(Expand(knot, 2), line);
        c.Fill(knot, fold);
    }
    Shape band = RoundRect({410, 90}, 330, 62, 22);
    c.Fill(Expand(band, 5), line);
    c.Fill(band, Linear({0, 28}, Lighter(col, 0.3f), {0, 152}, col));
    c.Fill(Intersect(RoundRect({410, 52}, 300, 12, 12), band), kWhite, 4, 0.35f);
    c.Fill(Intersect(Outline(RoundRect({410, 90}, 316, 48, 14), 1.5f), band), kWhite, 0, 0.35f);
}
void RibbonOrange(Canvas& c) {
    Ribbon(c, Hex("#FF9F1C"));
}
void RibbonGreen(Canvas& c) {
    Ribbon(c, Hex("#4CC75A"));
}
void RibbonBlue(Canvas& c) {
    Ribbon(c, Hex("#6C8BD8"));
}

// A pill behind the counters.
void CounterBack(Canvas& c) {
    c.Fill(RoundRect({300, 68}, 296, 60, 60), kLine);
    c.Fill(RoundRect({300, 70}, 288, 52, 52), Linear({0, 16}, Hex("#EFE8FA"), {0, 124}, Hex("#FBF8FF")));
    c.Fill(Intersect(Outline(RoundRect({300, 70}, 288, 52, 52), 3), AboveY(52)), Rgba{0.4f, 0.3f, 0.6f, 1}, 2,
           0.12f);
}

// ---- the small result glass ----
// The picture of the smoothie sits exactly in the cavity: 228 x 370 with its centre 18 below the
// sprite's centre (so x 36..264, y 63..433 of the 300 x 460 sprite).

Shape ResultCavity() {
    return RoundRect({150, 248}, 114, 185, 10);
}
Shape ResultOuter() {
    return RoundRect({150, 244}, 136, 208, 34);
}

void ResultGlassBack(Canvas& c) {
    c.Fill(ResultCavity(), Linear({0, 63}, Rgba{1, 1, 1, 0.3f}, {0, 433}, Rgba{0.78f, 0.88f, 1, 0.4f}));
    c.Fill(Intersect(Outline(Ellipse({150, 50}, 126, 13), 2), AboveY(50)), kWhite, 0, 0.45f);
}

void ResultGlass(Canvas& c) {
    Shape outer = ResultOuter(), cav = ResultCavity();
    Shape walls = Subtract(outer, cav);
    c.Fill(Outline(outer, 4), Rgba{0.2f, 0.3f, 0.48f, 1}, 2, 0.3f);
    c.Fill(walls, Linear({0, 40}, Rgba{1, 1, 1, 0.55f}, {0, 452}, Rgba{0.86f, 0.93f, 1, 0.7f}));
    // The base is thick glass.
    c.Fill(Intersect(walls, BelowY(433)), Rgba{0.85f, 0.93f, 1, 1}, 0, 0.45f);
    c.Fill(Intersect(Ellipse({150, 444}, 96, 6), outer), kWhite, 3, 0.6f);
    // A bright edge round the cavity also covers the picture's square corners.
    c.Fill(Outline(cav, 5), kWhite, 0, 0.85f);
    c.Fill(Outline(outer, 2), kWhite, 0, 0.9f);
    // Rim.
    c.Fill(Outline(Ellipse({150, 50}, 130, 14), 3), kWhite, 0, 0.95f);
    // Gloss over the juice.
    c.Fill(Intersect(Tapered({66, 96}, {74, 400}, 10, 5), cav), kWhite, 6, 0.35f);
    c.Fill(Intersect(Tapered({236, 110}, {232, 250}, 5, 2), cav), kWhite, 3, 0.3f);
    c.Fill(Star({72, 84}, 12, 2.6f, 4), kWhite, 0, 0.9f);
}

// ---- win and fail pictures ----

void Rays(Canvas& c) {
    const V2 m{380, 380};
    std::vector<Shape> rays;
    constexpr int kRays = 16;
    for (int i = 0; i < kRays; ++i) {
        const float a0 = Deg(360.f / kRays * static_cast<float>(i));
        rays.push_back(Sector(m, 380, a0, a0 + Deg(360.f / kRays * 0.5f)));
    }
    c.Fill(Union(rays),
           Radial(m, 378,
                  {{0, Alpha(Hex("#FFF3B0"), 0.85f)}, {0.55f, Alpha(kGold, 0.45f)}, {1, Alpha(kGold, 0)}}),
           2);
    c.Fill(Circle(m, 200), Radial(m, 200, Rgba{1, 1, 0.9f, 0.7f}, Rgba{1, 0.95f, 0.7f, 0}));
}

void SpilledGlass(Canvas& c) {
    const Rgba juice = Hex("#FF8C42");
    // The puddle spreading from the glass' mouth.
    Shape puddle = SmoothUnion(Ellipse({300, 258}, 124, 26), Ellipse({214, 246}, 70, 20), 24);
    puddle = SmoothUnion(puddle, Circle({400, 250}, 14), 16);
    c.Fill(Expand(puddle, 4), OutlineOf(juice));
    c.Fill(puddle, Linear({0, 226}, Lighter(juice, 0.3f), {0, 286}, juice));
    c.Fill(Intersect(Ellipse({290, 248}, 80, 7), puddle), kWhite, 4, 0.45f);
    // The glass on its side, mouth to the right, tilted a little.
    const V2 pivot{170, 170};
    const float tilt = Deg(-8);
    Shape body = Rotate(Expand(Polygon({{50, 128}, {270, 104}, {270, 236}, {50, 212}}), 14), pivot, tilt);
    Shape cav = Rotate(Expand(Polygon({{74, 134}, {274, 112}, {274, 228}, {74, 206}}), 6), pivot, tilt);
    Shape left = Rotate(BelowY(178), pivot, tilt);
    c.Fill(Outline(body, 4), Rgba{0.2f, 0.3f, 0.48f, 1}, 2, 0.3f);
    c.Fill(Subtract(body, cav), Rgba{0.9f, 0.95f, 1, 0.75f});
    c.Fill(cav, Rgba{0.85f, 0.92f, 1, 0.35f});
    c.Fill(Intersect(cav, left), juice, 0, 0.9f);
    c.Fill(Outline(body, 2), kWhite, 0, 0.9f);
    c.Fill(Rotate(Outline(Ellipse({276, 170}, 14, 70), 3), pivot, tilt), kWhite, 0, 0.95f);
    c.Fill(Rotate(Tapered({90, 142}, {250, 120}, 6, 3), pivot, tilt), kWhite, 4, 0.5f);
    // Splashes.
    for (auto [p, r] : {std::pair<V2, float>{{356, 200}, 11}, {{392, 178}, 8}, {{330, 176}, 7}}) {
        Shape d = Teardrop(p, {-0.6f, 0.8f}, r);
        c.Fill(Expand(d, 3), OutlineOf(juice));
        c.Fill(d, Lighter(juice, 0.15f));
        c.Fill(Circle(p + V2{-r * 0.3f, -r * 0.3f}, r * 0.3f), kWhite, 0, 0.7f);
    }
}

// ---- decorations and particles ----

// A four-pointed twinkle with a soft glow, white in the middle and golden at the points.
void Twinkle(Canvas& c) {
    const V2 m{48, 48};
    c.Fill(Circle(m, 26), Radial(m, 26, Rgba{1, 1, 0.85f, 0.7f}, Rgba{1, 0.9f, 0.5f, 0}));
    Shape s = Star(m, 44, 8, 4, -kPi / 2);
    c.Fill(Expand(s, 2), Alpha(kGold, 0.8f), 2);
    c.Fill(s, Radial(m, 44, kWhite, Hex("#FFE27A")));
    c.Fill(Star(m, 22, 5, 4, -kPi / 4), kWhite, 0, 0.8f);
    c.Fill(Circle(m, 6), kWhite);
}

// A soft round spark, white so that each firework tints it.
void Spark(Canvas& c) {
    const V2 m{16, 16};
    c.Fill(Circle(m, 15), Radial(m, 15, {{0, kWhite}, {0.45f, Rgba{1, 1, 1, 0.9f}}, {1, Rgba{1, 1, 1, 0}}}));
}

}  // namespace

UiSprite FindResultsSprite(const std::string& name) {
    static const std::map<std::string, UiSprite> m = {
        {"panel", {920, 1240, ResultPanel}},
        {"ribbon_orange", {820, 190, RibbonOrange}},
        {"ribbon_green", {820, 190, RibbonGreen}},
        {"ribbon_blue", {820, 190, RibbonBlue}},
        {"counter_back", {600, 140, CounterBack}},
        {"glass_back", {300, 460, ResultGlassBack}},
        {"glass", {300, 460, ResultGlass}},
        {"rays", {760, 760, Rays}},
        {"spilled", {440, 300, SpilledGlass}},
        {"twinkle", {96, 96, Twinkle}},
        {"spark", {32, 32, Spark}},
    };
    auto it = m.find(name);
    return it == m.end() ? UiSprite{} : it->second;
}

}  // namespace baker
