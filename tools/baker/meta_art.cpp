#include "meta_art.h"

#include <map>

#include "kit.h"

namespace baker {
namespace {

const Rgba kEdge = Hex("#D9D2E6");
const Rgba kGold = Hex("#FFC83D");

// A cream window with a lavender edge and a soft shadow (drawn 9-slice-free at 860 x 820).
void MetaPanel(Canvas& c) {
    const V2 m{430, 410};
    c.Fill(RoundRect(m + V2{0, 14}, 420, 392, 70), Rgba{0.16f, 0.1f, 0.28f, 1}, 16, 0.3f);
    c.Fill(RoundRect(m, 424, 396, 70), kEdge);
    Shape face = RoundRect(m - V2{0, 6}, 412, 382, 62);
    c.Fill(face, Linear({0, 20}, kWhite, {0, 800}, Hex("#F4EEFF")));
    c.Fill(Outline(RoundRect(m - V2{0, 6}, 384, 354, 46), 2), Hex("#EAE3F5"));
    c.Fill(Intersect(Ellipse({430, 40}, 360, 80), face), kWhite, 40, 0.6f);
}

// A rounded row plate behind one setting.
void Row(Canvas& c) {
    c.Fill(RoundRect({350, 79}, 344, 68, 40), Rgba{0.3f, 0.2f, 0.5f, 1}, 6, 0.12f);
    c.Fill(RoundRect({350, 75}, 344, 68, 40), Hex("#EDE6F8"));
    c.Fill(RoundRect({350, 73}, 338, 62, 36), Linear({0, 10}, Hex("#FBF8FF"), {0, 140}, Hex("#F1EBFB")));
}

// The switch track: a lavender groove for the knob (the label beside it says ON or OFF).
void ToggleTrack(Canvas& c) {
    c.Fill(RoundRect({110, 52}, 106, 46, 46), Rgba{0, 0, 0, 1}, 4, 0.18f);
    c.Fill(RoundRect({110, 50}, 106, 46, 46), Hex("#8E7CB8"));
    c.Fill(RoundRect({110, 50}, 100, 40, 40), Linear({0, 10}, Hex("#B9A9E0"), {0, 90}, Hex("#A08CD0")));
    c.Fill(Intersect(RoundRect({110, 30}, 84, 12, 12), RoundRect({110, 50}, 100, 40, 40)), kWhite, 4, 0.35f);
}

// The knob: a white disc with a soft shadow.
void ToggleKnob(Canvas& c) {
    c.Fill(Circle({44, 48}, 40), Rgba{0, 0, 0, 1}, 6, 0.25f);
    c.Fill(Circle({44, 44}, 40), Hex("#D8D0E6"));
    c.Fill(Circle({44, 43}, 36), Radial({36, 30}, 44, kWhite, Hex("#EEE8F6")));
}

// The card of one shop lot.
void Card(Canvas& c) {
    c.Fill(RoundRect({380, 121}, 372, 104, 44), Rgba{0.3f, 0.2f, 0.5f, 1}, 8, 0.15f);
    c.Fill(RoundRect({380, 115}, 372, 106, 44), kEdge);
    c.Fill(RoundRect({380, 113}, 364, 98, 40), Linear({0, 10}, kWhite, {0, 220}, Hex("#F6F1FF")));
}

// The frame of a store slot: a tall white card with a violet rim.
void Slot(Canvas& c) {
    c.Fill(RoundRect({105, 196}, 100, 180, 30), Rgba{0.2f, 0.1f, 0.4f, 1}, 8, 0.2f);
    c.Fill(RoundRect({105, 190}, 101, 184, 30), Hex("#A895D6"));
    c.Fill(RoundRect({105, 190}, 95, 178, 26), Linear({0, 10}, kWhite, {0, 380}, Hex("#EFE9FA")));
}

// The reward badge: a gold ribbon plate with sparkles.
void RewardBadge(Canvas& c) {
    const V2 m{280, 150};
    c.Fill(RoundRect(m + V2{0, 10}, 260, 120, 80), Rgba{0.3f, 0.15f, 0, 1}, 14, 0.3f);
    c.Fill(RoundRect(m, 264, 124, 80), Hex("#C98A10"));
    c.Fill(RoundRect(m, 254, 114, 72), Linear({0, 40}, Hex("#FFE27A"), {0, 270}, kGold));
    c.Fill(Outline(RoundRect(m, 234, 94, 58), 3), kWhite, 0, 0.6f);
    for (V2 p : {V2{40, 40}, V2{520, 60}, V2{500, 250}, V2{60, 250}})
        c.Fill(Star(p, 22, 6, 4), kWhite, 0, 0.95f);
    c.Fill(Intersect(Ellipse({280, 60}, 220, 40), RoundRect(m, 254, 114, 72)), kWhite, 20, 0.35f);
}

}  // namespace

UiSprite FindMetaSprite(const std::string& name) {
    static const std::map<std::string, UiSprite> m = {
        {"panel", {860, 820, MetaPanel}},
        {"row", {700, 150, Row}},
        {"toggle_track", {220, 100, ToggleTrack}},
        {"toggle_knob", {88, 92, ToggleKnob}},
        {"card", {760, 236, Card}},
        {"slot", {210, 386, Slot}},
        {"reward_badge", {560, 300, RewardBadge}},
    };
    auto it = m.find(name);
    return it == m.end() ? UiSprite{} : it->second;
}

}  // namespace baker
