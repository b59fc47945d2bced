/*
 * Draws ingredients as vector shapes on a Canvas and derives icons and mash animation frames from
 * those drawings. Find picks a drawer from kEntries by name and silhouette, and DrawIngredient
 * runs it with the ingredient's colour and a seed hashed from its name. Drawings differ in extent,
 * so Fitted draws twice: once on a scratch canvas to measure, once scaled into the target box.
 * MashFrames renders the whole ingredient a single time and makes the later frames by squashing
 * and splitting that picture, with StageOf deciding how far each frame has gone.
 */
#include "ingredients.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "kit.h"

namespace baker {
namespace {

// Centre of the 256 by 256 design space the drawers work in. y grows downwards, so P(0, -50) lies
// above the centre.
constexpr V2 C{128, 128};
constexpr float OW = 5;  // outline width of the main bodies

// What one drawer call needs. It holds a reference to the canvas, so it must not outlive the call.
// The seed depends only on the ingredient's name, which keeps its random dots in the same places
// in every picture of it.
struct Ctx {
    Canvas& c;
    Rgba col;
    uint64_t seed;
};
using Drawer = void (*)(Ctx&);

V2 P(float dx, float dy) {
    return {C.x + dx, C.y + dy};
}

// ---------------- fruits ----------------

void Lime(Ctx& x) {
    Shape body = Ellipse(C, 80, 66);
    body = SmoothUnion(body, Ellipse(P(-80, 0), 16, 11), 16);
    body = SmoothUnion(body, Ellipse(P(80, 0), 16, 11), 16);
    // The whole silhouette turns by -14 degrees. The nub shading and the highlight are placed
    // after this turn, so the shading repeats the angle; change both together.
    body = Rotate(body, C, Deg(-14));
    Body(x.c, body, x.col);
    // A negative Expand shrinks the shape, which keeps the dots away from the outline. The second
    // set uses another seed, or its light and dark dots would follow the same random sequence.
    Dots(x.c, Expand(body, -8), 46, 2.1f, Alpha(Lighter(x.col, 0.45f), 0.55f), x.seed);
    Dots(x.c, Expand(body, -8), 24, 1.7f, Alpha(Darker(x.col, 0.7f), 0.45f), x.seed + 1);
    // The little nubs at the ends are a touch darker.
    x.c.Fill(Intersect(Circle(C + Rot({90, 0}, Deg(-14)), 14), body), Darker(x.col, 0.78f), 4);
    x.c.Fill(Intersect(Circle(C + Rot({-90, 0}, Deg(-14)), 14), body), Darker(x.col, 0.78f), 4);
    Highlight(x.c, body, P(-30, -26), 30, 12, Deg(-28));
}

void Apple(Ctx& x) {
    Shape body = SmoothUnion(Circle(P(-32, 4), 64), Circle(P(32, 4), 64), 30);
    body = SmoothUnion(body, Circle(P(0, 34), 56), 30);
    // Cuts the dimple at the top where the stem is planted; the dark ellipse and the stem below
    // are placed to match it.
    body = SmoothSubtract(body, Circle(P(0, -72), 18), 16);
    Body(x.c, body, x.col);
    x.c.Fill(Intersect(Ellipse(P(0, -50), 20, 9), body), Darker(x.col, 0.6f), 6, 0.5f);
    // A lighter streaked patch on one cheek.
    x.c.Fill(Intersect(Ellipse(P(40, 10), 22, 40, Deg(15)), Expand(body, -6)), Lighter(x.col, 0.35f), 14,
             0.35f);
    DrawStem(x.c, P(0, -50), P(-3, -80), P(10, -98), 6, 4.5f);
    DrawLeaf(x.c, P(6, -74), P(64, -96), 17);
    Highlight(x.c, body, P(-40, -26), 24, 13, Deg(-35));
}

void Peach(Ctx& x) {
    Shape body = SmoothUnion(Circle(P(-14, 6), 76), Circle(P(16, 2), 74), 20);
    Body(x.c, body, x.col);
    Rgba blush = Mix(x.col, Rgba{0.93f, 0.25f, 0.25f, 1}, 0.55f);
    // Intersecting with the slightly shrunk body keeps the blush off the outline that Body has
    // already drawn.
    x.c.Fill(Intersect(Circle(P(42, 16), 62), Expand(body, -2)), blush, 30, 0.65f);
    x.c.Fill(Intersect(Curve(P(12, -70), P(-22, -14), P(-4, 52), 3.2f, 0.8f), body), Darker(x.col, 0.55f), 3,
             0.55f);
    DrawStem(x.c, P(10, -66), P(8, -82), P(16, -92), 5, 4);
    DrawLeaf(x.c, P(10, -76), P(-44, -110), 17);
    Highlight(x.c, body, P(-40, -28), 22, 12, Deg(-35), 0.45f);
}

void Orange(Ctx& x) {
    Shape body = Circle(P(0, 8), 82);
    Body(x.c, body, x.col);
    Dots(x.c, Expand(body, -7), 70, 1.9f, Alpha(Darker(x.col, 0.72f), 0.35f), x.seed);
    Dots(x.c, Expand(body, -7), 40, 1.7f, Alpha(Lighter(x.col, 0.4f), 0.45f), x.seed + 3);
    OutlinedShape(x.c, Expand(Star(P(2, -70), 13, 5, 5), 1.5f), Hex("#6BA534"), Hex("#2F5A17"), 2.5f);
    DrawLeaf(x.c, P(6, -74), P(62, -104), 17);
    Highlight(x.c, body, P(-36, -30), 26, 14, Deg(-38));
}

void Tomato(Ctx& x) {
    Shape body = Ellipse(P(0, 12), 88, 70);
    body = SmoothUnion(body, Circle(P(-40, -8), 50), 22);
    body = SmoothUnion(body, Circle(P(40, -8), 50), 22);
    body = SmoothSubtract(body, Circle(P(0, -70), 16), 14);
    Body(x.c, body, x.col);
    // Draws a mirrored pair of creases. For dx = 34 the curve passes x offsets 13.6, 51 and 34
    // from top to bottom, so it bulges outwards like the side of the fruit.
    for (float dx : {-34.0f, 34.0f})
        x.c.Fill(Intersect(Curve(P(dx * 0.4f, -52), P(dx * 1.5f, 0), P(dx, 70), 2.5f, 1), body),
                 Darker(x.col, 0.7f), 4, 0.35f);
    Rgba green = Hex("#4E9F2D");
    // The star of sepals goes on before the stem so that the stem appears to grow out of its
    // middle.
    OutlinedShape(x.c, Expand(Star(P(0, -58), 44, 9, 6, Deg(-90)), 2.5f), green, OutlineOf(green), 3.5f);
    DrawStem(x.c, P(0, -58), P(2, -74), P(8, -84), 5, 4.2f, green);
    Highlight(x.c, body, P(-44, -14), 22, 12, Deg(-40), 0.65f);
    x.c.Fill(Intersect(Circle(P(52, 28), 6), body), kWhite, 2, 0.5f);
}

void Banana(Ctx& x) {
    // Centre of the circle the fruit is bent along, well above the middle of the picture. The
    // angles run from 158 down to 24 degrees, which lie below this point because y grows
    // downwards, so the banana hangs like a smile.
    V2 A{128, 36};
    float R = 118;
    std::vector<V2> pts;
    std::vector<float> radii;
    const int n = 26;
    for (int i = 0; i <= n; ++i) {
        float t = static_cast<float>(i) / n;
        float a = Deg(158 - 134 * t);
        pts.push_back(Polar(A, R, a));
        // The radius is 5 at both ends and 34 in the middle; the exponent below 1 makes it thicken
        // quickly, so the fruit stays full over most of its length.
        radii.push_back(5 + 29 * std::pow(std::sin(kPi * t), 0.7f));
    }
    Shape body = Path(pts, radii);
    // Stem at the right end, dark tip at the left end.
    V2 endR = pts.back(), endL = pts.front();
    // The direction of the last segment. The stem continues along it, so it stays in line with the
    // fruit if the arc changes.
    V2 tanR = Norm(pts[n] - pts[n - 1]);
    Rgba stemCol = Hex("#9C8A3A");
    Shape stem = Tapered(endR - tanR * 4, endR + tanR * 18 + V2{0, -6}, 7, 6);
    // The stem is painted before the body, which then covers the joint.
    x.c.Fill(Expand(stem, 3.5f), OutlineOf(stemCol));
    x.c.Fill(stem, stemCol);
    x.c.Fill(Circle(endR + tanR * 19 + V2{0, -6}, 6.5f), Hex("#4A3A1E"));
    Body(x.c, body, x.col);
    // Ridge along the fruit and brown tips.
    std::vector<V2> ridge;
    std::vector<float> rr;
    // Leaves out four points at each end so the ridge does not reach the tips. The radius R + 9
    // puts it on the outer side of the bend, while the shine further down uses R - 14 for the
    // inner side.
    for (int i = 4; i <= n - 4; ++i) {
        float t = static_cast<float>(i) / n;
        ridge.push_back(Polar(A, R + 9, Deg(158 - 134 * t)));
        rr.push_back(1.8f);
    }
    x.c.Fill(Intersect(Path(ridge, rr), body), Darker(x.col, 0.72f), 1.5f, 0.6f);
    x.c.Fill(Intersect(Circle(endL, 8), Expand(body, 2)), Hex("#4A3A1E"));
    Dots(x.c, Intersect(body, Circle(P(0, 60), 60)), 5, 2.2f, Alpha(Hex("#7A5A20"), 0.45f), x.seed);
    std::vector<V2> shine;
    std::vector<float> sr;
    for (int i = 6; i <= n - 7; ++i) {
        float t = static_cast<float>(i) / n;
        shine.push_back(Polar(A, R - 14, Deg(158 - 134 * t)));
        // The index runs from 6 to 19, so the fraction goes from 0 to 1 and the shine swells from
        // 0.5 to nearly 5 and back.
        sr.push_back(4.5f * std::sin(kPi * (static_cast<float>(i - 6) / (n - 13))) + 0.5f);
    }
    x.c.Fill(Intersect(Path(shine, sr), body), kWhite, 2, 0.5f);
}

void Pear(Ctx& x) {
    Shape body = SmoothUnion(Circle(P(0, 40), 64), Circle(P(4, -38), 38), 50);
    // Tilts only the body; the blush, stem, leaf and highlight that follow are given in final
    // positions.
    body = Rotate(body, C, Deg(8));
    Body(x.c, body, x.col);
    x.c.Fill(Intersect(Circle(P(44, 40), 50), Expand(body, -2)), Mix(x.col, Hex("#F08A3C"), 0.45f), 26,
             0.45f);
    Dots(x.c, Expand(body, -8), 26, 1.8f, Alpha(Hex("#8A6A2A"), 0.4f), x.seed);
    DrawStem(x.c, P(-6, -72), P(-6, -94), P(6, -108), 5, 4);
    DrawLeaf(x.c, P(-6, -90), P(-56, -108), 15);
    Highlight(x.c, body, P(-32, 8), 16, 26, Deg(10), 0.45f);
}

void Kiwi(Ctx& x) {
    Rgba skin = Hex("#9C7A4A");
    Shape whole = Ellipse(P(-26, -24), 76, 58, Deg(-25));
    // The uncut fruit is finished first, because the cut half is drawn over its lower right part.
    Body(x.c, whole, skin);
    Dots(x.c, Expand(whole, -5), 70, 1.3f, Alpha(Darker(skin, 0.65f), 0.6f), x.seed);
    AutoHighlight(x.c, whole, 0.3f);
    V2 fc = P(28, 30);
    Shape face = Ellipse(fc, 66, 60, Deg(-10));
    Body(x.c, face, skin, {OW, 0, 16, 10, false});
    // Shrinking the face by 7 leaves a rim of skin around the flesh.
    Shape flesh = Expand(face, -7);
    Paint fp = Radial(fc, 62, Lighter(x.col, 0.55f), Mix(x.col, Hex("#7DBA2E"), 0.3f));
    x.c.Fill(flesh, fp);
    for (int i = 0; i < 16; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / 16.0f;
        x.c.Fill(Intersect(Capsule(fc, Polar(fc, 50, a), 1.2f), flesh), Lighter(x.col, 0.7f), 1, 0.35f);
    }
    for (int i = 0; i < 20; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / 20.0f + 0.1f;
        // Seeds alternate between two distances from the centre, 32 and 26, and each ellipse is
        // turned to its own angle so that it points outwards.
        float rad = (i % 2) ? 26.0f : 32.0f;
        x.c.Fill(Ellipse(Polar(fc, rad, a), 5, 2.4f, a), Hex("#1E1A12"));
    }
    x.c.Fill(Ellipse(fc, 17, 12, Deg(-10)), Hex("#F6F3D4"), 3);
    Highlight(x.c, flesh, fc + V2{-28, -26}, 14, 6, Deg(-35), 0.45f);
}

void Papaya(Ctx& x) {
    float ang = Deg(-28);
    // The narrow end is placed with the same rotation as the main ellipse, so the blended outline
    // keeps a single axis.
    Shape body =
        SmoothUnion(Ellipse(P(-8, 4), 104, 58, ang), Circle(C + Rot({-86, 0}, ang) + V2{-8, 4}, 34), 30);
    Rgba skin = Hex("#9DBB38");
    Paint skinP = Linear(P(-90, 50), skin, P(90, -50), Mix(skin, x.col, 0.55f));
    Body(x.c, body, skin, {OW, 0.2f, 16, 10, true, &skinP});
    Shape flesh = Expand(body, -9);
    x.c.Fill(flesh, Radial(P(0, 0), 100, Lighter(x.col, 0.3f), Darker(x.col, 0.92f)));
    Shape cavity = Ellipse(P(4, 0), 60, 24, ang);
    x.c.Fill(cavity, Darker(x.col, 0.78f), 3);
    Rng rng(x.seed);
    for (int i = 0; i < 26; ++i) {
        V2 local{rng.Range(-52, 52), rng.Range(-16, 16)};
        // Drops seeds outside an ellipse of 56 by 19, a little smaller than the cavity, so none
        // touches its edge. The test uses unrotated coordinates: (30, 10) gives 0.56 and stays,
        // (52, 16) gives 1.57 and goes. The number of seeds drawn is therefore at most 26.
        if ((local.x / 56) * (local.x / 56) + (local.y / 19) * (local.y / 19) > 1) continue;
        V2 p = P(4, 0) + Rot(local, ang);
        x.c.Fill(Circle(p, 5.2f), Hex("#1C1410"));
        x.c.Fill(Circle(p + V2{-1.6f, -1.8f}, 1.5f), kWhite, 0, 0.7f);
    }
    Highlight(x.c, flesh, P(-40, -36), 24, 7, ang, 0.4f);
}

void Pineapple(Ctx& x) {
    V2 base = P(0, -40);
    Rgba g = Hex("#3E9B3A");
    const float angs[] = {-90, -118, -62, -140, -40, -104, -76};
    const float lens[] = {92, 76, 76, 56, 56, 84, 84};
    // Goes backwards so that the two darker leaves are painted first and lie behind, and the tall
    // upright one comes last and lies in front.
    for (int i = 6; i >= 0; --i) {
        Rgba lc = (i >= 5) ? Darker(g, 0.85f) : g;
        DrawLeaf(x.c, base + V2{0, 8}, Polar(base, lens[i], Deg(angs[i])), 11, lc);
    }
    Shape body = Ellipse(P(0, 38), 60, 80);
    Body(x.c, body, x.col);
    Shape inner = Expand(body, -3);
    float s = 24;
    x.c.Fill(
        Intersect(Union(Stripes(P(0, 38), Deg(45), s, 1.7f), Stripes(P(0, 38), Deg(-45), s, 1.7f)), inner),
        Darker(x.col, 0.55f), 0, 0.8f);
    // Unit vectors of the two diagonal directions. The loops step along them in multiples of the
    // stripe distance s, so the marks keep to the same lattice as the stripes.
    V2 n1 = Polar({0, 0}, 1, Deg(45)), n2 = Polar({0, 0}, 1, Deg(-45));
    for (int a = -6; a <= 6; ++a) {
        for (int b = -6; b <= 6; ++b) {
            float u = static_cast<float>(a) * s, v = static_cast<float>(b) * s;
            // Point with Dot(p, n1) = u and Dot(p, n2) = v.
            float det = n1.x * n2.y - n1.y * n2.x;
            // Solves the two equations by Cramer's rule. With u = 24 and v = 0, det is -1 and q is
            // about (17, 17), which is 24 units along the first diagonal.
            V2 q{(u * n2.y - v * n1.y) / det, (v * n1.x - u * n2.x) / det};
            V2 p = P(0, 38) + q;
            // Distances are negative inside a shape, so this skips points outside the body and
            // points less than 8 units from its edge.
            if (body(p) > -8) continue;
            x.c.Fill(Tapered(p + V2{0, 4}, p + V2{0, -5}, 3.2f, 0.8f), Darker(x.col, 0.62f));
            x.c.Fill(Circle(p + V2{-4, -3}, 2.2f), Lighter(x.col, 0.45f), 0, 0.7f);
        }
    }
    Highlight(x.c, body, P(-30, -4), 12, 26, Deg(15), 0.4f);
}

void Pomegranate(Ctx& x) {
    std::vector<V2> crown = {P(-22, -50), P(-24, -78), P(-32, -98), P(-14, -86), P(-8, -104), P(0, -88),
                             P(8, -104),  P(14, -86),  P(32, -98),  P(24, -78),  P(22, -50)};
    Shape cr = Expand(Polygon(crown), 2);
    // The crown is finished before the body, whose neck then covers its lower edge.
    Body(x.c, cr, Darker(x.col, 0.9f), {4.5f, 0.25f, 8, 6});
    x.c.Fill(Intersect(Ellipse(P(0, -82), 16, 5), cr), Darker(x.col, 0.45f), 2);
    Shape body = SmoothUnion(Circle(P(0, 18), 78), Circle(P(0, -36), 30), 30);
    Body(x.c, body, x.col);
    x.c.Fill(Intersect(Curve(P(-50, -20), P(-60, 40), P(-20, 86), 2.4f, 1), body), Darker(x.col, 0.7f), 4,
             0.4f);
    x.c.Fill(Intersect(Curve(P(52, -16), P(62, 44), P(24, 88), 2.4f, 1), body), Darker(x.col, 0.7f), 4, 0.4f);
    Dots(x.c, Expand(body, -10), 14, 1.8f, Alpha(Lighter(x.col, 0.5f), 0.5f), x.seed);
    Highlight(x.c, body, P(-36, -16), 26, 13, Deg(-38), 0.6f);
}

void Petaya(Ctx& x) {
    Rgba green = Hex("#86C440");
    Shape body = Ellipse(P(0, 12), 66, 86);
    // Paints one scale from base to tip: a wider outline, a gradient that turns green at the tip,
    // and a midrib clipped to the leaf. The direction may have any length except zero because it
    // is normalised.
    auto scale = [&](V2 b, V2 dir, float len, float hw) {
        V2 tip = b + Norm(dir) * len;
        Shape leaf = Leaf(b, tip, hw);
        x.c.Fill(Expand(leaf, 3.5f), OutlineOf(x.col));
        x.c.Fill(leaf, Linear(b, Lighter(x.col, 0.1f), tip, green));
        x.c.Fill(Intersect(Curve(b, Lerp(b, tip, 0.5f), Lerp(b, tip, 0.85f), 1.4f, 0.5f, 8), leaf),
                 Darker(green, 0.7f), 0, 0.6f);
    };
    // Scales behind the body poke out of the silhouette.
    scale(P(-50, -30), {-1, -0.9f}, 52, 12);
    scale(P(50, -30), {1, -0.9f}, 52, 12);
    scale(P(-58, 30), {-1, -0.5f}, 46, 11);
    scale(P(58, 30), {1, -0.5f}, 46, 11);
    scale(P(-8, -70), {-0.35f, -1}, 50, 12);
    scale(P(10, -70), {0.4f, -1}, 48, 12);
    Body(x.c, body, x.col);
    // Scales lying on the surface.
    const V2 front[] = {P(-30, 60), P(26, 66), P(-2, 28), P(-38, 6), P(36, 8), P(-14, -26), P(22, -32)};
    // The sideways lean grows with the distance from the middle, so the scales fan out: at 36
    // units to the right, the direction is (0.43, -1).
    for (V2 b : front) scale(b, {(b.x - C.x) * 0.012f, -1}, 40, 10);
    Highlight(x.c, body, P(-36, -32), 12, 22, Deg(20), 0.4f);
}

void Mango(Ctx& x) {
    Shape body = SmoothUnion(Circle(P(-22, 18), 70), Circle(P(36, -32), 50), 56);
    // Takes a bite out of the lower right side, which gives the bent outline.
    body = SmoothSubtract(body, Circle(P(96, 64), 52), 30);
    Paint p = Linear(
        P(-80, 80), P(70, -70),
        {{0.0f, Mix(x.col, Hex("#FFD43B"), 0.3f)}, {0.6f, x.col}, {1.0f, Mix(x.col, Hex("#E0452B"), 0.55f)}});
    Body(x.c, body, x.col, {OW, 0.3f, 16, 10, true, &p});
    x.c.Fill(Intersect(Circle(P(60, -66), 40), body), Hex("#7FB23A"), 26, 0.55f);
    Dots(x.c, Expand(body, -10), 18, 1.4f, Alpha(Lighter(x.col, 0.6f), 0.6f), x.seed);
    DrawStem(x.c, P(56, -70), P(62, -86), P(74, -92), 5, 4);
    DrawLeaf(x.c, P(70, -90), P(16, -112), 13);
    Highlight(x.c, body, P(-50, -10), 18, 30, Deg(25), 0.45f);
}

// ---------------- vegetables ----------------

void Beet(Ctx& x) {
    Rgba leaf = Hex("#3F8E2C"), vein = Darker(x.col, 1.35f);
    // Draws a stalk and its leaf as one unit. The leaf starts 4 units before the end of the stalk
    // so that no gap shows, and the vein is clipped to a Leaf with the same arguments as the one
    // drawn.
    auto stalk = [&](V2 a, V2 b, float hw) {
        Shape st = Curve(a, Lerp(a, b, 0.5f) + V2{0, 6}, b, 4.5f, 3, 8);
        x.c.Fill(Expand(st, 3), OutlineOf(x.col));
        x.c.Fill(st, vein);
        V2 dir = Norm(b - a);
        V2 tip = b + dir * 62;
        DrawLeaf(x.c, b - dir * 4, tip, hw, leaf);
        x.c.Fill(Intersect(Capsule(b, Lerp(b, tip, 0.8f), 1.8f), Leaf(b - dir * 4, tip, hw)), vein);
    };
    // The three stalks share a foot inside the root, and the body painted afterwards hides it.
    stalk(P(0, -44), P(-36, -82), 22);
    stalk(P(0, -44), P(36, -82), 22);
    stalk(P(0, -44), P(2, -90), 20);
    Shape root = Curve(P(0, 72), P(4, 100), P(20, 120), 9, 1.5f);
    // The thin tail is joined without blending, so it stays thin where it meets the rounded
    // bottom.
    Shape body = Union(SmoothUnion(Circle(P(0, 16), 66), Circle(P(0, 62), 28), 40), root);
    Body(x.c, body, x.col);
    // The rings are centred low in the root with radii 60 and 78; clipping leaves only the arcs
    // that cross the body.
    for (float r : {40.0f, 58.0f})
        x.c.Fill(Intersect(Ring(P(10, 80), r + 20, 1.4f), Expand(body, -5)), Lighter(x.col, 0.3f), 1, 0.35f);
    Highlight(x.c, body, P(-34, -12), 22, 12, Deg(-38), 0.5f);
}

void Radish(Ctx& x) {
    Rgba leaf = Hex("#67BE44");
    // The stem is drawn first and the round leaf over its end. The gradient runs from a darker
    // bottom to a lighter top, and the rib is turned by the same angle as the ellipse.
    auto frond = [&](V2 b, V2 ctrl, V2 e, float rx, float ry, float ang) {
        DrawStem(x.c, b, ctrl, e, 3.6f, 3, Hex("#5CA83B"), 3);
        Shape l = Ellipse(e, rx, ry, ang);
        x.c.Fill(Expand(l, 3.5f), OutlineOf(leaf));
        x.c.Fill(l, Linear(e + V2{0, ry}, Darker(leaf, 0.9f), e - V2{0, ry}, Lighter(leaf, 0.2f)));
        x.c.Fill(Intersect(Capsule(e - Rot({0, ry * 0.8f}, ang), e + Rot({0, ry * 0.8f}, ang), 1.4f), l),
                 Darker(leaf, 0.65f));
    };
    frond(P(0, -26), P(-20, -60), P(-44, -86), 22, 30, Deg(-35));
    frond(P(0, -26), P(24, -60), P(44, -88), 22, 30, Deg(35));
    frond(P(0, -26), P(0, -70), P(2, -104), 20, 26, 0);
    Rgba white = Hex("#FBF1F2");
    Shape tail = Curve(P(0, 78), P(-4, 104), P(-14, 124), 5, 1);
    // The tail comes before the body so that its upper end is hidden. It is filled with the white
    // in which the body's gradient ends, so the two run together.
    x.c.Fill(Expand(tail, 3), OutlineOf(x.col));
    x.c.Fill(tail, white);
    Shape body = SmoothUnion(Circle(P(0, 22), 58), Circle(P(0, 64), 20), 34);
    Paint p = Linear(P(0, -36), P(0, 84), {{0.0f, Lighter(x.col, 0.1f)}, {0.55f, x.col}, {0.9f, white}});
    Body(x.c, body, x.col, {OW, 0.22f, 14, 10, true, &p});
    Highlight(x.c, body, P(-28, -6), 18, 10, Deg(-38), 0.55f);
}

void BellPepper(Ctx& x) {
    Shape body = SmoothUnion(Ellipse(P(-42, 16), 44, 70), Ellipse(P(42, 16), 44, 70), 20);
    body = SmoothUnion(body, Ellipse(P(0, 24), 46, 74), 20);
    body = SmoothUnion(body, Ellipse(P(0, -26), 82, 40), 26);
    // The dent in the top goes in after all lobes are blended; an earlier cut would be filled
    // again by the shoulders.
    body = SmoothSubtract(body, Circle(P(0, -72), 22), 14);
    Body(x.c, body, x.col);
    for (float dx : {-22.0f, 22.0f})
        x.c.Fill(Intersect(Curve(P(dx * 0.7f, -50), P(dx * 1.3f, 20), P(dx, 90), 3, 1), body),
                 Darker(x.col, 0.62f), 5, 0.45f);
    // One streak of light for each of the three lobes, shifted 8 units to the left.
    for (float dx : {-50.0f, 0.0f, 48.0f})
        x.c.Fill(Intersect(Ellipse(P(dx - 8, -4), 6, 30, Deg(8)), Expand(body, -4)), kWhite, 4, 0.45f);
    Rgba g = Hex("#4A9A34");
    OutlinedShape(x.c, Ellipse(P(0, -60), 26, 10), g, OutlineOf(g), 4);
    DrawStem(x.c, P(0, -62), P(0, -92), P(22, -104), 8, 6, g);
}

void Broccoli(Ctx& x) {
    Rgba stalkC = Lighter(Mix(x.col, Hex("#C6E05A"), 0.4f), 0.35f);
    Shape stalk = Union({Expand(Polygon({P(-18, 8), P(18, 8), P(14, 104), P(-14, 104)}), 4),
                         Capsule(P(-2, 36), P(-44, -8), 10), Capsule(P(2, 34), P(44, -4), 10)});
    Body(x.c, stalk, stalkC, {OW, 0.25f, 10, 6});
    const V2 fl[] = {P(-58, -18), P(58, -16), P(-30, -50), P(28, -52), P(0, -78), P(0, -22)};
    const float fr[] = {34, 34, 38, 38, 32, 38};
    std::vector<Shape> parts;
    // The union is needed for one outline around the whole head. The florets are then painted
    // singly, each with only a thin dark rim, so later ones overlap earlier ones and the last, at
    // the front, covers the top of the stalk.
    for (int i = 0; i < 6; ++i) parts.push_back(Circle(fl[i], fr[i]));
    Shape head = Union(parts);
    x.c.Fill(Expand(head, OW), OutlineOf(x.col));
    for (int i = 0; i < 6; ++i) {
        Shape f = Circle(fl[i], fr[i]);
        x.c.Fill(Expand(f, 2), Darker(x.col, 0.7f));
        x.c.Fill(f, Radial(fl[i] + V2{-10, -12}, fr[i] * 1.3f, Lighter(x.col, 0.3f), Darker(x.col, 0.9f)));
    }
    Dots(x.c, Expand(head, -3), 90, 2.6f, Alpha(Darker(x.col, 0.62f), 0.5f), x.seed);
    Dots(x.c, Expand(head, -3), 60, 2.0f, Alpha(Lighter(x.col, 0.45f), 0.5f), x.seed + 5);
    Highlight(x.c, head, P(-36, -62), 16, 8, Deg(-35), 0.35f);
}

void Carrot(Ctx& x) {
    Rgba g = Hex("#4CAF3C");
    V2 top = P(44, -54);
    // One stem with small leaves on alternating sides and one at its end. Position p is the point
    // of a quadratic curve through the same three points as the stem, so the leaves sit on it.
    auto tuft = [&](V2 b, V2 ctrl, V2 e) {
        DrawStem(x.c, b, ctrl, e, 3.5f, 2.5f, g, 2.5f);
        for (int i = 1; i <= 3; ++i) {
            // Gives 0.55, 0.75 and 0.95, so the leaves start past the middle of the stem.
            float t = 0.35f + 0.2f * static_cast<float>(i);
            V2 p = b * ((1 - t) * (1 - t)) + ctrl * (2 * (1 - t) * t) + e * (t * t);
            V2 dir = Norm(e - b);
            V2 side = V2{-dir.y, dir.x} * ((i % 2) ? 1.0f : -1.0f);
            DrawLeaf(x.c, p, p + (dir + side) * 22, 7, g, 3);
        }
        DrawLeaf(x.c, e - Norm(e - b) * 4, e + Norm(e - b) * 24, 8, g, 3);
    };
    tuft(top, top + V2{-26, -36}, top + V2{-34, -84});
    tuft(top, top + V2{12, -40}, top + V2{24, -86});
    tuft(top, top + V2{34, -20}, top + V2{66, -52});
    Shape body = Curve(top, P(0, 20), P(-62, 96), 40, 5, 20);
    Body(x.c, body, x.col);
    V2 axis = Norm(P(-62, 96) - top);
    V2 nrm{-axis.y, axis.x};
    for (int i = 1; i <= 7; ++i) {
        float t = static_cast<float>(i) / 8.5f;
        // The grooves alternate between the sides and move towards the axis as the carrot narrows:
        // the first is about 12 units off, the seventh about 2.5. Their width shrinks with the
        // same factor.
        V2 p = Lerp(top, P(-62, 96), t) + nrm * (((i % 2) ? 1.0f : -1.0f) * 14 * (1 - t));
        float w = 12 * (1 - t) + 3;
        x.c.Fill(Intersect(Capsule(p - nrm * w, p + nrm * w, 1.8f), Expand(body, -3)), Darker(x.col, 0.7f), 1,
                 0.7f);
    }
    Highlight(x.c, body, top + axis * 36 + nrm * 18, 24, 6, std::atan2(axis.y, axis.x), 0.45f);
}

void Chili(Ctx& x) {
    // These points are in absolute design units, not offsets from the centre as with P.
    V2 s{72, 70}, ctrl{168, 64}, e{178, 214};
    std::vector<V2> pts;
    std::vector<float> radii;
    for (int i = 0; i <= 24; ++i) {
        float t = static_cast<float>(i) / 24.0f;
        pts.push_back(s * ((1 - t) * (1 - t)) + ctrl * (2 * (1 - t) * t) + e * (t * t));
        // The pod is 24 units thick at the stem, about 18 in the middle and 2 at the tip; the
        // exponent keeps it thick before it tapers.
        radii.push_back(2 + 22 * (1 - std::pow(t, 1.8f)));
    }
    Shape pod = Path(pts, radii);
    Body(x.c, pod, x.col);
    std::vector<V2> sh;
    std::vector<float> sr;
    for (int i = 2; i <= 14; ++i) {
        // The direction at a point comes from its two neighbours, so the range 2 to 14 must stay
        // clear of both ends of pts. The shine is then moved sideways by 0.45 of the local radius.
        V2 d = Norm(pts[i + 1] - pts[i - 1]);
        sh.push_back(pts[i] + V2{d.y, -d.x} * (radii[i] * 0.45f));
        sr.push_back(3.5f * (1 - static_cast<float>(i) / 16.0f) + 0.6f);
    }
    x.c.Fill(Intersect(Path(sh, sr), pod), kWhite, 1.5f, 0.55f);
    Rgba g = Hex("#4F9A2F");
    V2 d0 = Norm(pts[1] - pts[0]);
    // The cap is turned to the direction of the first segment, so it sits square on the end of the
    // pod.
    OutlinedShape(x.c, Ellipse(s + d0 * 4, 12, 24, std::atan2(d0.y, d0.x)), g, OutlineOf(g), 3.5f);
    DrawStem(x.c, s - d0 * 6, s - d0 * 30 + V2{0, -10}, s + V2{-24, -38}, 5.5f, 4, g);
}

void Corn(Ctx& x) {
    float ang = Deg(18);
    V2 cc = P(4, 0);
    Shape cob = Ellipse(cc, 44, 96, ang);
    Rgba silk = Hex("#C99A4A");
    // Five strands of silk that spread with i. They are drawn before the cob, which covers where
    // they begin.
    for (int i = -2; i <= 2; ++i) {
        V2 top = cc + Rot({static_cast<float>(i) * 6, -90}, ang);
        DrawStem(x.c, top, top + Rot({static_cast<float>(i) * 12, -20}, ang),
                 top + Rot({static_cast<float>(i) * 20, -36}, ang), 2.2f, 1.2f, silk, 1.8f);
    }
    // The darker base colour remains visible between the kernels as the gaps.
    Body(x.c, cob, Darker(x.col, 0.78f), {OW, 0, 16, 10, false});
    for (float v = -88; v <= 88; v += 12) {
        for (float u = -40; u <= 40; u += 13) {
            // Every second row is shifted by 6.5, half the column step of 13, so the kernels
            // interlock.
            float uu = u + ((static_cast<int>((v + 88) / 12) % 2) ? 6.5f : 0.0f);
            V2 p = cc + Rot({uu, v}, ang);
            if (cob(p) > -4) continue;
            // Kernels near the sides are narrower: the cob curves away.
            float k = 1 - std::fabs(uu) / 58;
            Shape kernel = RoundRect(p, 5.8f * std::max(0.45f, k), 5, 3, ang);
            x.c.Fill(Intersect(kernel, cob), Radial(p + V2{-2, -2}, 8, Lighter(x.col, 0.45f), x.col));
        }
    }
    // Subtracting a copy moved up and to the left leaves a crescent on the lower right, which
    // serves as shade.
    x.c.Fill(Subtract(cob, Translate(cob, {-10, -6})), Darker(x.col, 0.6f), 8, 0.3f);
    Rgba husk = Hex("#7CB342");
    // The husk leaves are painted last because they wrap over the lower end of the cob.
    DrawLeaf(x.c, P(-14, 110), P(-70, -30), 30, husk);
    DrawLeaf(x.c, P(6, 112), P(74, -14), 26, Darker(husk, 0.9f));
    DrawLeaf(x.c, P(-4, 114), P(-16, 30), 16, Lighter(husk, 0.1f));
}

void Ginger(Ctx& x) {
    Shape body = Capsule(P(-70, 22), P(60, 30), 32);
    body = SmoothUnion(body, Capsule(P(-42, 12), P(-58, -40), 22), 14);
    body = SmoothUnion(body, Capsule(P(10, 14), P(4, -52), 24), 14);
    body = SmoothUnion(body, Capsule(P(48, 22), P(86, -14), 20), 14);
    body = SmoothUnion(body, Capsule(P(-22, 40), P(-44, 72), 18), 14);
    body = SmoothUnion(body, Capsule(P(36, 44), P(58, 70), 16), 14);
    Body(x.c, body, x.col);
    // These are the outer ends of the five knobs above. If a knob moves, its entry here has to
    // move too, or the pale patch ends up elsewhere.
    const V2 tips[] = {P(-58, -40), P(4, -52), P(86, -14), P(-44, 72), P(58, 70)};
    for (V2 t : tips) x.c.Fill(Intersect(Circle(t, 16), body), Hex("#E9C99A"), 6, 0.8f);
    const V2 ring[][2] = {{P(-66, -14), P(-40, -12)}, {P(-8, -16), P(20, -20)}, {P(52, 6), P(74, 18)},
                          {P(-90, 22), P(-80, 50)},   {P(-10, 20), P(-4, 58)},  {P(30, 26), P(34, 62)}};
    // Each pair gives the two ends of a ring mark; the middle control point is 6 units lower, so
    // the mark sags as if it went round the root.
    for (auto& r : ring)
        x.c.Fill(Intersect(Curve(r[0], (r[0] + r[1]) * 0.5f + V2{0, 6}, r[1], 1.8f, 1.8f, 8), body),
                 Darker(x.col, 0.6f), 1, 0.6f);
    Dots(x.c, Expand(body, -6), 40, 1.3f, Alpha(Darker(x.col, 0.7f), 0.45f), x.seed);
    Highlight(x.c, body, P(-30, 4), 28, 7, Deg(-6), 0.4f);
}

void Pumpkin(Ctx& x) {
    // The order matters: the outer ribs come first, then the inner pair, and the middle rib last
    // and on top.
    const float ox[] = {-66, 66, -36, 36, 0};
    const float rx[] = {40, 40, 44, 44, 44};
    const float ry[] = {56, 56, 66, 66, 70};
    std::vector<Shape> ribs;
    for (int i = 0; i < 5; ++i) ribs.push_back(Ellipse(P(ox[i], 20), rx[i], ry[i]));
    Shape all = Union(ribs);
    x.c.Fill(Expand(all, OW), OutlineOf(x.col));
    Rgba stemC = Hex("#7A8F36");
    // The stem goes between the common outline and the ribs, which cover its foot.
    DrawStem(x.c, P(0, -42), P(4, -76), P(22, -94), 11, 8, stemC);
    for (int i = 0; i < 5; ++i) Body(x.c, ribs[i], x.col, {2.5f, 0.35f, 12, 8});
    Shape tendril = Path(
        [] {
            std::vector<V2> v;
            for (int i = 0; i <= 30; ++i) {
                float t = static_cast<float>(i) / 30.0f;
                // A spiral of one and a half turns whose radius shrinks from 16 to 4.8. It has 31
                // points, and the list of radii passed with it must have the same length.
                v.push_back(Polar(P(42, -82), 16 * (1 - 0.7f * t), Deg(180 + 540 * t)));
            }
            return v;
        }(),
        std::vector<float>(31, 2.2f));
    x.c.Fill(Expand(tendril, 1.5f), OutlineOf(kLeafGreen));
    x.c.Fill(tendril, kLeafGreen);
    DrawLeaf(x.c, P(-6, -60), P(-66, -90), 20);
    Highlight(x.c, all, P(-8, -18), 8, 24, 0, 0.4f);
    Highlight(x.c, all, P(-70, -6), 7, 18, Deg(10), 0.3f);
}

// ---------------- berries ----------------

void Blueberry(Ctx& x) {
    const V2 pos[] = {P(32, -36), P(-38, 8), P(30, 44)};
    const float rad[] = {48, 54, 50};
    for (int i = 0; i < 3; ++i) {
        Shape b = Circle(pos[i], rad[i]);
        Body(x.c, b, x.col);
        x.c.Fill(Intersect(Circle(pos[i] + V2{-10, -14}, rad[i] * 0.8f), b), Lighter(x.col, 0.5f), 18, 0.25f);
        V2 cr = pos[i] + V2{4, -rad[i] * 0.22f};
        // The crown's position and size are fractions of the berry's radius, so the three berries
        // of different size look alike.
        x.c.Fill(Expand(Star(cr, rad[i] * 0.3f, rad[i] * 0.12f, 5), 1.5f), Darker(x.col, 0.4f));
        x.c.Fill(Circle(cr, rad[i] * 0.08f), Darker(x.col, 0.25f));
        Highlight(x.c, b, pos[i] + V2{-rad[i] * 0.45f, -rad[i] * 0.1f}, rad[i] * 0.12f, rad[i] * 0.26f,
                  Deg(20), 0.5f);
    }
}

// Drupelets packed into a region, outer ones first so the centre ones sit on top.
void Drupelets(Ctx& x, const Shape& region, float spacing, float r) {
    std::vector<V2> pts;
    const Box& b = region.box;
    int row = 0;
    // The row distance is spacing times half the root of 3, and odd rows start half a step further
    // in. This is a honeycomb grid in which neighbours are equally far apart: a spacing of 25 puts
    // rows about 21.7 apart.
    for (float y = b.y0; y <= b.y1; y += spacing * 0.866f, ++row) {
        for (float xx = b.x0 + ((row % 2) ? spacing * 0.5f : 0.0f); xx <= b.x1; xx += spacing) {
            V2 p{xx, y};
            // A centre must lie at least 0.35 r inside the region, so a drupelet may stick out by
            // up to 0.65 r and make the outline bumpy.
            if (region(p) < -r * 0.35f) pts.push_back(p);
        }
    }
    V2 mid{(b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f};
    // Points on such a grid often have the same distance from the middle. The stable sort keeps
    // those in row order, so the overlaps do not depend on the library's sorting method.
    std::stable_sort(pts.begin(), pts.end(), [mid](V2 a, V2 c) { return Len(a - mid) > Len(c - mid); });
    Rgba line = OutlineOf(x.col);
    for (V2 p : pts) {
        Shape d = Circle(p, r);
        x.c.Fill(Expand(d, 2.5f), line);
        x.c.Fill(d,
                 Radial(p + V2{-r * 0.35f, -r * 0.4f}, r * 1.3f, Lighter(x.col, 0.3f), Darker(x.col, 0.85f)));
        x.c.Fill(Circle(p + V2{-r * 0.35f, -r * 0.38f}, r * 0.24f), kWhite, 0, 0.75f);
    }
}

void Blackberry(Ctx& x) {
    Shape region = Ellipse(P(0, 22), 58, 76);
    x.c.Fill(Expand(region, OW + 2), OutlineOf(x.col));
    // A darker ground under the drupelets, so the gaps between them read as shadow.
    x.c.Fill(region, Darker(x.col, 0.8f));
    Drupelets(x, region, 25, 14);
    Rgba g = Hex("#5E9E35");
    OutlinedShape(x.c, Expand(Star(P(0, -56), 28, 9, 5, Deg(-90)), 2), g, OutlineOf(g), 3.5f);
    DrawStem(x.c, P(0, -58), P(2, -80), P(14, -96), 5, 4, g);
}

void Cloudberry(Ctx& x) {
    Rgba g = Hex("#6AA84F");
    for (int i = 0; i < 5; ++i) {
        // Starts at -54 degrees and steps by 72, which spreads five leaves evenly and leaves the
        // straight-up direction free for the stem.
        float a = Deg(-90 + 36 + 72 * static_cast<float>(i));
        DrawLeaf(x.c, P(0, -10), Polar(P(0, -10), 98, a), 24, g);
    }
    Shape region = Circle(P(0, 16), 64);
    x.c.Fill(Expand(region, OW), OutlineOf(x.col));
    x.c.Fill(region, Darker(x.col, 0.85f));
    Drupelets(x, region, 36, 20);
    DrawStem(x.c, P(0, -46), P(4, -76), P(16, -96), 4.5f, 3.5f, g);
}

void Grape(Ctx& x) {
    Rgba g = Hex("#5FA83D");
    Shape vine = Expand(Star(P(-46, -74), 40, 24, 5, Deg(-60)), 6);
    Body(x.c, vine, g, {4, 0.2f, 8, 6});
    x.c.Fill(
        Intersect(Union({Capsule(P(-46, -74), P(-70, -104), 1.5f), Capsule(P(-46, -74), P(-12, -96), 1.5f),
                         Capsule(P(-46, -74), P(-80, -60), 1.5f)}),
                  vine),
        Darker(g, 0.6f));
    DrawStem(x.c, P(2, -52), P(0, -86), P(14, -106), 5.5f, 4.5f);
    const int counts[] = {4, 3, 3, 2, 1};
    float r = 24, sp = 40;
    for (int row = 0; row < 5; ++row) {
        float y = -40 + static_cast<float>(row) * 34;
        for (int i = 0; i < counts[row]; ++i) {
            // Centres the row: four grapes with a distance of 40 get the offsets -60, -20, 20 and
            // 60.
            float xx = (static_cast<float>(i) - static_cast<float>(counts[row] - 1) * 0.5f) * sp;
            // Rows 1 and 2 both hold three grapes; moving one of them by 6 keeps them from
            // standing exactly below each other.
            V2 p = P(xx + ((row == 2) ? 6.0f : 0.0f), y);
            Shape b = Circle(p, r);
            Body(x.c, b, x.col, {4, 0.35f, 8, 6});
            Highlight(x.c, b, p + V2{-9, -9}, 5, 8, Deg(30), 0.6f);
        }
    }
}

void Raspberry(Ctx& x) {
    Shape region = SmoothUnion(Circle(P(0, -6), 64), Circle(P(0, 52), 34), 44);
    x.c.Fill(Expand(region, OW + 2), OutlineOf(x.col));
    x.c.Fill(region, Darker(x.col, 0.8f));
    Drupelets(x, region, 21, 12);
    Rgba g = Hex("#5EA63A");
    // The small leaves go on after the drupelets, so the collar covers the top of the berry.
    for (int i = 0; i < 6; ++i) {
        float a = Deg(-90 + 60 * static_cast<float>(i) + 30);
        DrawLeaf(x.c, P(0, -62), Polar(P(0, -62), 34, a), 8, g, 3);
    }
    DrawStem(x.c, P(0, -64), P(0, -84), P(10, -100), 4.5f, 3.5f, g);
}

void Cranberry(Ctx& x) {
    DrawLeaf(x.c, P(-18, -58), P(-72, -96), 13, Hex("#4E8F34"));
    DrawLeaf(x.c, P(-18, -58), P(-10, -112), 11, Hex("#4E8F34"));
    const V2 pos[] = {P(30, -32), P(-44, 6), P(44, 44), P(-14, 58)};
    const float ang[] = {Deg(-20), Deg(15), Deg(-35), Deg(10)};
    for (int i = 0; i < 4; ++i) {
        Shape b = Ellipse(pos[i], 44, 36, ang[i]);
        Body(x.c, b, x.col);
        // A point close to the end of the long axis, turned by the berry's own angle, so the dark
        // mark follows its tilt.
        V2 end = pos[i] + Rot({36, 0}, ang[i]);
        x.c.Fill(Circle(end, 4), Darker(x.col, 0.45f), 1.5f);
        Highlight(x.c, b, pos[i] + V2{-16, -12}, 10, 5, ang[i] - Deg(20), 0.75f);
    }
}

void Feijoa(Ctx& x) {
    float ang = Deg(14);
    Shape body = Ellipse(P(-18, -6), 54, 84, ang);
    Body(x.c, body, x.col);
    Dots(x.c, Expand(body, -8), 34, 1.8f, Alpha(Lighter(x.col, 0.45f), 0.55f), x.seed);
    for (float k : {-0.5f, 0.0f, 0.5f})
        x.c.Fill(Intersect(Outline(Ellipse(P(-18, -6), 54 * std::fabs(k) + 0.1f, 84, ang), 1.2f),
                           Expand(body, -4)),
                 Darker(x.col, 0.72f), 2, 0.35f);
    // The top end of the rotated ellipse. The small crown is placed there, just past the half
    // height of 84.
    V2 top = P(-18, -6) + Rot({0, -86}, ang);
    OutlinedShape(x.c, Expand(Star(top, 16, 6, 5), 1), Hex("#5A5426"), Hex("#2C2810"), 2.5f);
    Highlight(x.c, body, P(-44, -44), 10, 24, ang, 0.4f);
    // A half showing the cream flesh and the jelly centre.
    V2 hc = P(52, 56);
    Shape half = Ellipse(hc, 40, 46, Deg(-8));
    Body(x.c, half, x.col, {OW, 0, 16, 10, false});
    // Shrinks the half by 6 so that a rim of skin stays visible around the flesh.
    Shape flesh = Expand(half, -6);
    x.c.Fill(flesh, Radial(hc, 44, Hex("#FBF6DA"), Hex("#E9E2B2")));
    std::vector<Shape> lobes;
    for (int i = 0; i < 4; ++i)
        lobes.push_back(Circle(Polar(hc, 11, Deg(45 + 90 * static_cast<float>(i))), 11));
    // Four circles of radius 11 at distance 11 from the centre overlap in the middle and form the
    // clover-shaped core.
    Shape jelly = Union(lobes);
    x.c.Fill(jelly, Hex("#D8D49A"), 2);
    Dots(x.c, jelly, 10, 1.4f, Hex("#6E6A3A"), x.seed + 2);
}

void Gooseberry(Ctx& x) {
    V2 cc = P(0, 10);
    Shape body = Ellipse(cc, 68, 78);
    Paint p = Radial(cc + V2{-10, -10}, 80, Lighter(x.col, 0.4f), Darker(x.col, 0.85f));
    Body(x.c, body, x.col, {OW, 0.25f, 16, 10, true, &p});
    for (int k = -3; k <= 3; ++k) {
        float f = std::fabs(static_cast<float>(k)) / 3.6f;
        Shape vein = Intersect(Outline(Ellipse(cc, 68 * f + 0.1f, 78), 1.3f), Expand(body, -4));
        x.c.Fill(vein, Lighter(x.col, 0.6f), 1, 0.8f);
        // The same line moved 2 units to the right in a darker colour gives the vein some relief.
        x.c.Fill(Translate(vein, {2, 0}), Darker(x.col, 0.65f), 1, 0.35f);
    }
    DrawStem(x.c, P(0, -62), P(4, -84), P(20, -100), 3.5f, 3);
    OutlinedShape(x.c, Expand(Star(P(0, 86), 9, 4, 5, Deg(90)), 1), Hex("#8A6A3A"), Hex("#4A3618"), 2.5f);
    Highlight(x.c, body, P(-30, -26), 22, 11, Deg(-38), 0.6f);
}

void Strawberry(Ctx& x) {
    Shape body = SmoothUnion(Circle(P(-34, -18), 50), Circle(P(34, -18), 50), 30);
    body = SmoothUnion(body, Expand(Polygon({P(-52, -8), P(52, -8), P(0, 62)}), 20), 24);
    Body(x.c, body, x.col);
    Shape inner = Expand(body, -9);
    for (int row = 0; row < 9; ++row) {
        float y = -52 + static_cast<float>(row) * 17;
        for (int col = -5; col <= 5; ++col) {
            float xx = static_cast<float>(col) * 21 + ((row % 2) ? 10.5f : 0.0f);
            V2 p = P(xx, y);
            // Skips seeds that would come too close to the edge. The shrunk shape already keeps 9
            // units free, and this adds 2 more.
            if (inner(p) > -2) continue;
            // Based on the direction to a point 110 units below the centre. With the quarter turn
            // added below, the long axis of each seed lies on the line to that point, so the seeds
            // converge towards the tip.
            float a = std::atan2(C.y + 110 - p.y, C.x - p.x) + kPi;
            // The dark pit is painted first; the seed, slightly smaller and moved up and left,
            // leaves a shadow at its lower right.
            x.c.Fill(Ellipse(p, 2.4f, 3.8f, a + kPi / 2), Darker(x.col, 0.6f), 0, 0.6f);
            x.c.Fill(Ellipse(p + V2{-0.5f, -0.8f}, 1.8f, 3, a + kPi / 2), Hex("#FFE680"));
        }
    }
    Rgba g = Hex("#4FAE3A");
    OutlinedShape(x.c, Expand(Star(P(0, -58), 52, 14, 7, Deg(-90)), 2.5f), g, OutlineOf(g), 3.5f);
    DrawStem(x.c, P(0, -60), P(0, -84), P(12, -98), 5, 4, g);
    Highlight(x.c, body, P(-44, -20), 18, 10, Deg(-40), 0.5f);
}

void Watermelon(Ctx& x) {
    float ang = Deg(-12);
    V2 cc = P(0, -38);
    // Two points on the cut line, to the left and right of its middle. Their order in the next
    // call selects the half that is kept.
    V2 a = cc + Rot({-1, 0}, ang), b = cc + Rot({1, 0}, ang);
    Shape below = HalfPlane(b, a);  // the half under the cut line
    Shape rind = Intersect(Circle(cc, 112), below);
    Rgba dark = Hex("#2E8B3A");
    Body(x.c, rind, dark, {OW, 0, 16, 10, false});
    // Rind, pale layer and flesh are half discs with the radii 112, 103 and 94 around the same
    // centre, each painted over the larger one.
    x.c.Fill(Intersect(Circle(cc, 103), below), Hex("#D6F0B8"));
    Shape flesh = Intersect(Circle(cc, 94), below);
    x.c.Fill(flesh, Radial(cc, 96, Lighter(x.col, 0.2f), Darker(x.col, 0.9f)));
    for (int i = 0; i < 9; ++i) {
        float t = static_cast<float>(i) / 8.0f;
        // The seeds spread over angles from 25 to 155 degrees and alternate between two distances
        // from the centre, with the narrow end turned towards it.
        float rad = (i % 2) ? 46.0f : 68.0f;
        V2 p = cc + Rot(Polar({0, 0}, rad, Deg(25 + 130 * t)), ang);
        V2 dir = Norm(p - cc);
        x.c.Fill(Teardrop(p, -dir, 5, 1.8f), Hex("#1F1712"));
    }
    x.c.Fill(Intersect(Outline(Circle(cc, 108), 1.6f), below), Lighter(dark, 0.3f), 0, 0.6f);
    Highlight(x.c, flesh, cc + Rot({-46, 20}, ang), 20, 6, ang, 0.35f);
}

void Cherry(Ctx& x) {
    // The point where both stems and the leaf meet; moving it moves all three.
    V2 j = P(8, -84);
    Rgba stem = Hex("#6E8B2F");
    DrawStem(x.c, P(-44, 14), P(-32, -40), j, 3.6f, 3.2f, stem, 3);
    DrawStem(x.c, P(42, 2), P(32, -40), j, 3.6f, 3.2f, stem, 3);
    DrawLeaf(x.c, j, P(72, -104), 18);
    const V2 pos[] = {P(-44, 52), P(42, 40)};
    for (V2 p : pos) {
        // The notch at the top of each cherry is where its stem ends. The stems are painted
        // earlier, so their lower ends lie behind the fruit.
        Shape b = SmoothSubtract(Circle(p, 42), Circle(p + V2{0, -44}, 10), 12);
        Body(x.c, b, x.col);
        Highlight(x.c, b, p + V2{-16, -12}, 9, 14, Deg(25), 0.6f);
    }
}

void Cucumber(Ctx& x) {
    V2 a{62, 192}, b{196, 68};
    V2 axis = Norm(b - a);
    // A quarter turn of the axis. The curve, the stripes and the highlight are all placed along
    // axis and nrm, so the drawing follows if a and b move.
    V2 nrm{-axis.y, axis.x};
    float ang = std::atan2(axis.y, axis.x);
    Rgba skin = Mix(x.col, Hex("#2F7D32"), 0.55f);
    Shape body = Curve(a, (a + b) * 0.5f - nrm * 6, b, 33, 30, 16);
    Body(x.c, body, skin);
    // Runs three stripes side by side along the body, clipped 4 units inside its edge so they do
    // not cross the outline.
    for (float off : {-16.0f, 0.0f, 16.0f})
        x.c.Fill(Intersect(Curve(a + nrm * off, (a + b) * 0.5f + nrm * (off * 1.1f - 6), b + nrm * off, 3.5f,
                                 2.5f, 12),
                           Expand(body, -4)),
                 x.col, 3, 0.55f);
    Dots(x.c, Expand(body, -6), 22, 1.8f, Alpha(Darker(skin, 0.6f), 0.6f), x.seed);
    Dots(x.c, Expand(body, -6), 14, 1.5f, Alpha(Lighter(x.col, 0.5f), 0.7f), x.seed + 1);
    x.c.Fill(Circle(b + axis * 30, 6), Hex("#8C7A3A"));
    // The cut end shows the pale flesh with its ring of seeds.
    Shape face = Ellipse(a + axis * 2, 15, 31, ang);
    x.c.Fill(Expand(face, 3.5f), OutlineOf(skin));
    x.c.Fill(face, Lighter(x.col, 0.55f));
    x.c.Fill(Ellipse(a + axis * 2, 10, 21, ang), Lighter(x.col, 0.3f));
    for (int i = 0; i < 8; ++i) {
        V2 local = Polar({0, 0}, 1, 2 * kPi * static_cast<float>(i) / 8.0f);
        // Stretches a point of the unit circle to 6 by 13 and turns it with the axis, which gives
        // the seed ring the same flattened look as the cut face.
        V2 pp = a + axis * 2 + Rot(V2{local.x * 6, local.y * 13}, ang);
        x.c.Fill(Ellipse(pp, 1.6f, 3, ang + std::atan2(local.y, local.x * 0.5f)), Hex("#F4F6DA"));
    }
    Highlight(x.c, body, Lerp(a, b, 0.55f) - nrm * 16, 40, 5, ang, 0.45f);
}

void Eggplant(Ctx& x) {
    Shape body = SmoothUnion(Circle(P(22, 34), 62), Circle(P(-36, -36), 32), 58);
    Body(x.c, body, x.col);
    Highlight(x.c, body, P(-8, 0), 40, 9, Deg(40), 0.45f);
    x.c.Fill(Intersect(Circle(P(46, 66), 8), body), kWhite, 3, 0.35f);
    Rgba g = Hex("#5E9E38");
    V2 cap = P(-44, -46);
    Shape calyx = Expand(Star(cap, 46, 16, 5, Deg(45)), 3);
    // Cuts the star's points, which reach 46 units, to a circle of 44 so they end bluntly.
    calyx = Intersect(calyx, Circle(cap, 44));
    OutlinedShape(x.c, calyx, g, OutlineOf(g), 4);
    x.c.Fill(Intersect(Circle(cap + V2{-6, -6}, 22), calyx), Lighter(g, 0.25f), 8, 0.5f);
    DrawStem(x.c, cap, cap + V2{-12, -22}, cap + V2{-30, -40}, 9, 7, g);
}

void Melon(Ctx& x) {
    V2 cc = P(0, 8);
    Shape body = Ellipse(cc, 94, 74);
    Body(x.c, body, x.col);
    // Draws pairs of rib lines left and right of the middle. The centre of each ellipse moves
    // outwards with its width, by about 10 units at 0.7, which makes the outer lines bend more.
    for (float f : {0.35f, 0.7f})
        for (float sgn : {-1.0f, 1.0f})
            x.c.Fill(Intersect(Outline(Ellipse(cc + V2{sgn * 94 * f * 0.15f, 0}, 94 * f, 74), 2),
                               Expand(body, -4)),
                     Darker(x.col, 0.78f), 4, 0.3f);
    // The net is painted twice with the same cell size and seed: light here, then darker and moved
    // by 1.5 as a shadow. With different values, the shadow would not follow the net.
    x.c.Fill(Intersect(Cells(22, 1.4f, static_cast<uint32_t>(x.seed)), Expand(body, -5)),
             Lighter(x.col, 0.75f), 0.6f, 0.85f);
    x.c.Fill(
        Intersect(Translate(Cells(22, 1.2f, static_cast<uint32_t>(x.seed)), {1.5f, 1.5f}), Expand(body, -5)),
        Darker(x.col, 0.7f), 0.6f, 0.35f);
    Rgba stem = Hex("#8A7A3A");
    DrawStem(x.c, P(-2, -62), P(-4, -80), P(10, -90), 6, 5, stem);
    DrawLeaf(x.c, P(4, -74), P(58, -94), 15);
    Highlight(x.c, body, P(-44, -30), 26, 12, Deg(-30), 0.5f);
}

// The name and the silhouette together identify a drawing; Find compares both and then falls back
// to the silhouette alone.
struct Entry {
    const char* lower;
    const char* shape;
    Drawer draw;
};

// Every drawing, by name, with the silhouette kind it draws. The first entry of a kind is that kind's
// stand-in for ingredients without a drawing of their own.
const Entry kEntries[] = {
    {"orange", "round", Orange},
    {"lime", "round", Lime},
    {"apple", "round", Apple},
    {"peach", "round", Peach},
    {"tomato", "round", Tomato},
    {"blueberry", "round", Blueberry},
    {"banana", "long", Banana},
    {"cucumber", "long", Cucumber},
    {"pear", "pear", Pear},
    {"eggplant", "pear", Eggplant},
    {"kiwi", "oval", Kiwi},
    {"papaya", "oval", Papaya},
    {"cranberry", "oval", Cranberry},
    {"feijoa", "oval", Feijoa},
    {"pineapple", "tall", Pineapple},
    {"pomegranate", "crown", Pomegranate},
    {"petaya", "spiky", Petaya},
    {"mango", "kidney", Mango},
    {"beet", "root", Beet},
    {"radish", "root", Radish},
    {"bolgpepper", "pepper", BellPepper},
    {"broccoli", "tree", Broccoli},
    {"carrot", "cone", Carrot},
    {"chilipepper", "thin", Chili},
    {"corn", "cob", Corn},
    {"ginger", "knobby", Ginger},
    {"pumpkin", "wide", Pumpkin},
    {"melon", "wide", Melon},
    {"blackberry", "cluster", Blackberry},
    {"cloudberry", "cluster", Cloudberry},
    {"grape", "cluster", Grape},
    {"raspberry", "cluster", Raspberry},
    {"gooseberry", "striped", Gooseberry},
    {"strawberry", "heart", Strawberry},
    {"watermelon", "slice", Watermelon},
    {"cherry", "twin", Cherry},
};

Drawer Find(const IngredientArt& art) {
    for (const Entry& e : kEntries)
        if (art.lower == e.lower && art.shape == e.shape) return e.draw;
    for (const Entry& e : kEntries)
        if (art.shape == e.shape) return e.draw;
    throw std::invalid_argument("ingredient '" + art.lower + "' has unknown shape '" + art.shape + "'");
}

// The drawing's extent in design units, measured from the pixels it covers.
Box DesignBounds(const IngredientArt& art) {
    // A margin of 48 on each side makes the scratch canvas 352 pixels wide, so leaves and stems
    // that leave the 256 square are still measured. What lies beyond the margin is not counted.
    const float pad = 48;
    Canvas m(256 + 2 * static_cast<int>(pad), 256 + 2 * static_cast<int>(pad));
    m.SetView(1, {pad, pad});
    DrawIngredient(m, art);
    Box b = m.AlphaBounds();
    // An empty box has no usable size, and Fitted divides by it.
    if (b.Empty()) throw std::runtime_error("ingredient '" + art.lower + "' drew nothing");
    // The view moved the drawing by pad, so it is taken off again to return to design units.
    return {b.x0 - pad, b.y0 - pad, b.x1 - pad, b.y1 - pad};
}

// The whole ingredient scaled so its extent fits the pixel box `target`, centred in it.
Canvas Fitted(const IngredientArt& art, int w, int h, Box target) {
    Box d = DesignBounds(art);
    // The smaller of the two ratios keeps the proportions and fits both directions: an extent of
    // 200 by 160 in a box of 152 by 152 gives 0.76, not 0.95.
    float s = std::min((target.x1 - target.x0) / (d.x1 - d.x0), (target.y1 - target.y0) / (d.y1 - d.y0));
    V2 tc{(target.x0 + target.x1) * 0.5f, (target.y0 + target.y1) * 0.5f};
    V2 dc{(d.x0 + d.x1) * 0.5f, (d.y0 + d.y1) * 0.5f};
    Canvas c(w, h);
    // The offset makes the centre of the drawing land on the centre of the target, since a design
    // point p is shown at p * s plus the offset.
    c.SetView(s, tc - dc * s);
    DrawIngredient(c, art);
    return c;
}

// How far along one frame of the mash is.
struct Stage {
    float squash = 0;  // 0 whole .. about 0.5 flattened
    float crack = 0;   // visibility of the cracks
    float spread = 0;  // how far the pieces have burst apart
    float burst = -1;  // press part: flight of the splashes (0..1), -1 when not flying
    float fall = -1;   // release part: fall of the splashes (0..1), -1 when not falling
    float puddle = 0;  // juice collected under the ingredient
    float drips = 0;   // juice running down the recovered ingredient
};

// The game plays frames [0, chunk - 1) while the glass is held and [chunk - 1, 2 * chunk - 1) after release
// (chunk = count / 2). The last press frame and the first release frame are both the burst peak, so an even
// split of the list also reads well.
Stage StageOf(int i, int count) {
    int chunk = count / 2;
    // For 24 frames, chunk is 12, the last press frame is 10 and the last played frame is 22. The
    // limits keep small counts in order: 4 frames give 0 and 2, so the release begins right after
    // the whole picture.
    int lastPress = std::max(chunk - 2, 0);
    int lastPlayed = std::max(2 * chunk - 2, lastPress + 1);
    Stage s;
    if (i <= lastPress) {
        float m = lastPress > 0 ? static_cast<float>(i) / static_cast<float>(lastPress) : 0.0f;
        s.squash = 0.46f * m;
        // The cracks are fully visible at 40% of the press, exactly when the pieces begin to move
        // apart in the next line.
        s.crack = Clamp01(m * 2.5f);
        s.spread = Smooth(0.4f, 1.0f, m);
        s.burst = m;
        s.puddle = m;
        return s;
    }
    int span = std::max(lastPlayed - lastPress - 1, 1);
    // Runs from 0 on the first release frame to 1 on the last played one; a frame after that is
    // held at 1. With 24 frames, that is 0 at frame 11 and 1 at frame 22.
    float r = Clamp01(static_cast<float>(i - lastPress - 1) / static_cast<float>(span));
    // A second measure that ends at the last frame of the list instead of the last played one.
    // Only the drips use it, so they keep growing to the very end.
    int tailSpan = std::max(count - 1 - lastPress - 1, 1);
    float tail = Clamp01(static_cast<float>(i - lastPress - 1) / static_cast<float>(tailSpan));
    // The ingredient rises again but keeps a squash of 0.16, so it never returns to its first
    // shape.
    s.squash = Lerp(0.46f, 0.16f, Smooth(0, 1, r));
    s.crack = std::pow(1 - r, 1.5f);
    s.spread = (1 - r) * (1 - r);
    // Starts above 0, so the splashes are already sinking on the first release frame and the burst
    // does not appear to stand still for two frames.
    s.fall = 0.12f + 0.88f * r;
    s.puddle = 1;
    s.drips = Smooth(0.45f, 1.0f, tail);
    return s;
}

// One piece of the broken ingredient. The seed is a point on the whole, unsquashed picture; dir is
// the way the piece flies, and turn is its rotation in radians at full spread.
struct Fragment {
    V2 seed, dir;
    float turn;
};

}  // namespace

// Reads the same table as Find, so a shape accepted here does not make Find throw.
bool KnownShape(const std::string& shape) {
    for (const Entry& e : kEntries)
        if (shape == e.shape) return true;
    return false;
}

// Lists each shape once in the order of the table; the linear search is enough for such a short
// list.
std::vector<std::string> KnownShapes() {
    std::vector<std::string> v;
    for (const Entry& e : kEntries)
        if (std::find(v.begin(), v.end(), e.shape) == v.end()) v.push_back(e.shape);
    return v;
}

// Draws with the view the canvas has at the moment, so the caller sets scale and offset first. A
// shape that is not in the table makes Find throw std::invalid_argument before anything is
// painted.
void DrawIngredient(Canvas& c, const IngredientArt& art) {
    Ctx x{c, art.color, HashName(art.lower)};
    Find(art)(x);
}

// The margin is in pixels on each side and must be less than half the size. With 160 and 8, the
// drawing has to fit into 144 by 144.
Canvas IngredientIcon(const IngredientArt& art, int size, float margin) {
    float sz = static_cast<float>(size);
    return Fitted(art, size, size, {margin, margin, sz - margin, sz - margin});
}

std::vector<Canvas> MashFrames(const IngredientArt& art, int count, int size) {
    const float u = static_cast<float>(size) / 256.0f;  // pixels per design pixel of a 256 frame
    // The target box covers 152 by 152 of 256 units, which leaves room around the ingredient for
    // flying pieces, juice and the puddle.
    Canvas whole = Fitted(art, size, size, {52 * u, 58 * u, 204 * u, 210 * u});
    // Measured again from the pixels, because the fitted picture usually fills the target box in
    // only one direction.
    Box cb = whole.AlphaBounds();
    const float cw = cb.x1 - cb.x0, ch = cb.y1 - cb.y0;
    // The middle of the bottom edge. The squash works relative to this point, so the ingredient
    // stays on the ground while it gets flatter.
    const V2 anchor{(cb.x0 + cb.x1) * 0.5f, cb.y1};
    const V2 mid{(cb.x0 + cb.x1) * 0.5f, (cb.y0 + cb.y1) * 0.5f};
    const uint64_t seed = HashName(art.lower);
    const Rgba juice = Alpha(art.color, 1);
    const Rgba juiceLine = OutlineOf(juice);
    const Rgba flesh = Lighter(juice, 0.35f);

    // All random values are taken before the frame loop, so the frames share the same pieces,
    // drops and blobs and the motion is continuous. The draws depend on their order: adding one
    // changes what comes after it. The XOR separates this sequence from the one the drawers start
    // with the plain seed.
    Rng rng(seed ^ 0xF7A6ull);
    std::vector<Fragment> frags;
    frags.push_back({mid + V2{rng.Range(-0.05f, 0.05f) * cw, rng.Range(-0.05f, 0.05f) * ch},
                     {0, -0.35f},
                     rng.Range(-0.3f, 0.3f)});
    float a0 = rng.Range(0, 2 * kPi);
    for (int k = 0; k < 5; ++k) {
        // The outer five seeds stand about 72 degrees apart, each moved by up to 0.3 radians, on
        // an ellipse of 0.36 times the width and height around the middle.
        float a = a0 + 2 * kPi * static_cast<float>(k) / 5.0f + rng.Range(-0.3f, 0.3f);
        V2 sd = mid + V2{std::cos(a) * cw * 0.36f, std::sin(a) * ch * 0.36f};
        frags.push_back({sd, Norm(sd - mid), rng.Range(-0.35f, 0.35f)});
    }

    struct Drop {
        V2 dir;
        float speed, radius, delay;
    };
    std::vector<Drop> drops;
    for (int k = 0; k < 14; ++k) {
        // Negative angles point upwards here, so the drops leave in a fan above the ingredient.
        // The finer spray below has a slightly wider fan that dips just under the horizontal.
        float a = Deg(rng.Range(-172, -8));
        drops.push_back(
            {Polar({0, 0}, 1, a), rng.Range(0.5f, 1.0f), rng.Range(4.5f, 9.5f) * u, rng.Range(0, 0.25f)});
    }
    std::vector<Drop> spray;
    for (int k = 0; k < 18; ++k) {
        float a = Deg(rng.Range(-185, 5));
        spray.push_back(
            {Polar({0, 0}, 1, a), rng.Range(0.45f, 1.1f), rng.Range(1.6f, 3.2f) * u, rng.Range(0, 0.3f)});
    }
    struct Blob {
        V2 rel;
        float r;
    };
    std::vector<Blob> pulpBack, pulpFront;
    // Blob positions are fractions: x of the width from the middle, y of the height above the
    // ground. They are scaled with the squashed size later, so the pulp follows the ingredient.
    for (int k = 0; k < 6; ++k)
        pulpBack.push_back({{rng.Range(-0.42f, 0.42f), rng.Range(0.02f, 0.3f)}, rng.Range(9, 17) * u});
    for (int k = 0; k < 5; ++k)
        pulpFront.push_back({{rng.Range(-0.5f, 0.5f), rng.Range(0.0f, 0.22f)}, rng.Range(5, 10) * u});
    const float dripX[] = {-0.3f, 0.28f};
    const float dripLen[] = {0.8f, 1.0f};

    std::vector<V2> jitter;
    std::vector<Canvas> frames;
    for (int i = 0; i < count; ++i) {
        Canvas out(size, size);
        // The first frame is the untouched picture, without the softening that sampling would add.
        if (i == 0) {
            out.Draw(whole, 0, 0);
            frames.push_back(std::move(out));
            continue;
        }
        Stage st = StageOf(i, count);
        // The ingredient gets wider as it gets lower: a squash of 0.46 gives 1.17 times the width
        // and 0.54 times the height. The height factor stays above zero, which the division
        // further down needs.
        const float sx = 1 + 0.38f * st.squash, sy = 1 - st.squash;
        auto squash = [&](V2 q) {
            return V2{anchor.x + (q.x - anchor.x) * sx, anchor.y + (q.y - anchor.y) * sy};
        };
        const float hS = ch * sy;                          // squashed height
        const V2 origin{anchor.x, anchor.y - hS * 0.78f};  // juice squirts from the top

        if (st.puddle > 0) {
            // The puddle is painted first and lies under everything else. Its width grows from
            // about a third to its full size as juice collects.
            Shape pud = Ellipse({anchor.x, anchor.y - 1 * u}, cw * sx * 0.55f * (0.35f + 0.65f * st.puddle),
                                size * 0.035f * (0.6f + 0.4f * st.puddle));
            out.Fill(Expand(pud, 2.5f * u), juiceLine);
            out.Fill(pud, Linear({0, pud.box.y0}, Lighter(juice, 0.2f), {0, pud.box.y1}, juice));
        }
        // Joins the blobs, and optionally a flat mound, into one shape so that they share an
        // outline. k scales them from the start of the burst; the loop at the end adds a small
        // light to each blob.
        auto pulp = [&](const std::vector<Blob>& blobs, float k, bool mound) {
            std::vector<Shape> parts;
            if (mound)
                parts.push_back(
                    Ellipse({anchor.x, anchor.y - hS * 0.1f}, cw * sx * 0.44f * k, size * 0.07f * k));
            for (const Blob& b : blobs)
                parts.push_back(
                    Circle({anchor.x + b.rel.x * cw * sx, anchor.y - b.rel.y * hS - b.r * 0.4f}, b.r * k));
            Shape s = Union(parts);
            out.Fill(Expand(s, 2.2f * u), juiceLine);
            out.Fill(s, Linear({0, s.box.y0}, Lighter(flesh, 0.25f), {0, s.box.y1}, juice));
            for (const Blob& b : blobs) {
                V2 c{anchor.x + b.rel.x * cw * sx - b.r * 0.3f * k,
                     anchor.y - b.rel.y * hS - b.r * 0.75f * k};
                out.Fill(Circle(c, b.r * 0.22f * k), kWhite, 0, 0.7f);
            }
        };
        // This layer lies behind the pieces and shows through the gaps between them. The second
        // call, after the pixel loop, puts pulp in front of them.
        if (st.spread > 0.25f) pulp(pulpBack, Smooth(0.25f, 1, st.spread), true);

        // The pieces: each output pixel is traced back through the piece's move and the squash to the whole
        // picture; Voronoi cells of the seeds decide which piece a point belongs to.
        std::vector<V2> seedsS;
        // The pieces turn around their seeds after the squash, so the seeds are needed in squashed
        // positions too.
        for (const Fragment& f : frags) seedsS.push_back(squash(f.seed));
        const float jag = 5.0f * u;
        // Crack jitter per source pixel, so the cracks stay put on the ingredient as it moves.
        if (jitter.empty()) {
            jitter.resize(static_cast<size_t>(size) * size);
            for (int y = 0; y < size; ++y)
                for (int xx = 0; xx < size; ++xx) {
                    V2 q{static_cast<float>(xx) + 0.5f, static_cast<float>(y) + 0.5f};
                    jitter[static_cast<size_t>(y) * size + xx] =
                        V2{Noise(q * (0.09f / u), 11), Noise(q * (0.09f / u), 23)} * jag;
                }
        }
        const float crackW = (1.0f + 1.6f * st.crack) * u;
        const float fleshW = (2.0f + 9.0f * st.spread) * u;
        for (int y = 0; y < size; ++y) {
            for (int xx = 0; xx < size; ++xx) {
                V2 o{static_cast<float>(xx) + 0.5f, static_cast<float>(y) + 0.5f};
                float acc[4] = {0, 0, 0, 0};
                for (size_t k = 0; k < frags.size(); ++k) {
                    const Fragment& f = frags[k];
                    // Pieces burst sideways and up; the ones resting on the bottom stay down.
                    V2 off = V2{f.dir.x, std::min(f.dir.y, 0.0f) + 0.15f} *
                             (st.spread * 0.075f * static_cast<float>(size));
                    // The move is undone in reverse order: first the flight, then the turn around
                    // the squashed seed, and in the next line the squash. Working backwards from
                    // each output pixel leaves no holes in the picture.
                    V2 q2 = seedsS[k] + Rot(o - off - seedsS[k], -f.turn * st.spread);
                    V2 q{anchor.x + (q2.x - anchor.x) / sx, anchor.y + (q2.y - anchor.y) / sy};
                    // Skips points that cannot hit the ingredient; the slack of 2 pixels keeps its
                    // soft edge.
                    if (q.x < cb.x0 - 2 || q.x > cb.x1 + 2 || q.y < cb.y0 - 2 || q.y > cb.y1 + 2) continue;
                    float margin = 1e9f;
                    if (st.crack > 0 || st.spread > 0) {
                        int jx = std::clamp(static_cast<int>(q.x), 0, size - 1),
                            jy = std::clamp(static_cast<int>(q.y), 0, size - 1);
                        V2 qn = q + jitter[static_cast<size_t>(jy) * size + jx];
                        float dk = Dot(qn - f.seed, qn - f.seed);
                        for (size_t j = 0; j < frags.size(); ++j) {
                            if (j == k) continue;
                            V2 sj = frags[j].seed;
                            float dj = Dot(qn - sj, qn - sj);
                            // Distance to the border between two cells, positive on this piece's
                            // side. With seeds at 0 and 10 and a point at 3, it is (49 - 9) / 20 =
                            // 2, and the border at 5 is indeed 2 away. The smallest value over the
                            // other pieces is the distance to the nearest border.
                            margin = std::min(margin, (dj - dk) / (2 * Len(sj - f.seed)));
                        }
                        if (margin < -1) continue;
                    } else if (k > 0) {
                        continue;  // no cracks: the first piece carries the whole picture
                    }
                    // Turns the distance into coverage: half on the border itself, full from half
                    // a pixel inside. This smooths the cut edges. When there are no cracks, the
                    // margin is huge and the coverage 1.
                    float w = Clamp01(margin + 0.5f);
                    float s[4];
                    whole.Sample(q.x, q.y, s);
                    if (s[3] <= 0) continue;
                    if (st.crack > 0) {
                        float line = 1 - Smooth(0, crackW, std::fabs(margin));
                        // On the border with full cracks, the colour drops to a quarter; alpha
                        // stays, so the crack is dark rather than transparent.
                        float dark = 1 - 0.75f * st.crack * line;
                        for (int c = 0; c < 3; ++c) s[c] *= dark;
                    }
                    if (st.spread > 0) {
                        // A band of flesh colour along the torn edge that widens as the pieces
                        // part. The colour is multiplied by alpha below because the samples are
                        // premultiplied.
                        float band = (1 - Smooth(crackW * 0.6f, fleshW, margin)) * Clamp01(st.spread * 1.6f);
                        const float fc[3] = {flesh.r, flesh.g, flesh.b};
                        for (int c = 0; c < 3; ++c) s[c] = Lerp(s[c], fc[c] * s[3], band * 0.9f);
                    }
                    for (int c = 0; c < 4; ++c) s[c] *= w;
                    float kk = 1 - s[3];
                    // Places this piece over what earlier pieces left in the pixel, so later
                    // pieces win where two overlap.
                    for (int c = 0; c < 4; ++c) acc[c] = s[c] + acc[c] * kk;
                }
                // The collected pixel goes over the puddle and the back pulp, which are already in
                // the frame.
                if (acc[3] > 0) out.BlendPremul(xx, y, acc);
            }
        }
        if (st.spread > 0.35f) pulp(pulpFront, Smooth(0.35f, 1, st.spread), false);

        if (st.drips > 0) {
            for (int k = 0; k < 2; ++k) {
                int col = std::clamp(static_cast<int>(anchor.x + dripX[k] * cw * sx), 0, size - 1);
                // Start at the top of the ingredient's body (a pixel near its colour), not on a leaf or stem;
                // fall back to the first opaque pixel of the column.
                int top = -1, anyTop = -1;
                // Ends at the first pixel that matches the juice colour. Half-transparent pixels
                // are passed over, which also keeps the division by alpha below away from zero.
                for (int y = 0; y < size && top < 0; ++y) {
                    const float* px = out.At(col, y);
                    if (px[3] <= 0.6f) continue;
                    if (anyTop < 0) anyTop = y;
                    // Dividing by alpha undoes the premultiplication, so a soft edge pixel is
                    // compared by its true colour.
                    float dr = px[0] / px[3] - juice.r, dg = px[1] / px[3] - juice.g,
                          db = px[2] / px[3] - juice.b;
                    if (dr * dr + dg * dg + db * db < 0.12f) top = y;
                }
                if (top < 0) top = anyTop;
                // A column without a solid pixel gets no drip.
                if (top < 0) continue;
                V2 a{static_cast<float>(col) + 0.5f, static_cast<float>(top) + 8 * u};
                // The drip starts 8 units below the found pixel and is at least 4 units long, so
                // it appears as a bead and grows down with st.drips.
                V2 b = a + V2{0, hS * 0.28f * dripLen[k] * st.drips + 4 * u};
                Shape d = SmoothUnion(Tapered(a, b, 2.2f * u, 3.6f * u), Circle(b, 4.6f * u), 3 * u);
                out.Fill(Expand(d, 1.8f * u), juiceLine);
                out.Fill(d, Lighter(juice, 0.08f));
                out.Fill(Circle(b + V2{-1.5f, -1.5f} * u, 1.4f * u), kWhite, 0, 0.8f);
            }
        }

        // Places one list of drops for this stage. StageOf sets either burst or fall, and the
        // press part is tested first. The reach is the distance in pixels that a drop of speed 1
        // flies.
        auto drawDrops = [&](const std::vector<Drop>& list, float reach, bool tails) {
            for (const Drop& d : list) {
                V2 p, tailDir;
                float r = d.radius;
                if (st.burst >= 0) {
                    // A drop leaves when burst passes 0.25 plus its delay, and all of them reach 1
                    // at the peak. With a delay of 0.1 and a burst of 0.625, t is about 0.42 and
                    // the eased value about 0.67, so drops start fast and slow down.
                    float t = Clamp01((st.burst - 0.25f - d.delay) / (0.75f - d.delay));
                    if (t <= 0) continue;
                    float e = 1 - (1 - t) * (1 - t);
                    p = origin + d.dir * (d.speed * reach * e);
                    tailDir = -d.dir;
                } else if (st.fall >= 0) {
                    float t = st.fall;
                    if (t > 0.86f) continue;
                    // Continues from where the drop was at the peak, drifts a little further and
                    // sinks with the square of t. At the first release value of 0.12, a frame of
                    // 256 pixels gives a fall of only about 3 pixels.
                    p = origin + d.dir * (d.speed * reach * (1 + 0.15f * t)) + V2{0, 0.9f * size * t * t};
                    // The tail swings from behind the flight to straight up, which it reaches at t
                    // = 0.5, when the drop is mainly falling.
                    tailDir = Norm(Lerp(-d.dir, V2{0, -1}, Clamp01(t * 2)));
                    r *= 1 - 0.55f * t;
                } else {
                    continue;
                }
                // A drop the frame edge would cut in half is left out.
                float reachOut = r * (tails ? 3.0f : 1.5f);
                if (p.x < reachOut || p.y < reachOut || p.x > static_cast<float>(size) - reachOut ||
                    p.y > static_cast<float>(size) - reachOut)
                    continue;
                Shape s = tails ? Teardrop(p, tailDir, r, 2.0f) : Circle(p, r);
                out.Fill(Expand(s, (tails ? 2.0f : 1.2f) * u), juiceLine);
                out.Fill(s, Lighter(juice, 0.1f));
                if (tails) out.Fill(Circle(p + V2{-0.35f, -0.35f} * r, r * 0.3f), kWhite, 0, 0.85f);
            }
        };
        // The fine spray is painted before the large drops, so the large ones lie on top.
        drawDrops(spray, 0.5f * size, false);
        drawDrops(drops, 0.42f * size, true);
        frames.push_back(std::move(out));
    }
    return frames;
}

}  // namespace baker
