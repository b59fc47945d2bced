#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Engine {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0.f, y = 0.f, z = 0.f;
    constexpr bool operator==(const Vec3&) const = default;
};

// A (min, max) pair as authored in the scene (ranges of random offsets and sizes).
struct FloatRange {
    float min = 0.f;
    float max = 0.f;
};

struct IntPair {
    int x = 0;
    int y = 0;
};

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
};

// RGBA in 0..1. Equality tolerates tiny float differences, as engine colours do.
struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    bool operator==(const Color& o) const {
        const float dr = r - o.r, dg = g - o.g, db = b - o.b, da = a - o.a;
        // Compares the squared distance over all four channels, so a single channel may differ by
        // about 0.00001. One 8-bit step, about 0.0039, already makes colours unequal.
        return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
    }
    Color32 ToColor32() const {
        auto c = [](float v) {
            // Clamping first keeps the result within a byte: 1.2 becomes 255, and 0.5 gives 127.5,
            // which rounds to 128.
            return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
        };
        return {c(r), c(g), c(b), c(a)};
    }
    static Color FromColor32(Color32 c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }
    static constexpr Color Clear() { return {0.f, 0.f, 0.f, 0.f}; }
    static constexpr Color White() { return {1.f, 1.f, 1.f, 1.f}; }
};

// Axis-aligned rectangle, y up.
struct Rect {
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
    // All four edges count as inside, so a point on the border shared by two rectangles is in
    // both.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// 2D affine transform: [a c tx; b d ty].
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine Inverse() const {
        const float det = a * d - b * c;
        if (det == 0.f) return {};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    static Affine Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine Rotate(float degrees) {
        const float r = degrees * 3.14159265358979f / 180.f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    static Affine Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    bool operator==(const Affine&) const = default;
};

// The placement a share `t` (0..1) of the way from `from` to `to`: the offset in a straight line,
// each axis turned along the shorter way round and its length changed evenly, so a turning object
// keeps its size on the way.
inline Affine Blend(const Affine& from, const Affine& to, float t) {
    if (from == to || t >= 1.f) return to;
    if (t <= 0.f) return from;
    constexpr float PI = 3.14159265358979f;
    auto axis = [t](float x0, float y0, float x1, float y1, float& x, float& y) {
        const float l0 = std::sqrt(x0 * x0 + y0 * y0), l1 = std::sqrt(x1 * x1 + y1 * y1);
        if (l0 == 0.f || l1 == 0.f) {
            x = x0 + (x1 - x0) * t;
            y = y0 + (y1 - y0) * t;
            return;
        }
        const float a0 = std::atan2(y0, x0);
        const float turn = std::remainder(std::atan2(y1, x1) - a0, 2.f * PI);
        const float angle = a0 + turn * t, length = l0 + (l1 - l0) * t;
        x = std::cos(angle) * length;
        y = std::sin(angle) * length;
    };
    Affine out;
    axis(from.a, from.b, to.a, to.b, out.a, out.b);
    axis(from.c, from.d, to.c, to.d, out.c, out.d);
    out.tx = from.tx + (to.tx - from.tx) * t;
    out.ty = from.ty + (to.ty - from.ty) * t;
    return out;
}

}  // namespace Engine
