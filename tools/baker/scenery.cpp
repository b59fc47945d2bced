/*
 * Paints a large drinking glass with layered juice and rim decorations, and full backgrounds for
 * play and store screens, as stacks of Canvas fills in fixed design units. Later fills cover
 * earlier ones, so call order is depth order: glass back, then juice, then glass front. The glass
 * parts share the rim constants and one cavity shape, which keeps them aligned. Two
 * name-to-function tables serve both the Known... checks and the drawing calls for decorations and
 * store backgrounds. GlassLot and ScaledBackground create a canvas and set its view; the other
 * public drawing functions paint through whatever view the caller has set.
 */
#include "scenery.h"

#include <algorithm>
#include <map>

#include "kit.h"

namespace baker {
namespace {

// The rim ellipse spans x 78 to 522 (300 ± 222) and y 76 to 116. GlassOuter, GlassCavity and the
// rim decorations are drawn to these numbers, so moving the rim means moving their literal
// coordinates too.
constexpr float kRimY = 96;
const V2 kRimC{300, kRimY};
constexpr float kRimRx = 222, kRimRy = 20;

Shape BelowRim() {
    return BelowY(kRimY);
}

// The star's inner radius is 22% of r, which makes thin points: r = 16 gives 3.5. The core stays
// white whatever `col` is, and `alpha` fades star and core alike.
void Sparkle(Canvas& c, V2 p, float r, Rgba col, float alpha = 1) {
    c.Fill(Star(p, r, r * 0.22f, 4, -kPi / 2), col, 0, alpha);
    c.Fill(Circle(p, r * 0.18f), kWhite, 0, alpha);
}

}  // namespace

// Expanding by 26 rounds the corners and brings the polygon out to the rim: 104 - 26 = 78 and 496
// + 26 = 522 match the ellipse's ends, and 122 - 26 = 96 is kRimY. The bottom lands at 716 + 26 =
// 742.
Shape GlassOuter() {
    return Expand(Polygon({{104, 122}, {496, 122}, {454, 716}, {146, 716}}), 26);
}

// The inside of the glass, which also clips the juice, the streaks and the mask. It runs from 112
// - 16 = 96, the rim, to 660 + 16 = 676; JuiceLayers and DrawGlassBack repeat 676 as a literal, so
// a change of depth must reach them as well.
Shape GlassCavity() {
    return Intersect(Expand(Polygon({{116, 112}, {484, 112}, {446, 660}, {154, 660}}), 16), BelowRim());
}

// Front layer, to be painted after the contents. The fills are translucent, so juice already on
// the canvas shows through the walls, base and streaks.
void DrawGlass(Canvas& c) {
    Shape outer = GlassOuter(), cav = GlassCavity();
    Shape walls = Intersect(Subtract(outer, cav), BelowRim());
    c.Fill(Intersect(Outline(outer, 5), BelowY(kRimY - 6)), Rgba{0.18f, 0.28f, 0.45f, 1}, 2, 0.28f);
    c.Fill(walls, Linear({0, 100}, Rgba{1, 1, 1, 0.32f}, {0, 740}, Rgba{0.85f, 0.93f, 1, 0.42f}));
    // The thick base catches light along its top.
    c.Fill(Intersect(outer, BelowY(664)), Rgba{0.8f, 0.9f, 1, 1}, 0, 0.16f);
    c.Fill(Intersect(Ellipse({300, 690}, 120, 12), outer), kWhite, 6, 0.35f);
    c.Fill(Intersect(Outline(outer, 2.5f), BelowRim()), kWhite, 0, 0.9f);
    // Starting 4 below the rim drops the cavity's flat top edge at y 96, whose outline would
    // otherwise be a straight line across the mouth.
    c.Fill(Intersect(Outline(cav, 1.6f), BelowY(kRimY + 4)), kWhite, 0, 0.55f);
    // Rim: the back half thinner, the front half brighter.
    Shape rim = Outline(Ellipse(kRimC, kRimRx, kRimRy), 2.5f);
    c.Fill(Intersect(rim, AboveY(kRimY)), kWhite, 0, 0.55f);
    // A new outline is built instead of reusing `rim` because the near half is wider, 4 against
    // 2.5 half width. With y pointing down, the half below kRimY is the one facing the viewer.
    c.Fill(Intersect(Outline(Ellipse(kRimC, kRimRx, kRimRy), 4), BelowRim()), kWhite, 0, 0.95f);
    // Glossy streaks.
    c.Fill(Intersect(Tapered({132, 160}, {164, 620}, 13, 6), cav), kWhite, 8, 0.5f);
    c.Fill(Intersect(Tapered({170, 190}, {186, 470}, 4, 2), cav), kWhite, 2, 0.6f);
    c.Fill(Intersect(Tapered({462, 170}, {446, 360}, 7, 3), cav), kWhite, 5, 0.35f);
    Sparkle(c, {150, 140}, 16, kWhite, 0.9f);
    Sparkle(c, {438, 690}, 10, kWhite, 0.7f);
}

void DrawGlassBack(Canvas& c) {
    Shape cav = GlassCavity();
    c.Fill(cav, Linear({0, kRimY}, Rgba{1, 1, 1, 0.22f}, {0, 676}, Rgba{0.75f, 0.88f, 1, 0.32f}));
    // The far rim is inset by 4 and 2 units, so it sits just inside the ellipse that DrawGlass
    // adds later.
    c.Fill(Intersect(Outline(Ellipse(kRimC, kRimRx - 4, kRimRy - 2), 2), AboveY(kRimY)), kWhite, 0, 0.35f);
    c.Fill(Intersect(Ellipse({300, 640}, 140, 18), cav), kWhite, 10, 0.18f);
}

// Uses the same cavity as the glass drawing, so under the same view the mask lines up with the
// inner walls.
void DrawJuiceMask(Canvas& c) {
    c.Fill(GlassCavity(), kWhite);
}

namespace {

void Straw(Canvas& c) {
    Shape straw = Path({{350, 620}, {420, 80}, {432, 44}, {500, 14}}, {16, 16, 16, 16});
    Rgba red = Hex("#FF4D6D");
    // Stripes are infinite, so the intersection with the straw is what bounds them. A half width
    // of 11 at a spacing of 44 makes the red bands 22 wide with equal pale gaps.
    Shape stripes = Intersect(straw, Stripes({0, 0}, Deg(-30), 44, 11));
    // Paints the whole straw inside one clip region at one opacity. The two calls below use
    // complementary clips that meet at y 98, so the part inside the glass can be fainter than the
    // part above it without being painted twice.
    auto draw = [&](const Shape& clip, float alpha) {
        c.Fill(Intersect(Expand(straw, 3.5f), clip), OutlineOf(red), 0, alpha);
        c.Fill(Intersect(straw, clip), Hex("#FFF8F0"), 0, alpha);
        c.Fill(Intersect(stripes, clip), red, 0, alpha);
        c.Fill(Intersect(Path({{352, 600}, {414, 84}, {426, 50}, {490, 22}}, {4, 4, 4, 4}),
                         Intersect(straw, clip)),
               kWhite, 2, alpha * 0.7f);
    };
    draw(BelowY(kRimY + 2), 0.55f);  // seen through the glass
    draw(AboveY(kRimY + 2), 1.0f);
}

// Concentric discs from the outside in: outline at r + 5, rind at r, pith at 0.88 r, then the
// segments. For r = 78 these are 83, 78 and about 69, so each smaller disc leaves a ring of the
// one beneath.
void LemonSlice(Canvas& c, V2 ctr, float r, float ang) {
    Rgba rind = Hex("#FFD23A");
    c.Fill(Circle(ctr, r + 5), OutlineOf(rind));
    c.Fill(Circle(ctr, r), Linear(ctr - V2{0, r}, Lighter(rind, 0.2f), ctr + V2{0, r}, rind));
    c.Fill(Circle(ctr, r * 0.88f), Hex("#FFFBEA"));
    for (int i = 0; i < 8; ++i) {
        // Each segment owns 45 degrees and gives up 0.06 radians at both ends, leaving pith
        // visible between neighbours. It then covers about 38 degrees before the shrink by 2
        // widens the gaps evenly along their length.
        float a0 = ang + 2 * kPi * static_cast<float>(i) / 8.0f + 0.06f;
        float a1 = a0 + 2 * kPi / 8.0f - 0.12f;
        Shape seg = Expand(Sector(ctr, r * 0.78f, a0, a1), -2);
        c.Fill(seg, Radial(ctr, r * 0.8f, Hex("#FFF6B0"), Hex("#FFE45C")));
    }
    c.Fill(Circle(ctr, r * 0.08f), Hex("#FFFBEA"));
    Highlight(c, Circle(ctr, r), ctr + V2{-r * 0.45f, -r * 0.45f}, r * 0.22f, r * 0.08f, Deg(-45), 0.5f);
}

void Umbrella(Canvas& c) {
    c.Fill(Capsule({386, 360}, {446, 96}, 8), OutlineOf(Hex("#D9A05B")));
    c.Fill(Capsule({386, 360}, {446, 96}, 5), Hex("#E8B877"));
    V2 cc{440, 118};
    float ang = Deg(14);
    // The canopy is the upper half of an ellipse, and four circles bite a scalloped hem out of its
    // flat edge. All of this is laid out upright and tilted by `ang` afterwards, so the circle
    // positions need no rotation of their own.
    Shape dome = Intersect(Ellipse(cc, 136, 86), AboveY(cc.y));
    dome = Subtract(dome, Union({Circle({cc.x - 102, cc.y + 14}, 30), Circle({cc.x - 34, cc.y + 18}, 30),
                                 Circle({cc.x + 34, cc.y + 18}, 30), Circle({cc.x + 102, cc.y + 14}, 30)}));
    dome = Rotate(dome, cc, ang);
    Rgba pink = Hex("#FF5FA2"), yellow = Hex("#FFD84D");
    c.Fill(Expand(dome, 4), OutlineOf(pink));
    c.Fill(dome, pink);
    // The tip of the unrotated ellipse is 86 above its centre. Turning that offset by the same
    // angle keeps the panels and the knob on the tilted dome.
    V2 top = cc + Rot({0, -86}, ang);
    // Panels fan out from the tip; every other one is yellow.
    for (int i = 0; i < 7; i += 2) {
        // With i = 0, 2, 4, 6 the panels start at -5, 50, 105 and 160 degrees before the tilt,
        // each 27.5 wide. The skipped ones keep the pink already filled; the intersection trims
        // the long sectors to the hem.
        float a0 = Deg(-5 + 27.5f * static_cast<float>(i)) + ang, a1 = a0 + Deg(27.5f);
        c.Fill(Intersect(Sector(top, 240, a0, a1), dome), yellow);
    }
    // Removing a copy moved 6 left and 12 up leaves a sliver along the lower and right edges,
    // which becomes the soft shadow.
    c.Fill(Intersect(Subtract(dome, Translate(dome, {-6, -12})), dome), Darker(pink, 0.6f), 6, 0.3f);
    c.Fill(Circle(top, 8), Hex("#FFFFFF"));
}

void CherryOnRim(Canvas& c) {
    Rgba red = Hex("#D7263D");
    DrawStem(c, {452, 44}, {470, 4}, {510, 4}, 4, 3.5f, Hex("#6E8B2F"), 3);
    DrawLeaf(c, {505, 6}, {566, 28}, 14);
    // The small circle presses a smooth dimple into the top of the cherry. The stem's start at
    // (452, 44) lies 8 from that circle's centre, inside its radius of 10, so the stem rises from
    // the dimple.
    Shape b = SmoothSubtract(Circle({446, 82}, 44), Circle({452, 36}, 10), 12);
    Body(c, b, red);
    Highlight(c, b, {430, 70}, 10, 15, Deg(25), 0.6f);
}

void Mint(Canvas& c) {
    Rgba g = Hex("#3DBE6A");
    const V2 base{176, 104};
    const V2 tips[] = {{84, 40}, {150, 6}, {236, 24}, {96, 96}, {250, 78}};
    const float hw[] = {26, 24, 26, 20, 20};
    // Array order is depth order: the two lower leaves, i = 3 and 4, come last and overlap the
    // others in a darker green.
    for (int i = 0; i < 5; ++i) {
        DrawLeaf(c, base, tips[i], hw[i], i >= 3 ? Darker(g, 0.88f) : g, 4);
        V2 dir = Norm(tips[i] - base), n{-dir.y, dir.x};
        // Rebuilt from the same base, tip and width passed to DrawLeaf, to serve as a clip for the
        // veins.
        Shape leaf = Leaf(base, tips[i], hw[i]);
        for (int k = 1; k <= 3; ++k) {
            V2 p = Lerp(base, tips[i], 0.25f * static_cast<float>(k));
            // Side veins leave the midrib at a quarter, half and three quarters of its length, one
            // to each side. `dir` and `n` are perpendicular unit vectors, so their sum points 45
            // degrees forward; for a half width of 26 a vein is about 26 long and the leaf shape
            // cuts off what sticks out.
            for (float s : {-1.0f, 1.0f})
                c.Fill(Intersect(Capsule(p, p + (dir + n * s) * (hw[i] * 0.7f), 1.2f), leaf),
                       Darker(g, 0.65f), 0, 0.6f);
        }
    }
}

// The three arrays are parallel and the loop count of 5 is fixed, so a new star needs an entry in
// each and a new count.
void Stars(Canvas& c) {
    const V2 pos[] = {{206, 300}, {398, 430}, {246, 560}, {414, 226}, {322, 652}};
    const float rad[] = {40, 32, 24, 22, 18};
    const float rot[] = {-8, 12, -20, 5, 18};
    Rgba gold = Hex("#FFD23F");
    for (int i = 0; i < 5; ++i) {
        // Growing the star by 3 rounds its points; growing that result by 4 gives the white
        // border. The rotation is added to -90 degrees, so zero would point straight up.
        Shape s = Expand(Star(pos[i], rad[i], rad[i] * 0.48f, 5, Deg(-90 + rot[i])), 3);
        c.Fill(Expand(s, 4), kWhite, 0, 0.9f);
        c.Fill(s, Linear(pos[i] - V2{0, rad[i]}, Lighter(gold, 0.35f), pos[i] + V2{0, rad[i]},
                         Darker(gold, 0.88f)));
        Highlight(c, s, pos[i] + V2{-rad[i] * 0.25f, -rad[i] * 0.25f}, rad[i] * 0.18f, rad[i] * 0.08f,
                  Deg(-40), 0.6f);
    }
    Sparkle(c, {470, 140}, 18, Hex("#FFF3B0"));
    Sparkle(c, {120, 420}, 14, Hex("#FFF3B0"));
}

void ClassicRim(Canvas& c) {
    Shape rim = Intersect(Outline(Ellipse(kRimC, kRimRx, kRimRy), 6), BelowY(kRimY - 2));
    // The gradient runs sideways from 78 to 522, the two ends of the rim ellipse.
    c.Fill(rim, Linear({78, 0}, Rgba{0.85f, 0.95f, 1, 1}, {522, 0}, kWhite), 0, 0.9f);
    c.Fill(Outline(Ellipse(kRimC, kRimRx, kRimRy), 2), kWhite, 0, 0.7f);
    Sparkle(c, {136, 104}, 18, kWhite);
    Sparkle(c, {468, 112}, 12, kWhite, 0.8f);
}

using DecoFn = void (*)(Canvas&);
// Fixes the slice's place, size and tilt so that it fits DecoFn, which takes just a canvas.
void Lemon(Canvas& c) {
    LemonSlice(c, {150, 84}, 78, Deg(-12));
}

// Built on first use and then shared. Both the lookup and the drawing read this table, so an id
// reported as known can also be drawn, and a new decoration needs just one entry here.
const std::map<std::string, DecoFn>& Decorations() {
    static const std::map<std::string, DecoFn> m = {
        {"glass_classic", ClassicRim}, {"glass_straw", Straw},        {"glass_lemon", Lemon},
        {"glass_umbrella", Umbrella},  {"glass_cherry", CherryOnRim}, {"glass_mint", Mint},
        {"glass_star", Stars},
    };
    return m;
}

// Splits the cavity from `top` to 676 into equal bands, with cols[0] at the bottom. Three colours
// from 300 give bands of 376 / 3 = 125.3, the first from 550.7 to 676. `cols` must not be empty:
// its size is a divisor and its last colour paints the surface.
void JuiceLayers(Canvas& c, const std::vector<Rgba>& cols, float top) {
    Shape cav = GlassCavity();
    float bottom = 676;
    float h = (bottom - top) / static_cast<float>(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
        float y1 = bottom - h * static_cast<float>(i), y0 = y1 - h;
        // Each band reaches one unit down into the band below, already painted. Without the
        // overlap, the two anti-aliased edges would leave a faint seam.
        Shape band = Intersect(cav, Intersect(BelowY(y0), AboveY(y1 + 1)));
        c.Fill(band, Linear({0, y0}, Lighter(cols[i], 0.15f), {0, y1}, cols[i]));
    }
    // The liquid's surface is an ellipse centred on `top`, so it rises 14 above the last band and
    // must follow it. The cavity trims its 200 half width to the walls.
    c.Fill(Intersect(cav, Ellipse({300, top}, 200, 14)), Lighter(cols.back(), 0.35f));
    c.Fill(Intersect(cav, Ellipse({300, top}, 200, 14)), kWhite, 8, 0.25f);
}

}  // namespace

bool KnownGlassDecoration(const std::string& id) {
    return Decorations().count(id) > 0;
}

// An unknown id returns false and leaves the canvas untouched.
bool DrawGlassDecoration(Canvas& c, const std::string& id) {
    auto it = Decorations().find(id);
    if (it == Decorations().end()) return false;
    it->second(c);
    return true;
}

Canvas GlassLot(const std::string& id, int w, int h) {
    Canvas c(w, h);
    // The smaller ratio fits the whole glass and 0.96 leaves a margin. Ratios of 0.5 in width and
    // 0.4 in height give a scale of 0.384, and the offset shares the leftover space equally
    // between opposite sides.
    float s = std::min(static_cast<float>(w) / kGlassW, static_cast<float>(h) / kGlassH) * 0.96f;
    c.SetView(s,
              {(static_cast<float>(w) - kGlassW * s) * 0.5f, (static_cast<float>(h) - kGlassH * s) * 0.5f});
    DrawGlassBack(c);
    JuiceLayers(c, {Hex("#FF7AA2"), Hex("#FFB347"), Hex("#FFE066")}, 300);
    DrawGlass(c);
    // The decoration goes over the finished glass. The result is not checked, so an unknown id
    // yields the undecorated glass.
    DrawGlassDecoration(c, id);
    return c;
}

// Here the straw goes between juice and glass, so the walls, rim and streaks lie over it, unlike
// the glass_straw decoration, which GlassLot paints on top.
void DrawLayeredGlass(Canvas& c, bool straw) {
    DrawGlassBack(c);
    JuiceLayers(c, {Hex("#E8415F"), Hex("#FF8C42"), Hex("#FFD23F"), Hex("#7BD35A")}, 190);
    if (straw) Straw(c);
    DrawGlass(c);
}

// ---------------- backgrounds ----------------

namespace {

struct PlayTheme {
    const char* name;
    const char* top;
    const char* bottom;
    const char* counter;
};
// The first entry doubles as the fallback for theme names that match nothing, so its position
// matters. The colours are parsed with Hex when drawn, which throws on a malformed string.
const PlayTheme kPlayThemes[] = {
    {"fruits", "#FFE9C2", "#FFB47E", "#E8925A"},
    {"vegetables", "#E4F7CF", "#9FD889", "#6FB35A"},
    {"berries", "#F1E2FF", "#BC93E8", "#8E63C7"},
};

// Centres stay in the upper 80% of the height, and an edge ramp of 40 units blurs the discs.
// `alpha` is an upper limit, since each disc takes between half and all of it.
void Bokeh(Canvas& c, uint64_t seed, int n, float rmin, float rmax, float alpha) {
    Rng rng(seed);
    for (int i = 0; i < n; ++i) {
        V2 p{rng.Range(0, kBgW), rng.Range(0, kBgH * 0.8f)};
        c.Fill(Circle(p, rng.Range(rmin, rmax)), kWhite, 40, alpha * rng.Range(0.5f, 1));
    }
}

// `y` is the top edge of the counter: the body is centred 300 lower with a half height of 300. The
// shadow is painted first, so what remains of it is the blur above that edge.
void Counter(Canvas& c, Rgba col, float y) {
    c.Fill(RoundRect({540, y + 40}, 700, 40, 0), Darker(col, 0.6f), 30, 0.25f);
    c.Fill(RoundRect({540, y + 300}, 700, 300, 0),
           Linear({0, y}, Lighter(col, 0.1f), {0, kBgH}, Darker(col, 0.8f)));
    c.Fill(RoundRect({540, y + 14}, 700, 14, 0), Lighter(col, 0.3f));
    // The clip starts at y + 30, just under the light strip that ends at y + 28, so no groove
    // crosses the strip.
    c.Fill(Intersect(Stripes({0, y}, 0, 90, 1.5f), RoundRect({540, y + 330}, 700, 300, 0)), Darker(col, 0.8f),
           0, 0.5f);
}

void Tiles(Canvas& c, Rgba line, float y1, float size) {
    // Two stripe sets at right angles form the grid. Both are infinite, so AboveY is what stops
    // the lines at y1.
    Shape grid = Union(Stripes({0, 0}, 0, size, 2.5f), Stripes({0, 0}, kPi / 2, size, 2.5f));
    c.Fill(Intersect(grid, AboveY(y1)), line);
}

// Rolling ground below a sine-shaped horizon (a height field, cheaper than a polygon).
void Hills(Canvas& c, float baseY, float amp, float wave, float phase, Paint p) {
    auto f = [baseY, amp, wave, phase](V2 q) {
        // The horizon swings between baseY - amp and baseY. With baseY 1200 and amp 160, crests
        // reach 1040 and troughs 1200. `wave` is a divisor, so it must not be zero, and one full
        // swell is 2 * pi * wave wide.
        float y = baseY - amp * (0.5f + 0.5f * std::sin(q.x / wave + phase));
        float slope = amp * 0.5f * std::cos(q.x / wave + phase) / wave;
        // Negative below the horizon, which is the inside of a shape. Dividing the vertical gap by
        // the slope's length approximates the true distance, so the anti-aliased edge keeps an
        // even width on steep parts; the slope's sign does not matter because it is squared.
        return (y - q.y) / std::sqrt(1 + slope * slope);
    };
    c.Fill(Shape{f, {-100, baseY - amp - 10, kBgW + 100, kBgH + 100}}, p);
}

void Flower(Canvas& c, V2 p, float r, Rgba petal) {
    for (int i = 0; i < 5; ++i) {
        // Petals sit 72 degrees apart from straight up. Their centres at 0.9 r plus a radius of
        // 0.62 r make the flower reach 1.52 r, about 30 for r = 20.
        V2 q = Polar(p, r * 0.9f, Deg(-90 + 72 * static_cast<float>(i)));
        c.Fill(Circle(q, r * 0.62f), petal);
    }
    c.Fill(Circle(p, r * 0.5f), Hex("#FFD23F"));
}

void Kitchen(Canvas& c) {
    c.Clear(Linear({0, 0}, Hex("#FFF4E0"), {0, kBgH}, Hex("#FFD9B0")));
    Tiles(c, Rgba{1, 1, 1, 0.55f}, 1480, 120);
    // Window with sky and curtains.
    c.Fill(RoundRect({540, 520}, 300, 260, 30), Hex("#C98B5A"));
    c.Fill(RoundRect({540, 520}, 276, 236, 20), Linear({0, 290}, Hex("#8FD8FF"), {0, 760}, Hex("#DFF5FF")));
    c.Fill(Circle({690, 400}, 60), Hex("#FFE27A"), 10);
    c.Fill(Union({Circle({380, 640}, 50), Circle({440, 620}, 64), Circle({510, 646}, 44)}), kWhite, 4, 0.9f);
    c.Fill(RoundRect({540, 520}, 8, 236, 0), Hex("#C98B5A"));
    c.Fill(RoundRect({540, 520}, 276, 8, 0), Hex("#C98B5A"));
    for (float sx : {-1.0f, 1.0f}) {
        Shape cur = Polygon(
            {{540 + sx * 320, 250}, {540 + sx * 200, 250}, {540 + sx * 260, 800}, {540 + sx * 340, 800}});
        c.Fill(Expand(cur, 6), Hex("#FF7A8A"));
        c.Fill(Intersect(Stripes({0, 0}, Deg(90), 40, 6), Expand(cur, 6)), Hex("#FF9AA6"));
    }
    // The rod covers y 232 to 260 and comes after the curtains, hiding their top edges at 244.
    c.Fill(RoundRect({540, 246}, 360, 14, 7), Hex("#A86A3C"));
    // Shelf with jars.
    c.Fill(RoundRect({540, 1040}, 420, 14, 6), Hex("#B87A48"));
    const char* jar[] = {"#FF9F43", "#7BD35A", "#FF6B81", "#FFD23F", "#6C8CFF"};
    for (int i = 0; i < 5; ++i) {
        float x = 220 + static_cast<float>(i) * 160;
        // Varies the jars without random numbers: the half heights are 70, 107, 104, 101 and 98.
        // Centring each at 1026 - h stands it on the shelf, whose top is 1026.
        float h = 70 + static_cast<float>((i * 37) % 40);
        Shape j = RoundRect({x, 1026 - h}, 50, h, 18);
        c.Fill(Expand(j, 5), Rgba{1, 1, 1, 0.8f});
        c.Fill(j, Alpha(Hex(jar[i]), 0.85f));
        c.Fill(RoundRect({x, 1026 - 2 * h - 8}, 40, 14, 6), Hex("#9C6B45"));
        c.Fill(RoundRect({x - 22, 1026 - h}, 7, h * 0.7f, 4), kWhite, 0, 0.4f);
    }
    // The same 1480 ends the wall tiles, so the two values must move together.
    Counter(c, Hex("#D9935C"), 1480);
}

void Beach(Canvas& c) {
    c.Clear(Linear({0, 0}, Hex("#5EC8FF"), {0, 1200}, Hex("#DDF6FF")));
    c.Fill(Circle({800, 360}, 260), Hex("#FFF3B0"), 200, 0.6f);
    c.Fill(Circle({800, 360}, 120), Hex("#FFE45C"));
    Rng rng(7);
    for (int i = 0; i < 4; ++i) {
        V2 p{rng.Range(80, 1000), rng.Range(160, 700)};
        c.Fill(Union({Circle(p, 50), Circle(p + V2{60, -20}, 64), Circle(p + V2{130, 0}, 46),
                      RoundRect(p + V2{64, 24}, 110, 26, 26)}),
               kWhite, 3, 0.92f);
    }
    c.Fill(Polygon({{-10, 1100}, {1090, 1100}, {1090, 1500}, {-10, 1500}}),
           Linear({0, 1100}, Hex("#1E9ED8"), {0, 1500}, Hex("#58D0E8")));
    for (int i = 0; i < 6; ++i) {
        float y = 1140 + static_cast<float>(i) * 60;
        std::vector<V2> w;
        std::vector<float> r;
        for (int k = 0; k <= 30; ++k) {
            float x = -20 + 1120 * static_cast<float>(k) / 30.0f;
            // Adding i shifts each wave line by one radian, so the six lines do not run in step.
            w.push_back({x, y + 10 * std::sin(x / 40 + static_cast<float>(i))});
            r.push_back(3);
        }
        c.Fill(Path(w, r), kWhite, 0, 0.35f);
    }
    Hills(c, 1520, 60, 180, 0.5f, Linear({0, 1400}, Hex("#FFE2A6"), {0, kBgH}, Hex("#F2C57C")));
    // A separate generator keeps the sand grains in place when the clouds' use of `rng` changes.
    // The grains start at 1560, below the lowest point of the sand's horizon at 1520.
    Rng dots(9);
    for (int i = 0; i < 160; ++i)
        c.Fill(Circle({dots.Range(0, kBgW), dots.Range(1560, kBgH)}, dots.Range(3, 7)), Hex("#E0AE62"), 0,
               0.6f);
    // Palm tree.
    Shape trunk = Curve({170, 1640}, {120, 1300}, {250, 980}, 34, 20, 20);
    c.Fill(Expand(trunk, 5), Hex("#7A4E2D"));
    c.Fill(trunk, Hex("#B07A45"));
    for (int i = 0; i < 12; ++i) {
        V2 p = Lerp({170, 1620}, {240, 1000}, static_cast<float>(i) / 12.0f);
        c.Fill(Capsule(p + V2{-24, 0}, p + V2{26, -10}, 3), Hex("#8A5A32"), 0, 0.6f);
    }
    const float la[] = {-160, -120, -70, -30, 10, -95};
    // Angles are measured with -90 as straight up. The -95 leaf is last in the list and so lies
    // over the others; the two brown circles then cover the joint at the top of the trunk.
    for (float a : la) DrawLeaf(c, {250, 980}, Polar({250, 980}, 280, Deg(a)), 40, Hex("#3FAF4A"), 5);
    c.Fill(Circle({232, 1000}, 22), Hex("#6B3E1E"));
    c.Fill(Circle({272, 1006}, 22), Hex("#6B3E1E"));
}

void Night(Canvas& c) {
    c.Clear(Linear({0, 0}, Hex("#0B1638"), {0, kBgH}, Hex("#3B3F8F")));
    Rng rng(21);
    for (int i = 0; i < 140; ++i) {
        V2 p{rng.Range(0, kBgW), rng.Range(0, 1400)};
        float r = rng.Range(2, 5);
        c.Fill(Circle(p, r), Hex("#FFF6D8"), 1, rng.Range(0.5f, 1));
    }
    for (int i = 0; i < 10; ++i) {
        V2 p{rng.Range(60, 1020), rng.Range(60, 1200)};
        Sparkle(c, p, rng.Range(14, 26), Hex("#FFF3B0"));
    }
    c.Fill(Circle({760, 380}, 200), Hex("#FFF3C4"), 160, 0.25f);
    // A second disc, moved right and up, cuts the moon to a crescent about 74 thick at its widest,
    // on the lower left.
    c.Fill(Subtract(Circle({760, 380}, 110), Circle({810, 340}, 100)), Hex("#FFF1B8"));
    // The ridges go from far to near, each lower and darker. They come after the stars, which are
    // scattered down to 1400, and hide those behind the crests.
    Hills(c, 1400, 140, 220, 1.0f, Solid(Hex("#2A2F6E")));
    Hills(c, 1560, 110, 160, 2.5f, Solid(Hex("#1E2256")));
    Hills(c, 1720, 80, 120, 0.2f, Solid(Hex("#151842")));
    for (int i = 0; i < 9; ++i) {
        // The remainder scatters the heights between 1580 and 1665 in a fixed, uneven pattern.
        V2 p{60 + static_cast<float>(i) * 120, 1580 + static_cast<float>((i * 53) % 90)};
        c.Fill(RoundRect(p, 10, 10, 3), Hex("#FFE27A"), 4, 0.8f);
    }
}

void Garden(Canvas& c) {
    c.Clear(Linear({0, 0}, Hex("#8FDBFF"), {0, 1300}, Hex("#E8FAFF")));
    c.Fill(Circle({200, 300}, 110), Hex("#FFE45C"));
    c.Fill(Circle({200, 300}, 220), Hex("#FFF3B0"), 160, 0.5f);
    for (int i = 0; i < 3; ++i) {
        V2 p{280.0f + static_cast<float>(i) * 300, 240.0f + static_cast<float>(i % 2) * 160};
        c.Fill(Union({Circle(p, 46), Circle(p + V2{56, -18}, 58), Circle(p + V2{116, 0}, 42),
                      RoundRect(p + V2{58, 22}, 100, 24, 24)}),
               kWhite, 3, 0.95f);
    }
    Hills(c, 1100, 160, 260, 0.3f, Solid(Hex("#9ED97A")));
    Hills(c, 1300, 120, 200, 2.0f, Solid(Hex("#7CCB5B")));
    Hills(c, 1500, 90, 160, 4.0f, Linear({0, 1400}, Hex("#62BA48"), {0, kBgH}, Hex("#3F9A35")));
    // Fence.
    for (int i = 0; i < 12; ++i) {
        float x = 40 + static_cast<float>(i) * 92;
        Shape post =
            Union(RoundRect({x, 1380}, 22, 90, 6), Polygon({{x - 22, 1294}, {x + 22, 1294}, {x, 1262}}));
        // The rectangle's top at 1290 overlaps the triangle's base at 1294, so the union has no
        // gap and the outline follows one joined silhouette.
        c.Fill(Expand(post, 4), Hex("#C9A27A"));
        c.Fill(post, Hex("#FFF4E2"));
    }
    c.Fill(RoundRect({540, 1340}, 560, 12, 4), Hex("#FFF4E2"));
    c.Fill(RoundRect({540, 1420}, 560, 12, 4), Hex("#FFF4E2"));
    Hills(c, 1560, 60, 140, 1.0f, Linear({0, 1500}, Hex("#5DBB45"), {0, kBgH}, Hex("#3A8F30")));
    Rng rng(33);
    const char* petals[] = {"#FF6FA5", "#FFFFFF", "#FF9F43", "#B58CFF", "#FF5A5F"};
    for (int i = 0; i < 40; ++i) {
        V2 p{rng.Range(20, 1060), rng.Range(1580, 1900)};
        // The argument to Int must match the number of petal colours, since it is the exclusive
        // upper bound of the index.
        Flower(c, p, rng.Range(12, 22), Hex(petals[rng.Int(5)]));
    }
}

void Candy(Canvas& c) {
    c.Clear(Linear({0, 0}, Hex("#FFD6EC"), {0, kBgH}, Hex("#FFB0D6")));
    c.Fill(Stripes({0, 0}, Deg(-30), 160, 36), kWhite, 0, 0.22f);
    Rng rng(44);
    const char* cols[] = {"#FF5A8C", "#5AC8FA", "#FFD23F", "#7BD35A", "#B58CFF", "#FF9F43"};
    for (int i = 0; i < 120; ++i) {
        V2 p{rng.Range(0, kBgW), rng.Range(0, kBgH)};
        // Half a turn is enough, because a capsule looks the same when rotated by 180 degrees.
        float a = rng.Range(0, kPi);
        V2 d = Polar({0, 0}, 14, a);
        c.Fill(Capsule(p - d, p + d, 6), Hex(cols[rng.Int(6)]), 0, 0.9f);
    }
    const V2 pops[] = {{180, 1500}, {900, 1380}, {540, 1700}};
    for (int i = 0; i < 3; ++i) {
        V2 p = pops[i];
        c.Fill(Capsule(p, p + V2{0, 420}, 12), Hex("#FFFFFF"));
        c.Fill(Circle(p, 110), Hex("#8A2E5A"), 0, 0.25f);
        c.Fill(Circle(p, 100), Hex(cols[i]));
        // The spiral makes two turns while its radius grows from 0 to 90. Its stroke of radius 10
        // then just reaches the disc's edge at 100. The 41 radii must match the 41 points made by
        // k = 0 to 40.
        Shape sw = Path(
            [&] {
                std::vector<V2> v;
                for (int k = 0; k <= 40; ++k) {
                    float t = static_cast<float>(k) / 40.0f;
                    v.push_back(Polar(p, 90 * t, t * 4 * kPi));
                }
                return v;
            }(),
            std::vector<float>(41, 10));
        c.Fill(Intersect(sw, Circle(p, 100)), kWhite, 0, 0.9f);
    }
    Hills(c, 1820, 40, 60, 0, Solid(Hex("#FFFFFF")));
}

void Snow(Canvas& c) {
    c.Clear(Linear({0, 0}, Hex("#BFE6FF"), {0, kBgH}, Hex("#EEF8FF")));
    Hills(c, 1200, 160, 240, 0.8f, Solid(Hex("#DDEFFB")));
    // Three tiers are stacked upward from p.y. At s = 1 and p.y = 1340 the bases are 1340, 1280
    // and 1220 with half widths 120, 90 and 60, and each tier overlaps the tip of the one below by
    // 50.
    auto pine = [&](V2 p, float s) {
        c.Fill(RoundRect(p + V2{0, 20 * s}, 14 * s, 30 * s, 4), Hex("#8A5A32"));
        for (int k = 0; k < 3; ++k) {
            float y = p.y - static_cast<float>(k) * 60 * s;
            float w = (120 - static_cast<float>(k) * 30) * s;
            Shape t = Expand(Polygon({{p.x - w, y}, {p.x + w, y}, {p.x, y - 110 * s}}), 6);
            c.Fill(t, Hex("#2E8B57"));
            c.Fill(Intersect(t, AboveY(y - 110 * s + 40 * s)), kWhite, 0, 0.95f);
        }
    };
    pine({180, 1340}, 1.0f);
    pine({880, 1300}, 1.2f);
    pine({620, 1380}, 0.7f);
    // Comes after the pines so that the snow hides the feet of their trunks.
    Hills(c, 1420, 120, 200, 2.2f, Solid(Hex("#F4FAFF")));
    Hills(c, 1640, 70, 150, 0.4f, Linear({0, 1560}, Hex("#FFFFFF"), {0, kBgH}, Hex("#DCEBF7")));
    // Snowman.
    Rgba white = Hex("#FFFFFF");
    Rgba line = Hex("#9CC3E0");
    for (auto [p, r] : {std::pair<V2, float>{{760, 1700}, 110}, {{760, 1540}, 80}, {{760, 1420}, 58}}) {
        c.Fill(Circle(p, r + 5), line);
        // The highlight sits up and left of the centre. The farthest point of the ball is about
        // 1.42 r away from it, so a gradient radius of 1.4 r spreads the shading over nearly the
        // whole ball.
        c.Fill(Circle(p, r), Radial(p + V2{-r * 0.3f, -r * 0.3f}, r * 1.4f, white, Hex("#E2F0FA")));
    }
    c.Fill(Circle({738, 1410}, 7), Hex("#2B2B3A"));
    c.Fill(Circle({782, 1410}, 7), Hex("#2B2B3A"));
    c.Fill(Polygon({{760, 1428}, {760, 1442}, {820, 1440}}), Hex("#FF8C2A"));
    c.Fill(RoundRect({760, 1476}, 70, 14, 7), Hex("#FF4D6D"));
    Rng rng(55);
    for (int i = 0; i < 70; ++i) {
        V2 p{rng.Range(0, kBgW), rng.Range(0, 1700)};
        float r = rng.Range(8, 22);
        // Three bars of length 2r, turned by 0, 60 and 120 degrees, give six arms.
        Shape flake = Union({Capsule(p - V2{r, 0}, p + V2{r, 0}, 2),
                             Capsule(p + Rot({-r, 0}, Deg(60)), p + Rot({r, 0}, Deg(60)), 2),
                             Capsule(p + Rot({-r, 0}, Deg(120)), p + Rot({r, 0}, Deg(120)), 2)});
        c.Fill(flake, kWhite, 0, rng.Range(0.6f, 1));
    }
}

void Sunset(Canvas& c) {
    c.Clear(
        Linear({0, 0}, {0, 1300}, {{0.0f, Hex("#5B2A86")}, {0.45f, Hex("#E0507A")}, {1.0f, Hex("#FFB35C")}}));
    c.Fill(Circle({540, 1150}, 400), Hex("#FFD37A"), 300, 0.45f);
    // The sun is cut at 1200, where the water begins. The water is painted next and also covers
    // the lower part of the glow.
    c.Fill(Intersect(Circle({540, 1150}, 230), AboveY(1200)),
           Linear({0, 920}, Hex("#FFF1A8"), {0, 1200}, Hex("#FF9A4D")));
    c.Fill(Polygon({{-10, 1200}, {1090, 1200}, {1090, kBgH + 10}, {-10, kBgH + 10}}),
           Linear({0, 1200}, Hex("#B04A7A"), {0, kBgH}, Hex("#3A1E5C")));
    for (int i = 0; i < 9; ++i) {
        float y = 1220 + static_cast<float>(i) * 26;
        // Half widths shrink from 200 to 56 over the nine streaks, so the reflection narrows
        // toward the viewer.
        float w = 200 - static_cast<float>(i) * 18;
        c.Fill(RoundRect({540, y}, w, 5, 5), Hex("#FFD37A"), 2, 0.7f);
    }
    Hills(c, 1560, 100, 200, 1.0f, Solid(Hex("#2A1246")));
    Shape trunk = Curve({880, 1620}, {860, 1340}, {760, 1080}, 26, 14, 20);
    c.Fill(trunk, Hex("#2A1246"));
    for (float a : {-170.0f, -130.0f, -80.0f, -30.0f, 10.0f})
        c.Fill(Leaf({760, 1080}, Polar({760, 1080}, 240, Deg(a)), 34), Hex("#2A1246"));
    Rng rng(66);
    for (int i = 0; i < 5; ++i) {
        V2 p{rng.Range(100, 900), rng.Range(200, 700)};
        // The two wings meet at p + (36, 0). A control point 16 above the ends lifts each curve by
        // 8 at its middle.
        Shape bird = Union(Curve(p, p + V2{18, -16}, p + V2{36, 0}, 3, 3, 8),
                           Curve(p + V2{36, 0}, p + V2{54, -16}, p + V2{72, 0}, 3, 3, 8));
        c.Fill(bird, Hex("#3A1E5C"), 0, 0.8f);
    }
}

using BgFn = void (*)(Canvas&);
const std::map<std::string, BgFn>& StoreBackgrounds() {
    static const std::map<std::string, BgFn> m = {
        {"bg_kitchen", Kitchen}, {"bg_beach", Beach}, {"bg_night", Night},   {"bg_garden", Garden},
        {"bg_candy", Candy},     {"bg_snow", Snow},   {"bg_sunset", Sunset},
    };
    return m;
}

}  // namespace

bool KnownPlayBackground(const std::string& theme) {
    for (const PlayTheme& t : kPlayThemes)
        if (theme == t.name) return true;
    return false;
}

void DrawPlayBackground(Canvas& c, const std::string& theme, const std::vector<IngredientArt>& stamps) {
    const PlayTheme* th = &kPlayThemes[0];
    for (const PlayTheme& t : kPlayThemes)
        if (theme == t.name) th = &t;
    Rgba top = Hex(th->top), bottom = Hex(th->bottom);
    c.Clear(Linear({0, 0}, top, {0, kBgH}, bottom));
    // The seed comes from the name as given, so an unknown theme borrows the first palette but
    // gets its own pattern of discs.
    Bokeh(c, HashName(theme), 14, 60, 160, 0.16f);
    // A loose diagonal pattern of the tab's ingredients, drawn as pale silhouettes.
    if (!stamps.empty()) {
        // Draw works in pixels and does not scale, so the icons are rendered at their final size,
        // once per ingredient, and reused across the 45 cells.
        const int icon = static_cast<int>(std::lround(130 * c.ViewScale()));
        std::vector<Canvas> icons;
        for (const IngredientArt& a : stamps) icons.push_back(IngredientIcon(a, icon, 4));
        Rgba tint = Alpha(kWhite, 0.3f);
        int k = 0;
        for (int row = 0; row < 9; ++row) {
            for (int col = 0; col < 5; ++col) {
                // Odd rows move by 115, half the column step, for a brick pattern. The last row
                // starts at 1400 and its 130-unit icons end at 1530, above the counter at 1560.
                float x = 40 + static_cast<float>(col) * 230 + ((row % 2) ? 115.0f : 0.0f);
                float y = 40 + static_cast<float>(row) * 170;
                // Applies the canvas view by hand, since Draw takes pixel offsets. The modulo then
                // cycles through the icons; the emptiness check above keeps its divisor from being
                // zero.
                V2 px = V2{x, y} * c.ViewScale() + c.ViewOffset();
                c.Draw(icons[static_cast<size_t>(k++) % icons.size()], static_cast<int>(px.x),
                       static_cast<int>(px.y), 1, &tint);
            }
        }
    }
    Counter(c, Hex(th->counter), 1560);
}

bool KnownStoreBackground(const std::string& id) {
    return StoreBackgrounds().count(id) > 0;
}

// Paints through the caller's view; an unknown id returns false with nothing drawn.
bool DrawStoreBackground(Canvas& c, const std::string& id) {
    auto it = StoreBackgrounds().find(id);
    if (it == StoreBackgrounds().end()) return false;
    it->second(c);
    return true;
}

Canvas ScaledBackground(const std::string& id, int w, int h) {
    Canvas c(w, h);
    // The larger ratio makes the picture cover the canvas, where GlassLot fits inside it. Ratios
    // of 0.5 in width and 0.4 in height give 0.5, so the height overflows, and the negative offset
    // crops top and bottom equally.
    float s = std::max(static_cast<float>(w) / kBgW, static_cast<float>(h) / kBgH);
    c.SetView(s, {(static_cast<float>(w) - kBgW * s) * 0.5f, (static_cast<float>(h) - kBgH * s) * 0.5f});
    DrawStoreBackground(c, id);
    return c;
}

}  // namespace baker
