/*
 * Paints interface sprites from simple vector shapes and finds them by name. Shared helpers lay
 * down a button, card or pill, and the drawing functions add to it from back to front, so the
 * order of the Fill calls is the layering. The Find functions only return a size and a drawing
 * function; the caller supplies the canvas. Tabs and wheel sectors depend on more than a fixed
 * name, so they are painted here and returned as finished canvases. Coordinates are sprite pixels
 * with y growing downwards, except where a function sets a view, which it resets before it ends.
 */
#include "ui.h"

#include <map>

#include "kit.h"
#include "scenery.h"

namespace baker {
namespace {

const Rgba kInk = Hex("#3A2E4A");  // dark outline of interface glyphs
const Rgba kGold = Hex("#FFC83D");
const Rgba kRed = Hex("#FF4D5E");
const Rgba kGreen = Hex("#4CC75A");
const Rgba kBlue = Hex("#3FA2F5");
const Rgba kOrange = Hex("#FF9F1C");
// Stands for the "off" state too: Sound and Vibration swap their colour for it.
const Rgba kGreyUi = Hex("#A7A9B4");
const Rgba kPurple = Hex("#A45CF0");

// A round button with a darker lip under it.
void RoundButton(Canvas& c, V2 p, float r, Rgba col) {
    // Three discs, largest first. The first and the last share their top edge at p.y - 0.92r, so
    // the dark parts show mostly below, like a lip. With the usual p.y = 46 and r = 44 the button
    // runs from y = 5.5 to 93.5, which just fits a 96 px sprite; a larger r or a lower centre
    // would be cut off.
    c.Fill(Circle(p + V2{0, r * 0.08f}, r), OutlineOf(col));
    c.Fill(Circle(p + V2{0, r * 0.06f}, r * 0.93f), Darker(col, 0.78f));
    Shape face = Circle(p - V2{0, r * 0.04f}, r * 0.88f);
    c.Fill(face, Linear(p - V2{0, r}, Lighter(col, 0.25f), p + V2{0, r}, col));
    c.Fill(Intersect(Ellipse(p - V2{0, r * 0.42f}, r * 0.6f, r * 0.28f), face), kWhite, r * 0.12f, 0.35f);
}

// Draws a symbol over a translucent dark edge. The edge goes round the whole shape passed in, so
// parts of one symbol should be joined with Union first; drawn one by one, the edge of a later
// part would cross the earlier ones.
void Glyph(Canvas& c, const Shape& s, Rgba fill = kWhite, float outline = 3) {
    c.Fill(Expand(s, outline), Alpha(kInk, 0.35f));
    c.Fill(s, fill);
}

// Here r is the reach along each axis, not the length of the stroke: with r = 22 the ends lie
// about 31 px from p. With its thickness and white edge the bar reaches about 37 px, still inside
// the 38.7 px face of a 44 px button.
void Slash(Canvas& c, V2 p, float r) {
    Shape s = Capsule(p + V2{-r, -r}, p + V2{r, r}, r * 0.13f);
    c.Fill(Expand(s, 3), kWhite);
    c.Fill(s, kRed);
}

// ---- buttons and cards ----

void ButtonGreen(Canvas& c) {
    BevelPill(c, {6, 6, 354, 134}, kGreen, 50);
}
void ButtonBlue(Canvas& c) {
    BevelPill(c, {6, 6, 354, 134}, kBlue, 50);
}
void ButtonOrange(Canvas& c) {
    BevelPill(c, {6, 6, 354, 134}, kOrange, 50);
}
void ButtonGrey(Canvas& c) {
    BevelPill(c, {6, 6, 354, 134}, kGreyUi, 50);
}
void RvOn(Canvas& c) {
    BevelPill(c, {6, 6, 354, 134}, kPurple, 50);
}
void RvOff(Canvas& c) {
    BevelPill(c, {6, 6, 354, 134}, Hex("#B9B6C4"), 50);
}

// Paints a white face over a lavender base. The face loses `lip` from its bottom only: its centre
// moves up by lip / 2 and its half height shrinks by the same amount. For h = 200 and lip = 8 the
// base spans y = 2..198 and the face 4..188, leaving 2 px of edge above and 10 below.
void Card(Canvas& c, float w, float h, float r, float lip) {
    c.Fill(RoundRect({w / 2, h / 2}, w / 2 - 2, h / 2 - 2, r), Hex("#D9D2E6"));
    c.Fill(RoundRect({w / 2, h / 2 - lip / 2}, w / 2 - 4, h / 2 - 4 - lip / 2, r - 2), kWhite);
}
void Panel(Canvas& c) {
    Card(c, 128, 128, 32, 6);
}
void Window(Canvas& c) {
    c.Fill(RoundRect({128, 128}, 126, 126, 48), Hex("#E2DAF0"));
    c.Fill(RoundRect({128, 126}, 120, 120, 44), Linear({0, 0}, kWhite, {0, 256}, Hex("#FBF8FF")));
}

void Cell(Canvas& c) {
    Card(c, 200, 200, 36, 8);
}
void CellSelected(Canvas& c) {
    c.Fill(RoundRect({100, 100}, 98, 98, 40), kGold);
    c.Fill(RoundRect({100, 100}, 92, 92, 36), Lighter(kGold, 0.5f));
    c.Fill(RoundRect({100, 98}, 86, 86, 32), kWhite);
    // The tint is clear at the centre and grows outwards, so the middle stays white behind the
    // cell's contents. Its radius of 110 is chosen for the corners, about 108 px away; the
    // straight sides, 86 px away, get a weaker tint.
    c.Fill(RoundRect({100, 98}, 86, 86, 32),
           Radial({100, 98}, 110, Rgba{1, 0.95f, 0.75f, 0}, Rgba{1, 0.85f, 0.3f, 0.35f}));
}
void CellLocked(Canvas& c) {
    c.Fill(RoundRect({100, 100}, 98, 98, 36), Hex("#B4B0BE"));
    c.Fill(RoundRect({100, 96}, 96, 92, 34), Hex("#DCD9E2"));
    // The stripes are not bounded by the plate, so they are cut to its exact outline. Keep this
    // rectangle equal to the one filled just above.
    c.Fill(Intersect(Stripes({0, 0}, Deg(45), 28, 5), RoundRect({100, 96}, 96, 92, 34)), kWhite, 0, 0.35f);
}

void ProgressBack(Canvas& c) {
    c.Fill(RoundRect({300, 24}, 298, 22, 22), Rgba{0.15f, 0.1f, 0.25f, 0.45f});
    c.Fill(RoundRect({300, 27}, 292, 17, 17), Rgba{0.05f, 0.02f, 0.1f, 0.25f});
}
void ProgressFill(Canvas& c) {
    // Spans x = 4..596 and y = 4..44, 2 px inside the outer edge of ProgressBack, so a rim of the
    // track stays visible round a full bar.
    Shape bar = RoundRect({300, 24}, 296, 20, 20);
    c.Fill(bar, Linear({0, 4}, Hex("#8BEA6B"), {0, 44}, Hex("#3DAF3A")));
    c.Fill(Intersect(Stripes({0, 0}, Deg(-35), 40, 9), bar), kWhite, 0, 0.18f);
    c.Fill(RoundRect({300, 14}, 280, 5, 5), kWhite, 2, 0.5f);
}

void GoalFrame(Canvas& c) {
    Shape outer = RoundRect({120, 160}, 118, 158, 36), inner = RoundRect({120, 160}, 104, 144, 26);
    // Only the band between the two rectangles is painted, so the middle stays open for whatever
    // is placed behind the frame.
    c.Fill(Subtract(Expand(outer, 0), inner), Hex("#D9D2E6"));
    // The band is 14 px wide; pulling both of its edges in by 2 leaves a 10 px white strip with a
    // lavender line on either side.
    c.Fill(Subtract(Expand(outer, -2), Expand(inner, 2)), Linear({0, 0}, kWhite, {0, 320}, Hex("#F3EEFB")));
    c.Fill(Outline(inner, 1.5f), Hex("#CFC6DF"));
}

void MarkLine(Canvas& c) {
    for (int i = 0; i < 8; ++i) {
        // Dashes start every 30 px, so eight of them take up the 240 px width. With radius 3.5 and
        // a 1.5 px edge each covers y = 1..11 of the 12 px height.
        float x = 14 + static_cast<float>(i) * 30;
        Shape d = Capsule({x, 6}, {x + 16, 6}, 3.5f);
        c.Fill(Expand(d, 1.5f), Alpha(kInk, 0.5f));
        c.Fill(d, kWhite);
    }
}

void Marker(Canvas& c) {
    Shape t = Expand(Polygon({{10, 10}, {40, 24}, {10, 38}}), 3);
    c.Fill(Expand(t, 3), kInk);
    c.Fill(t, Linear({0, 8}, kWhite, {0, 40}, Hex("#E6E0F0")));
}

void Backdrop(Canvas& c) {
    // The rectangle runs from -8 to 72, past the 64 px sprite on every side, so no soft edge falls
    // inside and the tint stays even when the sprite is stretched.
    c.Fill(RoundRect({32, 32}, 40, 40, 0), Rgba{0.07f, 0.05f, 0.12f, 0.75f});
}

// ---- icons ----

void Coin(Canvas& c) {
    V2 p{48, 48};
    c.Fill(Circle(p + V2{0, 2}, 45), Hex("#B7791F"));
    c.Fill(Circle(p, 42), Linear({0, 6}, Hex("#FFE27A"), {0, 90}, Hex("#F5A623")));
    c.Fill(Circle(p, 32), Linear({0, 16}, Hex("#F8B93A"), {0, 80}, Hex("#FFD65C")));
    Shape star = Expand(Star(p, 20, 9, 5), 2);
    c.Fill(Translate(star, {0, 2}), Hex("#C98A1F"));
    c.Fill(star, Hex("#FFF0B0"));
    // The ring lies in the rim between the inner disc (radius 32) and the coin's edge (radius 42).
    // Intersecting it with a disc up and to the left keeps just the arc that catches the light.
    c.Fill(Intersect(Ring(p, 38, 3), Circle(p + V2{-20, -22}, 26)), kWhite, 2, 0.7f);
}

void Hint(Canvas& c) {
    Shape bulb = SmoothUnion(Circle({48, 38}, 28), RoundRect({48, 64}, 14, 8, 4), 10);
    c.Fill(Circle({48, 38}, 44), Hex("#FFF3A0"), 20, 0.5f);
    c.Fill(Expand(bulb, 3.5f), Hex("#C98A1F"));
    c.Fill(bulb, Radial({40, 30}, 40, Hex("#FFFBD0"), Hex("#FFD23F")));
    // Filament: two wires and a little coil between them.
    Rgba wire = Hex("#D9901A");
    c.Fill(Union(Capsule({42, 64}, {42, 44}, 1.6f), Capsule({54, 64}, {54, 44}, 1.6f)), wire);
    // Path takes one radius for each point, so the vector's length of 7 has to follow the number
    // of points.
    c.Fill(Path({{42, 44}, {44, 40}, {46, 46}, {48, 40}, {50, 46}, {52, 40}, {54, 44}},
                std::vector<float>(7, 1.5f)),
           wire);
    // The bands of the screw cap go from top to bottom, each narrower than the last. Each dark
    // edge overlaps the band above: the first band covers y = 70.5..77.5 and the second one's edge
    // starts at 75.5, which draws the line between them. Reversing the order would move these
    // overlaps to the band below.
    for (int i = 0; i < 3; ++i) {
        Shape b = RoundRect({48, 74 + static_cast<float>(i) * 7}, 14 - static_cast<float>(i) * 2, 3.5f, 3);
        c.Fill(Expand(b, 2), Hex("#5A5A6A"));
        c.Fill(b, Hex("#B8BCC8"));
    }
    Highlight(c, bulb, {36, 26}, 7, 12, Deg(30), 0.8f);
}

void LockIcon(Canvas& c) {
    Padlock(c, {48, 50}, 84);
}

void Arrow(Canvas& c, bool left) {
    RoundButton(c, {48, 46}, 44, kOrange);
    // Mirrors the triangle about x = 48: the tip is at 66 for the right arrow and at 30 for the
    // left one.
    float s = left ? -1.0f : 1.0f;
    Shape a = Expand(Polygon({{48 - 12 * s, 26}, {48 + 18 * s, 44}, {48 - 12 * s, 62}}), 5);
    Glyph(c, a);
}
void ArrowLeft(Canvas& c) {
    Arrow(c, true);
}
void ArrowRight(Canvas& c) {
    Arrow(c, false);
}

void PointerHand(Canvas& c) {
    // Drawn on a 160 grid, then fitted with a view so the tilted hand stays inside the sprite.
    c.SetView(0.84f, {16, 22});
    V2 o{80, 84};
    float ang = Deg(-18);
    // Turns a point of the upright hand about its centre. Capsules need only their end points
    // turned, but a RoundRect or an Ellipse also has to be given `ang`, or it would move to the
    // right place and stay upright.
    auto R = [&](V2 p) { return o + Rot(p - o, ang); };
    // Tap rings around the fingertip, behind the hand.
    V2 tip = R({70, 10});
    for (float r : {16.0f, 28.0f})
        c.Fill(Intersect(Ring(tip, r, 3), AboveY(tip.y + 6)), Hex("#5AC8FA"), 0, r < 20 ? 0.9f : 0.6f);
    Shape finger = Capsule(R({70, 22}), R({70, 92}), 15);
    Shape palm = RoundRect(R({92, 112}), 38, 34, 22, ang);
    Shape f2 = Capsule(R({96, 82}), R({96, 104}), 13);
    Shape f3 = Capsule(R({118, 86}), R({118, 106}), 12);
    Shape thumb = Capsule(R({60, 118}), R({42, 92}), 13);
    Shape cuff = RoundRect(R({94, 150}), 34, 10, 6, ang);
    // The small blend radius between f2 and f3 keeps the two folded fingers distinct, while the
    // wider ones melt finger, palm and thumb together. The cuff stays out of the blend because it
    // has its own colour.
    Shape hand = SmoothUnion(SmoothUnion(SmoothUnion(finger, palm, 8), SmoothUnion(f2, f3, 4), 6), thumb, 8);
    // Hand and cuff are joined for the outline, so the dark line runs round both and does not part
    // them at the wrist.
    c.Fill(Expand(Union(hand, cuff), 5), kInk);
    c.Fill(hand, Linear({0, 10}, kWhite, {0, 150}, Hex("#EDE6F2")));
    c.Fill(cuff, Hex("#5AC8FA"));
    for (V2 a : {V2{86, 88}, V2{108, 92}}) c.Fill(Capsule(R(a), R(a + V2{0, 12}), 1.8f), Alpha(kInk, 0.6f));
    c.Fill(Ellipse(R({70, 26}), 7, 5, ang), Hex("#F5D9E6"));
    // The view stays on the canvas after this function returns, so it goes back to scale 1 and no
    // offset for whatever is drawn next.
    c.SetView(1, {0, 0});
}

void Close(Canvas& c) {
    RoundButton(c, {48, 46}, 44, kRed);
    Shape x = Union(Capsule({34, 30}, {62, 58}, 7), Capsule({62, 30}, {34, 58}, 7));
    Glyph(c, x);
}

void Clapper(Canvas& c, bool on) {
    Rgba body = on ? Hex("#3A3550") : Hex("#8E8C99");
    Rgba stripe = on ? kWhite : Hex("#D6D4DC");
    Shape board = RoundRect({60, 74}, 44, 32, 8);
    Shape top = RoundRect({60, 0}, 44, 9, 4, Deg(-14));
    top = Translate(top, {-2, 36});
    c.Fill(Expand(Union(board, top), 4), kInk);
    c.Fill(board, body);
    c.Fill(top, body);
    c.Fill(Intersect(Stripes({0, 0}, Deg(30), 22, 5), top), stripe);
    // Repeats the stripes on a strip at y = 43..57, along the upper edge of the board, which
    // starts at y = 42.
    c.Fill(Intersect(Stripes({0, 0}, Deg(30), 22, 5), RoundRect({60, 50}, 44, 7, 2)), stripe);
    Shape play = Expand(Polygon({{52, 66}, {72, 78}, {52, 90}}), 2);
    c.Fill(play, on ? kRed : Hex("#B9B7C2"));
}
void ClapperOn(Canvas& c) {
    Clapper(c, true);
}
void ClapperOff(Canvas& c) {
    Clapper(c, false);
}

// Eight teeth stand 45 degrees apart, each turned by its own angle so that it points outwards.
// Their size is fixed while the disc and the hole scale with r. A tooth's inner end lies at r - 9
// and must stay within the disc's 0.82r: at r = 26 that is 17 against 21.3, but above r = 50 the
// teeth would come loose.
Shape Gear(V2 p, float r) {
    std::vector<Shape> teeth;
    for (int i = 0; i < 8; ++i)
        teeth.push_back(RoundRect(p + Rot({0, -r}, Deg(45 * static_cast<float>(i))), 8, 9, 3,
                                  Deg(45 * static_cast<float>(i))));
    teeth.push_back(Circle(p, r * 0.82f));
    return Subtract(Union(teeth), Circle(p, r * 0.34f));
}
void Settings(Canvas& c) {
    RoundButton(c, {48, 46}, 44, Hex("#7D8CA8"));
    Glyph(c, Gear({48, 44}, 26));
}

Shape Speaker(V2 p) {
    return Expand(Polygon({{p.x - 18, p.y - 8},
                           {p.x - 8, p.y - 8},
                           {p.x + 4, p.y - 20},
                           {p.x + 4, p.y + 20},
                           {p.x - 8, p.y + 8},
                           {p.x - 18, p.y + 8}}),
                  2);
}
void Sound(Canvas& c, bool on) {
    RoundButton(c, {48, 46}, 44, on ? kBlue : kGreyUi);
    V2 p{44, 44};
    Shape s = Speaker(p);
    if (on) {
        Shape arcs = Union(Ring(p + V2{4, 0}, 12, 2.8f), Ring(p + V2{4, 0}, 22, 2.8f));
        // Cuts the full rings down to sound waves on the right. The wedge opens 45 degrees up and
        // down and must reach beyond the outer ring: it ends at x = 84, the ring at 72.8.
        Shape wedge = Polygon({{p.x + 6, p.y}, {p.x + 40, p.y - 34}, {p.x + 40, p.y + 34}});
        s = Union(s, Intersect(arcs, wedge));
        Glyph(c, s);
    } else {
        Glyph(c, s, Hex("#F2F2F5"));
        Shape x =
            Union(Capsule(p + V2{12, -8}, p + V2{26, 8}, 3.5f), Capsule(p + V2{26, -8}, p + V2{12, 8}, 3.5f));
        // A glyph of its own, because Glyph paints its whole shape in a single colour.
        Glyph(c, x, kRed, 2);
    }
}
void SoundOn(Canvas& c) {
    Sound(c, true);
}
void SoundOff(Canvas& c) {
    Sound(c, false);
}

void Vibration(Canvas& c, bool on) {
    RoundButton(c, {48, 46}, 44, on ? kPurple : kGreyUi);
    V2 p{48, 44};
    Shape phone = Subtract(RoundRect(p, 13, 22, 5), RoundRect(p + V2{0, -2}, 8, 14, 2));
    std::vector<Shape> parts{phone};
    if (on) {
        // Adds a zigzag on each side of the phone, with s mirroring it. Odd points stand 5 px
        // further out: on the right x alternates between 70 and 75 while y goes from 29 to 59. The
        // seven points need the seven radii given to Path.
        for (float s : {-1.0f, 1.0f}) {
            std::vector<V2> pts;
            for (int i = 0; i <= 6; ++i)
                pts.push_back(
                    {p.x + s * (22 + ((i % 2) ? 5.0f : 0.0f)), p.y - 15 + static_cast<float>(i) * 5});
            parts.push_back(Path(pts, std::vector<float>(7, 2.2f)));
        }
    }
    Glyph(c, Union(parts), on ? kWhite : Hex("#F2F2F5"));
    if (!on) Slash(c, p, 22);
}
void VibrationOn(Canvas& c) {
    Vibration(c, true);
}
void VibrationOff(Canvas& c) {
    Vibration(c, false);
}

// Three layers of a smoothie, each with a small mark beside it: the colour aid switch.
void ColourAid(Canvas& c) {
    RoundButton(c, {48, 46}, 44, kOrange);
    std::vector<Shape> parts;
    for (int i = 0; i < 3; ++i) {
        const float y = 30 + static_cast<float>(i) * 14;
        parts.push_back(RoundRect({40, y}, 18, 5, 2.5f));
    }
    Glyph(c, Union(parts));
    // The marks differ in shape, not only in colour: a disc, a square and a triangle, centred at y
    // = 30, 44 and 58 in line with the three bars. Moving a bar means moving its mark.
    Glyph(c, Circle({68, 30}, 5), kInk, 2);
    Glyph(c, RoundRect({68, 44}, 5, 5, 1), kInk, 2);
    Glyph(c, Polygon({{63, 63}, {73, 63}, {68, 53}}), kInk, 2);
}

void WheelButton(Canvas& c) {
    V2 p{80, 84};
    c.Fill(Circle(p + V2{0, 4}, 70), Hex("#8A2E5A"));
    const char* cols[] = {"#FF5A5F", "#FFC93C", "#3FA9F5", "#5CD65C"};
    for (int i = 0; i < 8; ++i) {
        // Straight up is -90 degrees. Starting half a sector earlier, at -112.5, centres the first
        // sector under the pointer. With four colours for eight sectors, opposite sectors match.
        float a0 = Deg(-90 - 22.5f + 45 * static_cast<float>(i));
        c.Fill(Sector(p, 64, a0, a0 + Deg(45)), Hex(cols[i % 4]));
    }
    c.Fill(Ring(p, 64, 5), Hex("#FFD23F"));
    // The dots sit at multiples of 45 degrees, on the middle line of each sector and not on the
    // borders.
    for (int i = 0; i < 8; ++i) c.Fill(Circle(Polar(p, 64, Deg(45 * static_cast<float>(i))), 3.5f), kWhite);
    c.Fill(Circle(p, 14), Hex("#FFD23F"));
    c.Fill(Circle(p, 8), Hex("#FFF3B0"));
    Shape arrow = Expand(Polygon({{70, 6}, {90, 6}, {80, 26}}), 3);
    c.Fill(Expand(arrow, 3), kInk);
    c.Fill(arrow, kRed);
}

void StarIcon(Canvas& c) {
    Shape s = Expand(Star({48, 50}, 42, 19, 5), 4);
    c.Fill(Expand(s, 3.5f), Hex("#C98A1F"));
    c.Fill(s, Linear({0, 6}, Hex("#FFE680"), {0, 92}, Hex("#FFB020")));
    Highlight(c, s, {36, 38}, 8, 4, Deg(-40), 0.7f);
}

void Check(Canvas& c) {
    RoundButton(c, {48, 46}, 44, kGreen);
    Glyph(c, Path({{28, 46}, {42, 60}, {68, 30}}, {6, 6, 6}));
}

void StoreGlass(Canvas& c) {
    // The offset is the wanted centre minus the scaled centre of the design. The glass is drawn on
    // a 600 x 800 grid, so its centre (300, 400) lands on (60, 60), the middle of the icon.
    c.SetView(0.17f, {60 - 300 * 0.17f, 60 - 400 * 0.17f});
    DrawLayeredGlass(c, true);
    c.SetView(1, {0, 0});
}

void StoreBackgroundIcon(Canvas& c) {
    Shape frame = RoundRect({60, 60}, 50, 42, 10);
    Shape pic = RoundRect({60, 60}, 40, 32, 4);
    c.Fill(Expand(frame, 3), kInk);
    c.Fill(frame, Hex("#E0A060"));
    c.Fill(pic, Linear({0, 28}, Hex("#7FD3FF"), {0, 92}, Hex("#DFF5FF")));
    c.Fill(Intersect(Polygon({{18, 92}, {48, 52}, {70, 80}, {84, 64}, {104, 92}}), pic), Hex("#5DBB45"));
    c.Fill(Circle({80, 44}, 8), Hex("#FFD23F"));
}

void NoAds(Canvas& c) {
    V2 p{60, 60};
    Shape tv = RoundRect(p + V2{0, 2}, 34, 26, 8);
    c.Fill(Expand(tv, 4), kInk);
    c.Fill(tv, Hex("#5AC8FA"));
    c.Fill(Expand(Polygon({{52, 50}, {70, 62}, {52, 74}}), 2), kWhite);
    c.Fill(RoundRect(p + V2{0, 34}, 14, 4, 2), kInk);
    Shape ring = Ring(p, 48, 6);
    // The bar's ends lie at radius 46, inside the ring's band of 42..54, so its round caps do not
    // stick out.
    Shape bar = Capsule(Polar(p, 46, Deg(-135)), Polar(p, 46, Deg(45)), 6);
    c.Fill(Expand(Union(ring, bar), 3), kWhite);
    c.Fill(Union(ring, bar), kRed);
}

void Gift(Canvas& c) {
    Rgba box = Hex("#FF5A8C"), ribbon = Hex("#FFD23F");
    Shape lid = RoundRect({60, 48}, 46, 12, 5);
    Shape body = RoundRect({60, 82}, 40, 26, 5);
    Shape bow = Union(Ellipse({46, 28}, 16, 9, Deg(-25)), Ellipse({74, 28}, 16, 9, Deg(25)));
    c.Fill(Expand(Union({lid, body, bow}), 4), kInk);
    c.Fill(bow, ribbon);
    c.Fill(Circle({60, 32}, 6), Darker(ribbon, 0.85f));
    c.Fill(body, Linear({0, 56}, Darker(box, 0.85f), {0, 108}, box));
    c.Fill(lid, Linear({0, 36}, Lighter(box, 0.2f), {0, 60}, box));
    // The strip is longer than the box at both ends; the clip trims it to lid and body, so it
    // follows their rounded outline.
    c.Fill(Intersect(RoundRect({60, 74}, 8, 40, 0), Union(lid, body)), ribbon);
    c.Fill(Intersect(RoundRect({38, 44}, 12, 3, 2), lid), kWhite, 1, 0.5f);
}

void SplashLogo(Canvas& c) {
    c.Fill(Circle({256, 270}, 240), Hex("#FFE7A8"), 60, 0.6f);
    c.Fill(Circle({256, 270}, 214), Hex("#FFF4D6"), 10, 0.9f);
    for (int i = 0; i < 12; ++i) {
        float a = Deg(30 * static_cast<float>(i));
        c.Fill(Intersect(Sector({256, 270}, 214, a, a + Deg(12)), Circle({256, 270}, 214)), Hex("#FFE9B0"), 0,
               0.7f);
    }
    const float s = 0.6f;
    c.SetView(s, {256 - 300 * s, 262 - 400 * s});
    DrawLayeredGlass(c, true);
    // The fruit below is placed in sprite pixels, so the glass's view has to be undone here and
    // not at the end.
    c.SetView(1, {0, 0});
    // Fruit friends around the glass.
    Rgba orange = Hex("#FF9F1C");
    V2 oc{96, 410};
    c.Fill(Circle(oc, 54), OutlineOf(orange));
    c.Fill(Circle(oc, 49), orange);
    c.Fill(Circle(oc, 42), Hex("#FFF4D6"));
    for (int i = 0; i < 8; ++i) {
        // Each segment covers 37 of its 45 degrees: the first goes from 4 to 41 and the next
        // starts at 49. Shrinking them by 1.5 px widens the pale gaps further.
        float a0 = Deg(45 * static_cast<float>(i) + 4), a1 = a0 + Deg(37);
        c.Fill(Expand(Sector(oc, 38, a0, a1), -1.5f), Hex("#FFB547"));
    }
    DrawLeaf(c, {396, 120}, {456, 70}, 22);
    DrawLeaf(c, {396, 120}, {474, 138}, 19, Hex("#4CAF3C"));
    Rgba red = Hex("#E8415F");
    // Two discs side by side make the shoulders. The large blend radius of 44 draws them down to
    // the small disc at y = 466, which gives the tapered berry.
    Shape berry = SmoothUnion(SmoothUnion(Circle({414, 412}, 36), Circle({444, 412}, 36), 16),
                              Circle({429, 466}, 10), 44);
    Body(c, berry, red, {4, 0.3f, 10, 8});
    for (V2 p : {V2{414, 410}, V2{438, 424}, V2{426, 440}, V2{446, 400}, V2{408, 428}, V2{428, 404}})
        c.Fill(Ellipse(p, 2.2f, 3.4f), Hex("#FFE680"));
    OutlinedShape(c, Expand(Star({429, 378}, 24, 8, 6), 1.5f), Hex("#4FAE3A"), OutlineOf(Hex("#4FAE3A")), 3);
    for (V2 p : {V2{110, 130}, V2{400, 40}, V2{470, 270}, V2{56, 260}})
        c.Fill(Star(p, 18, 4, 4, -kPi / 2), kWhite, 0, 0.95f);
}

// ---- wheel ----

// Wheel sectors are named by colour ("red sector"); each is the wedge at the top of a 512 wheel, and the
// wheel turns the copies into place.
const std::map<std::string, Rgba>& SectorColours() {
    // The keys are bare colour words; WheelSectorColour strips the " sector" ending before it
    // searches. The map is built on the first call and lives until the program ends, so the
    // returned reference stays valid.
    static const std::map<std::string, Rgba> m = {
        {"red", Hex("#FF4D5E")},    {"orange", Hex("#FF9F1C")}, {"yellow", Hex("#FFD23F")},
        {"green", Hex("#5CD65C")},  {"teal", Hex("#2EC4B6")},   {"blue", Hex("#3FA2F5")},
        {"purple", Hex("#A66CFF")}, {"pink", Hex("#FF6FB5")},   {"magenta", Hex("#E0389A")},
        {"cyan", Hex("#3DD6F5")},   {"lime", Hex("#A6E34A")},   {"gold", Hex("#FFC83D")},
        {"violet", Hex("#8A5CF6")}, {"white", Hex("#F4F1FA")},
    };
    return m;
}

void SectorOf(Canvas& c, Rgba col) {
    V2 p{256, 256};
    // A 45 degree wedge centred on straight up, so eight copies turned in steps of 45 degrees
    // close the circle.
    Shape s = Sector(p, 246, Deg(-90 - 22.5f), Deg(-90 + 22.5f));
    c.Fill(s, Radial(p, 246, {{0.0f, Lighter(col, 0.45f)}, {0.55f, Lighter(col, 0.15f)}, {1.0f, col}}));
    // Subtracting a copy shrunk by 5 px leaves a white border inside the wedge. A border added
    // outside would spill over the neighbouring sectors.
    c.Fill(Subtract(s, Expand(s, -5)), kWhite, 0, 0.9f);
    c.Fill(Intersect(Sector(p, 230, Deg(-90 - 18), Deg(-90 - 4)), Subtract(s, Circle(p, 60))), kWhite, 12,
           0.18f);
}

void WheelRim(Canvas& c) {
    V2 p{256, 256};
    // The band reaches from radius 232 to 256, exactly the edge of the 512 px sprite. Wedges from
    // SectorOf end at 246, so they overlap the rim by 14 px and no gap opens between them.
    c.Fill(Ring(p, 244, 12), Hex("#B2234F"));
    c.Fill(Ring(p, 244, 8), Linear({0, 0}, Hex("#FF6B8A"), {0, 512}, Hex("#D6305A")));
    c.Fill(Ring(p, 236, 1.5f), Hex("#FFB3C4"), 0, 0.8f);
    for (int i = 0; i < 16; ++i) {
        // Sixteen bulbs, the first at the top. Even ones, the brighter kind, fall on the middle
        // lines of unturned sectors and odd ones on their borders.
        V2 q = Polar(p, 244, Deg(22.5f * static_cast<float>(i) - 90));
        bool lit = i % 2 == 0;
        c.Fill(Circle(q, 10), lit ? Hex("#FFF3B0") : Hex("#FFD23F"), 6, 0.6f);
        c.Fill(Circle(q, 6), lit ? kWhite : Hex("#FFE27A"));
    }
}

void WheelArrow(Canvas& c) {
    Shape a = SmoothUnion(Circle({48, 36}, 30), Polygon({{22, 48}, {74, 48}, {48, 118}}), 12);
    c.Fill(Expand(a, 5), kInk);
    c.Fill(a, Linear({0, 6}, Hex("#FF7A85"), {0, 118}, Hex("#D62839")));
    c.Fill(Circle({48, 36}, 12), kWhite);
    c.Fill(Circle({48, 36}, 7), Hex("#FFD23F"));
    Highlight(c, a, {36, 24}, 8, 5, Deg(-35), 0.6f);
}

void WheelHub(Canvas& c) {
    V2 p{64, 64};
    c.Fill(Circle(p + V2{0, 3}, 58), Hex("#B7791F"));
    c.Fill(Circle(p, 56), Linear({0, 8}, Hex("#FFE27A"), {0, 120}, Hex("#F5A623")));
    c.Fill(Circle(p, 42), Hex("#FFD65C"));
    Shape s = Expand(Star(p, 28, 12, 5), 2);
    c.Fill(Translate(s, {0, 2}), Hex("#C98A1F"));
    c.Fill(s, Hex("#FFF3B0"));
}

// ---- carousel shadows ----

void Shadow(Canvas& c, bool left, float alpha) {
    // The dark end lies on the outer side: x = 0 for the left shadow, x = 48 for the right. The 48
    // is the sprite width listed in FindShadowSprite, and both must change together. The two stops
    // share one colour, so only the opacity fades.
    float x0 = left ? 0.0f : 48.0f, x1 = left ? 48.0f : 0.0f;
    c.Clear(Linear({x0, 0}, Rgba{0.1f, 0.05f, 0.2f, alpha}, {x1, 0}, Rgba{0.1f, 0.05f, 0.2f, 0}));
}
void ShadowLeftOn(Canvas& c) {
    Shadow(c, true, 0.4f);
}
void ShadowLeftOff(Canvas& c) {
    Shadow(c, true, 0.08f);
}
void ShadowRightOn(Canvas& c) {
    Shadow(c, false, 0.4f);
}
void ShadowRightOff(Canvas& c) {
    Shadow(c, false, 0.08f);
}

}  // namespace

// Builds a pill in box `a` with a lip along its bottom edge. For the 360 x 140 buttons the box is
// 128 high, so lip is 10.2: the face spans y = 11 to about 116.7, while the darker layer goes down
// to 130 and the outline to 134. The corner radius shrinks with each inset to keep the curves
// parallel, so r must be larger than 5.
void BevelPill(Canvas& c, Box a, Rgba col, float r) {
    float w = a.x1 - a.x0, h = a.y1 - a.y0;
    V2 m{(a.x0 + a.x1) / 2, (a.y0 + a.y1) / 2};
    float lip = h * 0.08f;
    Shape base = RoundRect(m, w / 2, h / 2, r);
    Shape face = RoundRect(m - V2{0, lip * 0.6f}, w / 2 - 5, h / 2 - 5 - lip * 0.6f, r - 5);
    c.Fill(base, OutlineOf(col));
    c.Fill(RoundRect(m, w / 2 - 4, h / 2 - 4, r - 4), Darker(col, 0.78f));
    c.Fill(face, Linear({0, a.y0}, Lighter(col, 0.28f), {0, a.y1}, col));
    c.Fill(Intersect(RoundRect({m.x, a.y0 + h * 0.27f}, w / 2 - r * 0.55f, h * 0.12f, h * 0.12f), face),
           kWhite, 3, 0.38f);
    c.Fill(Circle({a.x0 + r * 0.7f, a.y0 + h * 0.3f}, h * 0.05f), kWhite, 0, 0.6f);
}

void Padlock(Canvas& c, V2 p, float size) {
    // All measures are for a size of 84 and scale by k. With its outline the lock covers from 42k
    // above p to 44k below it, so p is close to the middle and `size` is roughly the full height.
    float k = size / 84.0f;
    // The ring gives the arch and the two capsules its straight legs. The legs end at p.y, below
    // the body's top edge at p.y - 8k, so the body has to be filled after the shackle to hide
    // their ends.
    Shape shackle = Intersect(Ring(p + V2{0, -12 * k}, 20 * k, 6 * k), AboveY(p.y - 4 * k));
    shackle = Union(shackle, Union(Capsule(p + V2{-20 * k, -12 * k}, p + V2{-20 * k, 0}, 6 * k),
                                   Capsule(p + V2{20 * k, -12 * k}, p + V2{20 * k, 0}, 6 * k)));
    Shape body = RoundRect(p + V2{0, 16 * k}, 32 * k, 24 * k, 9 * k);
    c.Fill(Expand(Union(shackle, body), 4 * k), kInk);
    c.Fill(shackle, Linear(p - V2{0, 36 * k}, Hex("#E8EAF0"), p, Hex("#9EA3B0")));
    c.Fill(body, Linear(p - V2{0, 8 * k}, Hex("#FFD65C"), p + V2{0, 40 * k}, Hex("#F0A020")));
    Shape hole = Union(Circle(p + V2{0, 12 * k}, 6 * k), RoundRect(p + V2{0, 22 * k}, 3 * k, 8 * k, 2 * k));
    c.Fill(hole, kInk);
    c.Fill(Intersect(RoundRect(p + V2{-16 * k, 6 * k}, 6 * k, 8 * k, 3 * k), body), kWhite, 2 * k, 0.5f);
}

Canvas TabButton(const std::string& tab, const Canvas& icon, bool locked) {
    // Any tab name other than the two tested here gets orange. The locked state then replaces the
    // colour, whichever tab it is.
    Rgba col = tab == "vegetables" ? kGreen : tab == "berries" ? kPurple : kOrange;
    if (locked) col = Hex("#B4B2BC");
    Canvas c(kTabW, kTabH);
    // Rounded on top, nearly square at the bottom so it sits on the carousel.
    Shape top = RoundRect({150, 66}, 146, 56, 40);
    Shape bottom = RoundRect({150, 96}, 146, 22, 8);
    Shape tabShape = Union(top, bottom);
    c.Fill(tabShape, OutlineOf(col));
    Shape face = Union(RoundRect({150, 66}, 140, 50, 34), RoundRect({150, 98}, 140, 18, 6));
    c.Fill(face, Linear({0, 10}, Lighter(col, 0.3f), {0, 118}, Darker(col, 0.92f)));
    c.Fill(Intersect(RoundRect({150, 30}, 110, 10, 10), face), kWhite, 3, 0.35f);
    // Centres the icon and lowers it by 4 px. The tab's shapes use fixed numbers around x = 150,
    // so a change of kTabW would move the icon but not the tab.
    int ix = (kTabW - icon.W()) / 2, iy = (kTabH - icon.H()) / 2 + 4;
    if (locked) {
        // The icon is faded and turned grey on a canvas of its own. Calling ToGrey on `c` would
        // also affect the tab already painted there, and the caller's icon must stay as it is.
        Canvas grey(icon.W(), icon.H());
        grey.Draw(icon, 0, 0, 0.55f);
        grey.ToGrey();
        c.Draw(grey, ix, iy);
        Padlock(c, {222, 66}, 60);
    } else {
        c.Draw(icon, ix, iy);
    }
    return c;
}

UiSprite FindUiSprite(const std::string& name) {
    // Each size is also the grid its drawing function was written for, so changing a size here
    // without the function's numbers crops or misplaces the art. The table is built once, on the
    // first call.
    static const std::map<std::string, UiSprite> m = {
        {"button_green", {360, 140, ButtonGreen}},
        {"button_blue", {360, 140, ButtonBlue}},
        {"button_orange", {360, 140, ButtonOrange}},
        {"button_grey", {360, 140, ButtonGrey}},
        {"coin", {96, 96, Coin}},
        {"hint", {96, 96, Hint}},
        {"lock", {96, 96, LockIcon}},
        {"arrow_left", {96, 96, ArrowLeft}},
        {"arrow_right", {96, 96, ArrowRight}},
        {"marker", {48, 48, Marker}},
        {"pointer_hand", {160, 160, PointerHand}},
        {"panel", {128, 128, Panel}},
        {"window", {256, 256, Window}},
        {"close", {96, 96, Close}},
        {"clapper_on", {120, 120, ClapperOn}},
        {"clapper_off", {120, 120, ClapperOff}},
        {"rv_bg_on", {360, 140, RvOn}},
        {"rv_bg_off", {360, 140, RvOff}},
        {"settings", {96, 96, Settings}},
        {"sound_on", {96, 96, SoundOn}},
        {"sound_off", {96, 96, SoundOff}},
        {"vibration_on", {96, 96, VibrationOn}},
        {"vibration_off", {96, 96, VibrationOff}},
        {"colour_aid", {96, 96, ColourAid}},
        {"wheel_button", {160, 160, WheelButton}},
        {"star", {96, 96, StarIcon}},
        {"check", {96, 96, Check}},
        {"store_glass", {120, 120, StoreGlass}},
        {"store_background", {120, 120, StoreBackgroundIcon}},
        {"mark_line", {240, 12, MarkLine}},
        {"cell", {200, 200, Cell}},
        {"cell_selected", {200, 200, CellSelected}},
        {"cell_locked", {200, 200, CellLocked}},
        {"progress_back", {600, 48, ProgressBack}},
        {"progress_fill", {600, 48, ProgressFill}},
        {"goal_frame", {240, 320, GoalFrame}},
        {"splash_logo", {512, 512, SplashLogo}},
        {"backdrop", {64, 64, Backdrop}},
        {"no_ads", {120, 120, NoAds}},
        {"gift", {120, 120, Gift}},
    };
    auto it = m.find(name);
    // An unknown name gives an empty sprite and no error, so callers have to check before they
    // draw.
    return it == m.end() ? UiSprite{} : it->second;
}

UiSprite FindWheelSprite(const std::string& name) {
    // Sectors are not listed, as a drawing function here takes only a canvas and has no room for a
    // colour. They go through WheelSectorColour and then WheelSector.
    static const std::map<std::string, UiSprite> m = {
        {"wheel_rim", {512, 512, WheelRim}},
        {"wheel_arrow", {96, 128, WheelArrow}},
        {"wheel_hub", {128, 128, WheelHub}},
    };
    auto it = m.find(name);
    return it == m.end() ? UiSprite{} : it->second;
}

bool WheelSectorColour(const std::string& name, Rgba* out) {
    const std::string suffix = " sector";
    // Rejects names that have nothing before the ending, and keeps the unsigned subtraction from
    // wrapping on short names. "red sector" has 10 characters and the ending 7, which leaves "red"
    // to look up.
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    auto it = SectorColours().find(name.substr(0, name.size() - suffix.size()));
    if (it == SectorColours().end()) return false;
    // `out` may be null when the caller only wants to know whether the name is a sector. On
    // failure it is left untouched.
    if (out) *out = it->second;
    return true;
}

Canvas WheelSector(Rgba colour) {
    // The size has to stay 512, because SectorOf places the wheel's centre at (256, 256).
    Canvas c(512, 512);
    SectorOf(c, colour);
    return c;
}

UiSprite FindShadowSprite(const std::string& name) {
    static const std::map<std::string, UiSprite> m = {
        {"shadow_left_on", {48, 400, ShadowLeftOn}},
        {"shadow_left_off", {48, 400, ShadowLeftOff}},
        {"shadow_right_on", {48, 400, ShadowRightOn}},
        {"shadow_right_off", {48, 400, ShadowRightOff}},
    };
    auto it = m.find(name);
    return it == m.end() ? UiSprite{} : it->second;
}

}  // namespace baker
