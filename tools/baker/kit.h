#pragma once
// Reusable pieces of the house style: outlined bodies with soft shading, leaves, stems, highlights.
#include <cstdint>

#include "raster.h"

namespace baker {

inline const Rgba kLeafGreen{0.36f, 0.72f, 0.24f, 1};
inline const Rgba kStemBrown{0.48f, 0.32f, 0.19f, 1};

// Outline colour that stays readable for light and dark bases.
Rgba OutlineOf(Rgba c);

struct BodyStyle {
    float outline = 5;             // outline width in design units (0: none)
    float shade = 0.32f;           // strength of the shadow crescent
    float shadeShift = 16;         // how far the lit copy is moved toward the light
    float softness = 10;           // feather of the shading
    bool gradient = true;          // vertical light-to-dark gradient on the base
    const Paint* paint = nullptr;  // overrides the base fill
    const Rgba* outlineColor = nullptr;
};

// Outline, base fill (gradient), and a soft shadow on the side away from the light (light comes from the
// top left).
void Body(Canvas& c, const Shape& body, Rgba color, const BodyStyle& style = {});
// Glossy highlight clipped to the body: a soft ellipse plus a small sparkle.
void Highlight(Canvas& c, const Shape& body, V2 centre, float rx, float ry, float angle, float alpha = 0.55f);
// Highlight placed automatically in the upper-left of the body's box.
void AutoHighlight(Canvas& c, const Shape& body, float alpha = 0.55f);
void DrawLeaf(Canvas& c, V2 base, V2 tip, float halfWidth, Rgba color = kLeafGreen, float outline = 4);
void DrawStem(Canvas& c, V2 a, V2 ctrl, V2 b, float r0, float r1, Rgba color = kStemBrown,
              float outline = 3.5f);
// Scatters `n` dots of radius r inside `clip` (deterministic by seed).
void Dots(Canvas& c, const Shape& clip, int n, float r, Rgba color, uint64_t seed, float soft = 0);
// A teardrop whose round end sits at `p` with radius r and whose tail points along `dir`.
Shape Teardrop(V2 p, V2 dir, float r, float tail = 2.2f);
// Filled star with an outline.
void OutlinedShape(Canvas& c, const Shape& s, Rgba fill, Rgba line, float outline);
// Distance to the edges of a jittered cell pattern (Voronoi-like), for nets and crackles.
Shape Cells(float cellSize, float halfWidth, uint32_t seed);

}  // namespace baker
