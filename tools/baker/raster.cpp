/*
 * Draws vector shapes into a float image and encodes it as PNG bytes. A shape pairs a distance
 * function, negative inside and positive outside, with a box that bounds where it can paint;
 * combinators wrap the functions of existing shapes and derive a new box. Canvas::Fill visits the
 * pixels of that box, turns distance into coverage, asks the Paint for a colour and blends the
 * result. Pixels stay premultiplied by alpha until ToRgba8 divides it out again for EncodePng. The
 * random and noise helpers depend only on their seed and inputs, so the same seeds give the same
 * art.
 */
#include "raster.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace baker {

// ---- colour ----

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Rgba Hex(std::string_view hex, float alpha) {
    // The length test comes first because the loop reads up to index 6.
    if (hex.size() != 7 || hex[0] != '#') throw std::invalid_argument("colour must look like #RRGGBB");
    float v[3];
    for (int i = 0; i < 3; ++i) {
        // Each channel takes two digits, at 1 and 2, 3 and 4, 5 and 6. "#FF8000" gives 255, 128
        // and 0, so about 1, 0.502 and 0.
        int hi = HexDigit(hex[1 + 2 * i]), lo = HexDigit(hex[2 + 2 * i]);
        if (hi < 0 || lo < 0) throw std::invalid_argument("colour must look like #RRGGBB");
        v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {v[0], v[1], v[2], alpha};
}

Rgba Mix(Rgba a, Rgba b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
Rgba Darker(Rgba c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}
Rgba Lighter(Rgba c, float t) {
    return {Lerp(c.r, 1, t), Lerp(c.g, 1, t), Lerp(c.b, 1, t), c.a};
}
Rgba Alpha(Rgba c, float a) {
    return {c.r, c.g, c.b, a};
}
// The weights add up to 1, so a grey keeps its value and white stays 1.
float Luma(Rgba c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}
Rgba Grey(Rgba c) {
    float l = Luma(c);
    return {l, l, l, c.a};
}

// ---- boxes ----

Box Union(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Boxes that do not overlap give an inverted box with x0 > x1 or y0 > y1, which stands for
// "nothing".
Box Intersect(const Box& a, const Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

namespace {
Box PointsBox(const std::vector<V2>& pts) {
    // Starts inside out so that the first point replaces all four sides; with no points it stays
    // inverted.
    Box b{1e30f, 1e30f, -1e30f, -1e30f};
    for (V2 p : pts) b = Union(b, Box{p.x, p.y, p.x, p.y});
    return b;
}
Box RotatedBox(const Box& b, V2 c, float angle) {
    // A box wider than 1e7 counts as unbounded and passes through unchanged; Translate and Scale
    // use the same limit.
    if (b.x1 - b.x0 > 1e7f) return b;
    std::vector<V2> corners = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}};
    for (V2& p : corners) p = c + Rot(p - c, angle);
    return PointsBox(corners);
}
// Distance from p to the segment a-b. Also hands back in t where the nearest point lies, 0 at a
// and 1 at b, so callers can vary the radius along the way.
float SegDist(V2 p, V2 a, V2 b, float* t) {
    V2 pa = p - a, ba = b - a;
    float bb = Dot(ba, ba);
    // When a and b coincide there is no direction to project on; t = 0 then measures to a and
    // avoids dividing by zero.
    float h = bb > 0 ? Clamp01(Dot(pa, ba) / bb) : 0;
    *t = h;
    return Len(pa - ba * h);
}
// Signed distance to a closed polygon with at least one point. Squared distances are compared, so
// a single square root at the end is enough.
float PolygonDist(V2 p, const std::vector<V2>& v) {
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        V2 e = v[j] - v[i], w = p - v[i];
        V2 b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
        d = std::min(d, Dot(b, b));
        // An edge counts as crossed when p.y lies between its ends, with one end included and the
        // other not, so a vertex shared by two edges is not counted twice. Each crossing on one
        // side of p flips the sign, which leaves it negative after an odd number.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
}  // namespace

// ---- primitives ----

Shape Circle(V2 c, float r) {
    return {[c, r](V2 p) { return Len(p - c) - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

Shape Ellipse(V2 c, float rx, float ry, float angle) {
    // Shapes are not turned; the query point is turned back by the angle into the shape's own
    // axes.
    float ca = std::cos(-angle), sa = std::sin(-angle);
    auto f = [c, rx, ry, ca, sa](V2 p) {
        V2 q = p - c;
        q = {q.x * ca - q.y * sa, q.x * sa + q.y * ca};
        // k0 is 1 on the rim, and dividing by k1 turns the excess into an approximate length. With
        // rx 4, ry 2 and a point at (6, 0), k0 is 1.5 and k1 is 0.375, so the result is 1.5 * 0.5
        // / 0.375 = 2. Away from the axes it is only an estimate, but still zero on the rim.
        float k0 = std::sqrt((q.x / rx) * (q.x / rx) + (q.y / ry) * (q.y / ry));
        float k1 = std::sqrt((q.x / (rx * rx)) * (q.x / (rx * rx)) + (q.y / (ry * ry)) * (q.y / (ry * ry)));
        // At the centre k0 and k1 are both zero, so the division is replaced by the depth to the
        // nearest side.
        if (k1 < 1e-9f) return -std::min(rx, ry);
        return k0 * (k0 - 1) / k1;
    };
    return {f, RotatedBox({c.x - rx, c.y - ry, c.x + rx, c.y + ry}, c, angle)};
}

Shape RoundRect(V2 c, float hw, float hh, float radius, float angle) {
    float ca = std::cos(-angle), sa = std::sin(-angle);
    // A radius larger than a half side would turn the corners inside out; the cap gives a pill
    // with round ends instead.
    radius = std::min({radius, hw, hh});
    auto f = [c, hw, hh, radius, ca, sa](V2 p) {
        V2 q = p - c;
        q = {std::fabs(q.x * ca - q.y * sa), std::fabs(q.x * sa + q.y * ca)};
        // By symmetry one corner is enough. d is measured from the centre of the corner's arc:
        // past it on both axes the arc decides, otherwise the nearer side. With hw 10, hh 6,
        // radius 2 and a point at (13, 0), d is (5, -4) and the result is 5 + 0 - 2 = 3.
        V2 d{q.x - hw + radius, q.y - hh + radius};
        V2 m{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
        return Len(m) + std::min(std::max(d.x, d.y), 0.0f) - radius;
    };
    return {f, RotatedBox({c.x - hw, c.y - hh, c.x + hw, c.y + hh}, c, angle)};
}

Shape Capsule(V2 a, V2 b, float r) {
    return Tapered(a, b, r, r);
}

// A stroke whose radius runs from ra at a to rb at b. The box grows by the larger radius so
// neither end is cut off.
Shape Tapered(V2 a, V2 b, float ra, float rb) {
    auto f = [a, b, ra, rb](V2 p) {
        float t;
        float d = SegDist(p, a, b, &t);
        return d - Lerp(ra, rb, t);
    };
    float r = std::max(ra, rb);
    return {f, Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}.Grow(r)};
}

// A chain of tapered segments, taking the nearest one. radii needs an entry for each point, and
// fewer than two points draw nothing.
Shape Path(std::vector<V2> pts, std::vector<float> radii) {
    float rmax = 0;
    for (float r : radii) rmax = std::max(rmax, r);
    // The box must be computed before pts is moved into the lambda below.
    Box box = PointsBox(pts).Grow(rmax);
    auto f = [pts = std::move(pts), radii = std::move(radii)](V2 p) {
        float best = std::numeric_limits<float>::max();
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            float t;
            float d = SegDist(p, pts[i], pts[i + 1], &t) - Lerp(radii[i], radii[i + 1], t);
            best = std::min(best, d);
        }
        return best;
    };
    return {f, box};
}

// Samples a quadratic Bezier curve into segments + 1 points for Path; segments must be at least 1.
// The radius follows t, not the length travelled. With 2 segments the middle point weighs a, ctrl
// and b by 0.25, 0.5 and 0.25.
Shape Curve(V2 a, V2 ctrl, V2 b, float r0, float r1, int segments) {
    std::vector<V2> pts;
    std::vector<float> radii;
    for (int i = 0; i <= segments; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(segments);
        V2 p = a * ((1 - t) * (1 - t)) + ctrl * (2 * (1 - t) * t) + b * (t * t);
        pts.push_back(p);
        radii.push_back(Lerp(r0, r1, t));
    }
    return Path(std::move(pts), std::move(radii));
}

Shape Polygon(std::vector<V2> pts) {
    Box box = PointsBox(pts);
    return {[pts = std::move(pts)](V2 p) { return PolygonDist(p, pts); }, box};
}

Shape Star(V2 c, float rOuter, float rInner, int points, float angle) {
    std::vector<V2> pts;
    // Outer and inner corners alternate at equal angles, so 4 points make 8 vertices 45 degrees
    // apart. PolygonDist joins the last one to the first.
    for (int i = 0; i < points * 2; ++i) {
        float a = angle + kPi * static_cast<float>(i) / static_cast<float>(points);
        pts.push_back(Polar(c, (i % 2 == 0) ? rOuter : rInner, a));
    }
    return Polygon(std::move(pts));
}

Shape Leaf(V2 base, V2 tip, float halfWidth) {
    V2 mid = (base + tip) * 0.5f;
    float h = Len(tip - base) * 0.5f;
    // The floor keeps the division by w below from hitting zero for a leaf without width.
    float w = std::max(halfWidth, 0.01f);
    // The leaf is the overlap of two equal discs that both pass through base and tip. With half
    // length h = 4 and w = 2, R is 20 / 4 = 5 and the centres sit 3 to either side of the middle,
    // so each disc reaches 2 past it.
    float R = (h * h + w * w) / (2 * w);
    V2 n = Norm(V2{-(tip - base).y, (tip - base).x});
    V2 c1 = mid + n * (R - w), c2 = mid - n * (R - w);
    auto f = [c1, c2, R](V2 p) { return std::max(Len(p - c1) - R, Len(p - c2) - R); };
    Box box = PointsBox({base, tip, mid + n * w, mid - n * w});
    return {f, box};
}

Shape Ring(V2 c, float r, float hw) {
    return {[c, r, hw](V2 p) { return std::fabs(Len(p - c) - r) - hw; },
            Box{c.x - r, c.y - r, c.x + r, c.y + r}.Grow(hw)};
}

Shape Sector(V2 c, float r, float a0, float a1) {
    // Intersection of the disc with the wedge between the two rays.
    float mid = (a0 + a1) * 0.5f, half = (a1 - a0) * 0.5f;
    V2 dir = Polar({0, 0}, 1, mid);
    V2 cs{std::sin(half), std::cos(half)};
    auto f = [c, r, dir, cs](V2 p) {
        V2 q = p - c;
        // Rotate so the wedge's axis is +y.
        V2 local{Cross(dir, q) * -1.0f, Dot(dir, q)};
        // The wedge is symmetric about its axis, so folding x leaves a single ray, cs, to test
        // against.
        local.x = std::fabs(local.x);
        float l = Len(local) - r;
        float t = std::clamp(Dot(local, cs), 0.0f, r);
        float m = Len(local - cs * t);
        // Positive when the point lies beyond the ray, outside the wedge. For a 90 degree wedge cs
        // is about (0.71, 0.71), so a point on the axis gets a negative side and one at a right
        // angle to it a positive one.
        float side = cs.y * local.x - cs.x * local.y;
        return std::max(l, m * (side > 0 ? 1.0f : -1.0f));
    };
    return {f, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

// Endless bands; angle is the direction across them, not along them. Their centres lie half a
// spacing from origin: with spacing 10 and halfWidth 2, a point 5 along n gives -2 and origin
// itself gives 3.
Shape Stripes(V2 origin, float angle, float spacing, float halfWidth) {
    V2 n = Polar({0, 0}, 1, angle);
    auto f = [origin, n, spacing, halfWidth](V2 p) {
        float u = Dot(p - origin, n) / spacing;
        float frac = u - std::floor(u);
        return std::fabs(frac - 0.5f) * spacing - halfWidth;
    };
    return {f, Box::Infinite()};
}

// With y pointing down, the inside is on the left when going from a to b: for a = (0, 0) and b =
// (1, 0) it is the area with y < 0.
Shape HalfPlane(V2 a, V2 b) {
    V2 n = Norm(V2{(b - a).y, -(b - a).x});
    return {[a, n](V2 p) { return -Dot(p - a, n); }, Box::Infinite()};
}

// ---- combinators ----

Shape Union(const Shape& a, const Shape& b) {
    // The operands are captured by copy, so the result does not refer to the caller's objects.
    return {[a, b](V2 p) { return std::min(a(p), b(p)); }, Union(a.box, b.box)};
}

Shape Union(const std::vector<Shape>& parts) {
    Box box{1e30f, 1e30f, -1e30f, -1e30f};
    for (const Shape& s : parts) box = Union(box, s.box);
    return {[parts](V2 p) {
                float d = std::numeric_limits<float>::max();
                for (const Shape& s : parts) {
                    const Box& b = s.box;
                    // A part whose box is farther away than the best distance cannot win.
                    float dx = std::max({b.x0 - p.x, 0.0f, p.x - b.x1});
                    float dy = std::max({b.y0 - p.y, 0.0f, p.y - b.y1});
                    // Valid only while d is positive: once p is inside a part, another may hold it
                    // deeper and must still be measured. The first part is not skipped, since the
                    // square of the starting d overflows to infinity.
                    if (dx * dx + dy * dy > d * d && d > 0) continue;
                    d = std::min(d, s(p));
                }
                return d;
            },
            box};
}

Shape SmoothUnion(const Shape& a, const Shape& b, float k) {
    return {[a, b, k](V2 p) {
                float da = a(p), db = b(p);
                // h blends from b to a as a gets nearer, over a range set by k, which must be
                // above zero. Where both distances match, h is 0.5 and the result drops by k / 4:
                // with k = 8 and both at 1 it is -1, so the joint fills in. That is also why the
                // box grows by a quarter of k.
                float h = Clamp01(0.5f + 0.5f * (db - da) / k);
                return Lerp(db, da, h) - k * h * (1 - h);
            },
            Union(a.box, b.box).Grow(k * 0.25f)};
}

// Cutting can only remove area, so the box of a still covers the result.
Shape Subtract(const Shape& a, const Shape& b) {
    return {[a, b](V2 p) { return std::max(a(p), -b(p)); }, a.box};
}

Shape SmoothSubtract(const Shape& a, const Shape& b, float k) {
    return {[a, b, k](V2 p) {
                float da = a(p), db = b(p);
                // Same blend as SmoothUnion but against the negated b. The extra term is added, so
                // it removes a little more around the cut and the box of a remains enough.
                float h = Clamp01(0.5f - 0.5f * (da + db) / k);
                return Lerp(da, -db, h) + k * h * (1 - h);
            },
            a.box};
}

Shape Intersect(const Shape& a, const Shape& b) {
    return {[a, b](V2 p) { return std::max(a(p), b(p)); }, Intersect(a.box, b.box)};
}

Shape Expand(const Shape& a, float r) {
    // A negative r shrinks the shape; the old box is then merely loose.
    return {[a, r](V2 p) { return a(p) - r; }, r > 0 ? a.box.Grow(r) : a.box};
}

// A line centred on the edge of a, 2 * hw wide: the absolute value makes the distance grow on both
// sides of the edge.
Shape Outline(const Shape& a, float hw) {
    return {[a, hw](V2 p) { return std::fabs(a(p)) - hw; }, a.box.Grow(hw)};
}

Shape Translate(const Shape& a, V2 d) {
    Box b = a.box;
    if (b.x1 - b.x0 < 1e7f) b = {b.x0 + d.x, b.y0 + d.y, b.x1 + d.x, b.y1 + d.y};
    // The point moves back by d while the box moves forward; Rotate pairs its inverse turn with
    // its box in the same way.
    return {[a, d](V2 p) { return a(p - d); }, b};
}

Shape Rotate(const Shape& a, V2 c, float angle) {
    return {[a, c, angle](V2 p) { return a(c + Rot(p - c, -angle)); }, RotatedBox(a.box, c, angle)};
}

Shape Scale(const Shape& a, V2 c, float sx, float sy) {
    Box b = a.box;
    if (b.x1 - b.x0 < 1e7f)
        b = {c.x + (b.x0 - c.x) * sx, c.y + (b.y0 - c.y) * sy, c.x + (b.x1 - c.x) * sx,
             c.y + (b.y1 - c.y) * sy};
    // Stretching spoils distances, and the smaller factor keeps them from being overstated. A unit
    // circle scaled by 2 and 1 reports 1 at (4, 0), where the true gap is 2. Both factors must be
    // positive.
    float m = std::min(sx, sy);
    return {[a, c, sx, sy, m](V2 p) { return a(V2{c.x + (p.x - c.x) / sx, c.y + (p.y - c.y) / sy}) * m; }, b};
}

// ---- paints ----

Rgba Paint::At(V2 p) const {
    // Needs at least one stop, and the rest of the method expects them in ascending order.
    if (kind == Kind::Solid || stops.size() == 1) return stops.front().second;
    float t;
    if (kind == Kind::Linear) {
        V2 d = p1 - p0;
        float dd = Dot(d, d);
        // When both ends coincide the first stop's colour is used everywhere.
        t = dd > 0 ? Dot(p - p0, d) / dd : 0;
    } else {
        // For radial paints p1.x holds the radius and p0 the centre.
        t = Len(p - p0) / p1.x;
    }
    t = Clamp01(t);
    if (t <= stops.front().first) return stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            float span = stops[i].first - stops[i - 1].first;
            // Position between the two neighbouring stops: with stops at 0.4 and 1, t = 0.7 gives
            // a half and half mix.
            float u = span > 0 ? (t - stops[i - 1].first) / span : 1;
            return Mix(stops[i - 1].second, stops[i].second, u);
        }
    }
    return stops.back().second;
}

Paint Solid(Rgba c) {
    return Paint{Paint::Kind::Solid, {{0.0f, c}}, {}, {}};
}
Paint Linear(V2 p0, Rgba c0, V2 p1, Rgba c1) {
    return Paint{Paint::Kind::Linear, {{0.0f, c0}, {1.0f, c1}}, p0, p1};
}
Paint Linear(V2 p0, V2 p1, std::vector<std::pair<float, Rgba>> stops) {
    return Paint{Paint::Kind::Linear, std::move(stops), p0, p1};
}
Paint Radial(V2 c, float r, Rgba inner, Rgba outer) {
    return Paint{Paint::Kind::Radial, {{0.0f, inner}, {1.0f, outer}}, c, {r, 0}};
}
Paint Radial(V2 c, float r, std::vector<std::pair<float, Rgba>> stops) {
    return Paint{Paint::Kind::Radial, std::move(stops), c, {r, 0}};
}

// ---- randomness ----

uint64_t Rng::Next() {
    // SplitMix64: the state advances by a fixed step and the output is a scrambled copy of it, so
    // a seed fixes the whole sequence.
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
float Rng::Unit() {
    // Keeps the top 24 bits, which a float holds exactly, so the result reaches 0 but stays below
    // 1.
    return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
}
float Rng::Range(float lo, float hi) {
    return lo + (hi - lo) * Unit();
}
int Rng::Int(int n) {
    // Gives 0 to n - 1; n must be positive, as zero would divide by zero.
    return static_cast<int>(Next() % static_cast<uint64_t>(n));
}

uint64_t HashName(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (char c : s) {
        // The cast gives the same hash whether plain char is signed or not.
        h ^= static_cast<uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

namespace {
float Lattice(int x, int y, uint32_t seed) {
    // Unsigned arithmetic lets the products wrap harmlessly and accepts negative cells.
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Maps the low 16 bits onto -1 to 1: 0 gives -1 and 65535 gives 1.
    return static_cast<float>(h & 0xFFFFu) / 32767.5f - 1.0f;
}
}  // namespace

float Noise(V2 p, uint32_t seed) {
    // Floor, not truncation, keeps the fraction in range left of zero: -0.25 falls in cell -1 with
    // fraction 0.75.
    int ix = static_cast<int>(std::floor(p.x)), iy = static_cast<int>(std::floor(p.y));
    float fx = p.x - static_cast<float>(ix), fy = p.y - static_cast<float>(iy);
    // Smoothed weights have no slope at the cell borders, so neighbouring cells meet without a
    // visible crease.
    float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
    float a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    float c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return Lerp(Lerp(a, b, ux), Lerp(c, d, ux), uy);
}

// ---- canvas ----

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0f) {}

// Source-over for premultiplied colour. It does not check x and y itself; the drawing methods clip
// before calling it.
void Canvas::BlendPremul(int x, int y, const float c[4]) {
    float* d = At(x, y);
    float k = 1 - c[3];
    d[0] = c[0] + d[0] * k;
    d[1] = c[1] + d[1] * k;
    d[2] = c[2] + d[2] * k;
    d[3] = c[3] + d[3] * k;
}

void Canvas::Fill(const Shape& s, const Paint& p, float soft, float opacity) {
    // soft is in shape units, the feather in pixels. It is at least one pixel wide, which gives
    // hard edges their anti-aliasing.
    float featherPx = std::max(1.0f, soft * scale_);
    // The fade reaches half a feather beyond the edge, so the box needs a margin or it would be
    // cut off.
    Box b = s.box.Grow(soft + 1.5f / scale_);
    // Clamps while still in float, because converting the huge bounds of an unbounded shape to int
    // would be undefined.
    auto px = [](float v, int hi) {
        return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(hi + 1)));
    };
    int x0 = std::max(0, px(std::floor(b.x0 * scale_ + offset_.x), w_));
    int y0 = std::max(0, px(std::floor(b.y0 * scale_ + offset_.y), h_));
    int x1 = std::min(w_, px(std::ceil(b.x1 * scale_ + offset_.x), w_) + 1);
    int y1 = std::min(h_, px(std::ceil(b.y1 * scale_ + offset_.y), h_) + 1);
    bool solid = p.kind == Paint::Kind::Solid || p.stops.size() == 1;
    Rgba sc = p.stops.front().second;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Maps the pixel's centre back to shape units, undoing offset and scale.
            V2 q{(static_cast<float>(x) + 0.5f - offset_.x) / scale_,
                 (static_cast<float>(y) + 0.5f - offset_.y) / scale_};
            float d = s(q) * scale_;
            // The edge itself gets half coverage. For a hard edge d = -0.25 gives 0.75; with a
            // feather of 16, coverage runs from 0 at d = 8 to 1 at d = -8.
            float t = Clamp01(0.5f - d / featherPx);
            if (t <= 0) continue;
            // Only soft edges get the S-curve; a one-pixel edge keeps its linear coverage.
            float cov = featherPx > 1.0f ? t * t * (3 - 2 * t) : t;
            Rgba c = solid ? sc : p.At(q);
            float a = c.a * cov * opacity;
            if (a <= 0) continue;
            float pm[4] = {c.r * a, c.g * a, c.b * a, a};
            BlendPremul(x, y, pm);
        }
    }
}

// Overwrites pixels instead of blending, so earlier content is lost even under a transparent
// paint. The paint uses the same coordinates as in Fill.
void Canvas::Clear(const Paint& p) {
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            V2 q{(static_cast<float>(x) + 0.5f - offset_.x) / scale_,
                 (static_cast<float>(y) + 0.5f - offset_.y) / scale_};
            Rgba c = p.At(q);
            float* d = At(x, y);
            d[0] = c.r * c.a;
            d[1] = c.g * c.a;
            d[2] = c.b * c.a;
            d[3] = c.a;
        }
    }
}

// Places src unscaled at whole target pixels, ignoring this canvas's scale and offset, and skips
// whatever falls outside.
void Canvas::Draw(const Canvas& src, int dx, int dy, float opacity, const Rgba* tint) {
    for (int y = 0; y < src.h_; ++y) {
        int ty = y + dy;
        if (ty < 0 || ty >= h_) continue;
        for (int x = 0; x < src.w_; ++x) {
            int tx = x + dx;
            if (tx < 0 || tx >= w_) continue;
            const float* s = src.At(x, y);
            if (s[3] <= 0) continue;
            float c[4];
            // With a tint only the source's alpha matters, which yields a flat silhouette in the
            // tint colour.
            if (tint) {
                float a = s[3] * opacity * tint->a;
                c[0] = tint->r * a;
                c[1] = tint->g * a;
                c[2] = tint->b * a;
                c[3] = a;
            } else {
                // Premultiplied colour must fade along with its alpha, so all four values are
                // scaled.
                for (int i = 0; i < 4; ++i) c[i] = s[i] * opacity;
            }
            BlendPremul(tx, ty, c);
        }
    }
}

void Canvas::Sample(float x, float y, float out[4]) const {
    // Pixel centres sit at half coordinates: x = 3.5 becomes 3 with fraction 0 and reads column 3
    // exactly.
    x -= 0.5f;
    y -= 0.5f;
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    for (int i = 0; i < 4; ++i) out[i] = 0;
    for (int j = 0; j < 2; ++j) {
        int yy = iy + j;
        // Neighbours outside the image add nothing, so the borders fade to transparent instead of
        // repeating the edge pixels.
        if (yy < 0 || yy >= h_) continue;
        float wy = j ? fy : 1 - fy;
        for (int k = 0; k < 2; ++k) {
            int xx = ix + k;
            if (xx < 0 || xx >= w_) continue;
            float w = wy * (k ? fx : 1 - fx);
            const float* s = At(xx, yy);
            for (int i = 0; i < 4; ++i) out[i] += s[i] * w;
        }
    }
}

// dx and dy are the top left corner in target pixels and scale must be positive. Each target pixel
// is mapped back into src, so enlarging leaves no gaps.
void Canvas::DrawScaled(const Canvas& src, float dx, float dy, float scale, float opacity) {
    int x0 = std::max(0, static_cast<int>(std::floor(dx)));
    int y0 = std::max(0, static_cast<int>(std::floor(dy)));
    int x1 = std::min(w_, static_cast<int>(std::ceil(dx + static_cast<float>(src.w_) * scale)));
    int y1 = std::min(h_, static_cast<int>(std::ceil(dy + static_cast<float>(src.h_) * scale)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float c[4];
            // Average four taps when shrinking so thin lines do not flicker away.
            if (scale < 0.75f) {
                float acc[4] = {0, 0, 0, 0};
                for (int s = 0; s < 4; ++s) {
                    // The taps sit at the centres of the pixel's four quarters, for example (0.75,
                    // 0.25) for s = 1.
                    float ox = (s % 2 ? 0.75f : 0.25f), oy = (s / 2 ? 0.75f : 0.25f);
                    src.Sample((static_cast<float>(x) + ox - dx) / scale,
                               (static_cast<float>(y) + oy - dy) / scale, c);
                    for (int i = 0; i < 4; ++i) acc[i] += c[i] * 0.25f;
                }
                for (int i = 0; i < 4; ++i) c[i] = acc[i];
            } else {
                src.Sample((static_cast<float>(x) + 0.5f - dx) / scale,
                           (static_cast<float>(y) + 0.5f - dy) / scale, c);
            }
            if (c[3] <= 0) continue;
            for (int i = 0; i < 4; ++i) c[i] *= opacity;
            BlendPremul(x, y, c);
        }
    }
}

// Bounds in pixels, with the far sides one past the last hit. If no pixel exceeds the threshold
// the inverted start box comes back, so callers must expect x0 > x1.
Box Canvas::AlphaBounds(float threshold) const {
    Box b{1e30f, 1e30f, -1e30f, -1e30f};
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            if (At(x, y)[3] > threshold)
                b = Union(b, Box{static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1),
                                 static_cast<float>(y + 1)});
    return b;
}

std::vector<uint8_t> Canvas::ToRgba8() const {
    std::vector<uint8_t> out(static_cast<size_t>(w_) * h_ * 4);
    for (size_t i = 0; i < static_cast<size_t>(w_) * h_; ++i) {
        const float* p = &px_[i * 4];
        float a = Clamp01(p[3]);
        for (int c = 0; c < 3; ++c) {
            // PNG stores straight alpha, so the premultiplication is divided out here; fully
            // transparent pixels become black rather than dividing by zero.
            float v = a > 0 ? Clamp01(p[c] / a) : 0;
            out[i * 4 + c] = static_cast<uint8_t>(v * 255.0f + 0.5f);
        }
        out[i * 4 + 3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
    }
    return out;
}

void Canvas::ToGrey() {
    for (size_t i = 0; i < px_.size(); i += 4) {
        // Works on premultiplied values directly, since a weighted sum scales with alpha just as
        // each channel does; alpha stays untouched.
        float l = 0.299f * px_[i] + 0.587f * px_[i + 1] + 0.114f * px_[i + 2];
        px_[i] = px_[i + 1] = px_[i + 2] = l;
    }
}

namespace {
// A good size for a fraction of the default's time; set once before any thread encodes.
const bool kPngLevelSet = (stbi_write_png_compression_level = 5, true);
}  // namespace

std::vector<uint8_t> EncodePng(const Canvas& c) {
    (void)kPngLevelSet;
    std::vector<uint8_t> rgba = c.ToRgba8();
    std::vector<uint8_t> png;
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        auto* bytes = static_cast<uint8_t*>(data);
        // Appends, so the result is complete even if the encoder delivers its output in several
        // pieces.
        v->insert(v->end(), bytes, bytes + size);
    };
    // The last argument is the row stride in bytes, four per pixel with no padding. A zero return
    // or empty output throws, so callers do not receive an empty image.
    if (!stbi_write_png_to_func(sink, &png, c.W(), c.H(), 4, rgba.data(), c.W() * 4) || png.empty())
        throw std::runtime_error("PNG encoding failed");
    return png;
}

}  // namespace baker
