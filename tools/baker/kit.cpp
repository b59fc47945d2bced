/*
 * Builds pictures in layers from back to front: a silhouette grown by the outline width is filled
 * in the line colour, the base fill covers its middle, and shading or gloss goes on top. Shapes
 * behave as signed distance functions with a bounding box, negative inside, so growing, clipping
 * and cutting are done on the shape before it is filled. Each fill paints over earlier ones, so
 * the order of the calls decides what stays visible.
 */
#include "kit.h"

#include <algorithm>

namespace baker {

Rgba OutlineOf(Rgba c) {
    float l = Luma(c);
    float f = l < 0.25f ? 0.45f : 0.52f;
    Rgba o = Darker(c, f);
    // Very light colours get a slightly warmer, more visible line.
    if (l > 0.75f) o = Mix(o, Rgba{0.35f, 0.28f, 0.2f, 1}, 0.25f);
    return Alpha(o, 1);
}

void Body(Canvas& c, const Shape& body, Rgba color, const BodyStyle& st) {
    Rgba line = st.outlineColor ? *st.outlineColor : OutlineOf(color);
    // The grown silhouette goes down first, so the base fill hides all but a ring as wide as the
    // outline.
    if (st.outline > 0) c.Fill(Expand(body, st.outline), line);
    const Box& b = body.box;
    if (st.paint) {
        c.Fill(body, *st.paint);
    } else if (st.gradient) {
        c.Fill(body, Linear({0, b.y0}, Lighter(color, 0.16f), {0, b.y1}, Darker(color, 0.86f)));
    } else {
        c.Fill(body, color);
    }
    if (st.shade > 0) {
        // The copy moves up and left, by 8.8 and 12 units at the default shift of 16. Cutting it
        // from the body leaves a crescent at the lower right.
        Shape lit = Translate(body, V2{-0.55f, -0.75f} * st.shadeShift);
        c.Fill(Subtract(body, lit), Alpha(Darker(color, 0.55f), 1), st.softness, st.shade);
    }
}

void Highlight(Canvas& c, const Shape& body, V2 centre, float rx, float ry, float angle, float alpha) {
    // Pulling the clip in by 3 units keeps the gloss off the outline.
    Shape clip = Expand(body, -3);
    c.Fill(Intersect(Ellipse(centre, rx, ry, angle), clip), kWhite, std::min(rx, ry) * 0.5f, alpha);
    V2 sparkle = centre + Rot(V2{rx * 0.95f, ry * 0.9f}, angle);
    float sr = std::max(1.5f, std::min(rx, ry) * 0.38f);
    c.Fill(Intersect(Circle(sparkle, sr), clip), kWhite, 0, alpha * 1.1f);
}

void AutoHighlight(Canvas& c, const Shape& body, float alpha) {
    const Box& b = body.box;
    float w = b.x1 - b.x0, h = b.y1 - b.y0;
    // A 100 by 200 box puts the centre 32 across and 54 down, with both radii 15. The body needs a
    // finite box.
    Highlight(c, body, {b.x0 + w * 0.32f, b.y0 + h * 0.27f}, w * 0.15f, h * 0.075f, Deg(-40), alpha);
}

void DrawLeaf(Canvas& c, V2 base, V2 tip, float hw, Rgba color, float outline) {
    Shape leaf = Leaf(base, tip, hw);
    if (outline > 0) c.Fill(Expand(leaf, outline), OutlineOf(color));
    c.Fill(leaf, Linear(base, Darker(color, 0.85f), tip, Lighter(color, 0.18f)));
    // Shade the lower half a little so the leaf reads as folded along the rib.
    V2 n = Norm(V2{-(tip - base).y, (tip - base).x});
    // Flipped to point down the canvas, so the rib always bends the same way whichever way the
    // leaf points.
    if (n.y < 0) n = -n;
    c.Fill(Intersect(leaf, HalfPlane(base, tip)), Alpha(Darker(color, 0.7f), 1), 0, 0.28f);
    V2 end = Lerp(base, tip, 0.86f);
    V2 mid = Lerp(base, tip, 0.5f) + n * (hw * 0.12f);
    c.Fill(Intersect(Curve(base, mid, end, std::max(1.0f, hw * 0.09f), 0.6f, 10), leaf), Darker(color, 0.6f),
           0, 0.75f);
}

void DrawStem(Canvas& c, V2 a, V2 ctrl, V2 b, float r0, float r1, Rgba color, float outline) {
    Shape s = Curve(a, ctrl, b, r0, r1, 12);
    if (outline > 0) c.Fill(Expand(s, outline), OutlineOf(color));
    c.Fill(s, Linear(a, color, b, Lighter(color, 0.15f)));
}

void Dots(Canvas& c, const Shape& clip, int n, float r, Rgba color, uint64_t seed, float soft) {
    Rng rng(seed);
    const Box& b = clip.box;
    int placed = 0;
    // Misses count against the limit of 30 tries per dot, so a thin clip ends with fewer dots
    // instead of looping forever.
    for (int tries = 0; tries < n * 30 && placed < n; ++tries) {
        // Braces evaluate left to right, so x is drawn before y and a seed repeats its pattern.
        V2 p{rng.Range(b.x0, b.x1), rng.Range(b.y0, b.y1)};
        float rr = r * rng.Range(0.75f, 1.2f);
        // The whole dot must fit: with rr 4, a point only 3 units inside is rejected.
        if (clip(p) > -rr) continue;
        c.Fill(Circle(p, rr), color, soft);
        ++placed;
    }
}

Shape Teardrop(V2 p, V2 dir, float r, float tail) {
    V2 d = Norm(dir);
    return SmoothUnion(Circle(p, r), Tapered(p, p + d * (r * tail), r * 0.7f, r * 0.12f), r * 0.5f);
}

void OutlinedShape(Canvas& c, const Shape& s, Rgba fill, Rgba line, float outline) {
    if (outline > 0) c.Fill(Expand(s, outline), line);
    c.Fill(s, fill);
}

Shape Cells(float cellSize, float hw, uint32_t seed) {
    auto f = [cellSize, hw, seed](V2 p) {
        V2 g{p.x / cellSize, p.y / cellSize};
        int gx = static_cast<int>(std::floor(g.x)), gy = static_cast<int>(std::floor(g.y));
        float d1 = 1e9f, d2 = 1e9f;
        V2 s1{}, s2{};
        for (int j = -1; j <= 1; ++j) {
            for (int i = -1; i <= 1; ++i) {
                int cx = gx + i, cy = gy + j;
                float jx =
                    Noise(V2{static_cast<float>(cx) * 7.31f, static_cast<float>(cy) * 3.17f}, seed) * 0.35f;
                float jy =
                    Noise(V2{static_cast<float>(cx) * 5.13f, static_cast<float>(cy) * 9.71f}, seed + 7) *
                    0.35f;
                V2 s{static_cast<float>(cx) + 0.5f + jx, static_cast<float>(cy) + 0.5f + jy};
                float d = Dot(g - s, g - s);
                if (d < d1) {
                    d2 = d1;
                    s2 = s1;
                    d1 = d;
                    s1 = s;
                } else if (d < d2) {
                    d2 = d;
                    s2 = s;
                }
            }
        }
        // Distance to the line midway between the two nearest sites. With sites at 0 and 1 and a
        // point at 0.4, (0.36 - 0.16) / 2 gives 0.1.
        float sep = Len(s2 - s1);
        float edge = sep > 1e-6f ? (d2 - d1) / (2 * sep) : 1.0f;
        return edge * cellSize - hw;
    };
    return {f, Box::Infinite()};
}

}  // namespace baker
