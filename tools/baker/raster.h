#pragma once
// A small anti-aliased vector rasteriser built on signed-distance shapes.
//
// Shapes are described in "design units"; a Canvas maps design units to pixels with a uniform scale and an
// offset, so the same drawing code renders an icon, a frame or a thumbnail at any size. A shape's distance
// is negative inside; the canvas turns it into pixel coverage, which gives analytic anti-aliasing without
// supersampling.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace baker {

inline constexpr float kPi = 3.14159265358979f;

struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline V2 operator-(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline V2 operator-(V2 a) {
    return {-a.x, -a.y};
}
inline V2 operator*(V2 a, float s) {
    return {a.x * s, a.y * s};
}
inline V2 operator*(float s, V2 a) {
    return {a.x * s, a.y * s};
}
inline V2 operator/(V2 a, float s) {
    return {a.x / s, a.y / s};
}
inline float Dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float Cross(V2 a, V2 b) {
    return a.x * b.y - a.y * b.x;
}
inline float Len(V2 a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}
inline V2 Norm(V2 a) {
    float l = Len(a);
    return l > 1e-9f ? a / l : V2{0, 0};
}
// Rotates by `angle` radians; with y pointing down a positive angle turns clockwise on screen.
inline V2 Rot(V2 a, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}
// Point on a circle; angle 0 points right, kPi / 2 points down.
inline V2 Polar(V2 c, float r, float angle) {
    return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}
inline V2 Lerp(V2 a, V2 b, float t) {
    return a + (b - a) * t;
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Smooth(float e0, float e1, float v) {
    float t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline float Deg(float degrees) {
    return degrees * kPi / 180.0f;
}

// Straight (not premultiplied) colour, components 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};
Rgba Hex(std::string_view hex, float alpha = 1);  // "#RRGGBB"; throws std::invalid_argument when malformed
Rgba Mix(Rgba a, Rgba b, float t);
Rgba Darker(Rgba c, float f);   // multiplies the colour, keeps alpha
Rgba Lighter(Rgba c, float t);  // mixes toward white, keeps alpha
Rgba Alpha(Rgba c, float a);    // same colour with alpha a
Rgba Grey(Rgba c);              // luminance grey with the same alpha
float Luma(Rgba c);
inline const Rgba kWhite{1, 1, 1, 1};
inline const Rgba kBlack{0, 0, 0, 1};

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    static Box Infinite() { return {-1e8f, -1e8f, 1e8f, 1e8f}; }
    Box Grow(float d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};
Box Union(const Box& a, const Box& b);
Box Intersect(const Box& a, const Box& b);

// A signed-distance shape with a bounding box in design units.
struct Shape {
    std::function<float(V2)> f;
    Box box;
    float operator()(V2 p) const { return f(p); }
};

// Primitives.
Shape Circle(V2 c, float r);
Shape Ellipse(V2 c, float rx, float ry, float angle = 0);
Shape RoundRect(V2 c, float halfW, float halfH, float radius, float angle = 0);
Shape Capsule(V2 a, V2 b, float r);
Shape Tapered(V2 a, V2 b, float ra, float rb);
// A stroke along a polyline with a radius per point.
Shape Path(std::vector<V2> pts, std::vector<float> radii);
// A quadratic curve a-ctrl-b stroked with a radius going from r0 to r1 (sampled into segments).
Shape Curve(V2 a, V2 ctrl, V2 b, float r0, float r1, int segments = 16);
Shape Polygon(std::vector<V2> pts);
Shape Star(V2 c, float rOuter, float rInner, int points, float angle = -kPi / 2);
// A pointed leaf (two circular arcs) from base to tip with the given half width.
Shape Leaf(V2 base, V2 tip, float halfWidth);
Shape Ring(V2 c, float r, float halfWidth);
// Circular sector around `c` between angles a0 and a1 (a0 < a1), radius r.
Shape Sector(V2 c, float r, float a0, float a1);
// Parallel stripes of the given half width, `spacing` apart, across direction `angle` (infinite).
Shape Stripes(V2 origin, float angle, float spacing, float halfWidth);
// The half plane on the left of the directed line a->b (screen coordinates, y down) (infinite).
Shape HalfPlane(V2 a, V2 b);
inline Shape AboveY(float y) {
    return HalfPlane({0, y}, {1, y});
}  // points with p.y < y
inline Shape BelowY(float y) {
    return HalfPlane({1, y}, {0, y});
}  // points with p.y > y

// Combinators.
Shape Union(const Shape& a, const Shape& b);
Shape Union(const std::vector<Shape>& parts);
Shape SmoothUnion(const Shape& a, const Shape& b, float k);
Shape Subtract(const Shape& a, const Shape& b);
Shape SmoothSubtract(const Shape& a, const Shape& b, float k);
Shape Intersect(const Shape& a, const Shape& b);
Shape Expand(const Shape& a, float r);  // grow (r > 0) or shrink (r < 0)
Shape Outline(const Shape& a, float halfWidth);
Shape Translate(const Shape& a, V2 d);
Shape Rotate(const Shape& a, V2 c, float angle);
Shape Scale(const Shape& a, V2 c, float sx, float sy);

// Fills.
struct Paint {
    enum class Kind { Solid, Linear, Radial };
    Kind kind = Kind::Solid;
    std::vector<std::pair<float, Rgba>> stops;  // sorted by position 0..1
    V2 p0, p1;                                  // linear: from p0 to p1; radial: centre p0, p1.x = radius
    Rgba At(V2 p) const;
};
Paint Solid(Rgba c);
Paint Linear(V2 p0, Rgba c0, V2 p1, Rgba c1);
Paint Linear(V2 p0, V2 p1, std::vector<std::pair<float, Rgba>> stops);
Paint Radial(V2 c, float r, Rgba inner, Rgba outer);
Paint Radial(V2 c, float r, std::vector<std::pair<float, Rgba>> stops);

// Deterministic random numbers (splitmix64).
class Rng {
  public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t Next();
    float Unit();                     // [0, 1)
    float Range(float lo, float hi);  // [lo, hi)
    int Int(int n);                   // [0, n)
  private:
    uint64_t s_;
};
uint64_t HashName(std::string_view s);
// Smooth value noise, roughly -1..1.
float Noise(V2 p, uint32_t seed);

// Premultiplied RGBA float image with a design-to-pixel view.
class Canvas {
  public:
    Canvas(int w, int h);
    int W() const { return w_; }
    int H() const { return h_; }

    // pixel = design * scale + offset
    void SetView(float scale, V2 offset) {
        scale_ = scale;
        offset_ = offset;
    }
    float ViewScale() const { return scale_; }
    V2 ViewOffset() const { return offset_; }

    // Fills a shape. `soft` widens the edge ramp (design units) for soft shading; `opacity` scales alpha.
    void Fill(const Shape& s, const Paint& p, float soft = 0, float opacity = 1);
    void Fill(const Shape& s, Rgba c, float soft = 0, float opacity = 1) { Fill(s, Solid(c), soft, opacity); }
    // Whole canvas with a paint (paint positions in design units).
    void Clear(const Paint& p);
    // Composites `src` (pixel space) at integer pixel offset, optionally recoloured (keeps src alpha).
    void Draw(const Canvas& src, int dx, int dy, float opacity = 1, const Rgba* tint = nullptr);
    // Composites `src` scaled by `scale` with its top-left at pixel (dx, dy), bilinear.
    void DrawScaled(const Canvas& src, float dx, float dy, float scale, float opacity = 1);

    // Premultiplied pixel access.
    float* At(int x, int y) { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }
    const float* At(int x, int y) const { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }
    // Bilinear sample at pixel coordinates (pixel centres at +0.5); transparent outside.
    void Sample(float x, float y, float out[4]) const;
    // Blends a premultiplied colour over a pixel.
    void BlendPremul(int x, int y, const float c[4]);

    // Tight bounding box of pixels with alpha above `threshold`, in pixels (empty when none).
    Box AlphaBounds(float threshold = 0.02f) const;
    // 8-bit straight RGBA.
    std::vector<uint8_t> ToRgba8() const;
    void ToGrey();

  private:
    int w_, h_;
    std::vector<float> px_;
    float scale_ = 1;
    V2 offset_{0, 0};
};

// Encodes a PNG in memory (throws std::runtime_error on failure).
std::vector<uint8_t> EncodePng(const Canvas& c);

}  // namespace baker
