// Art of the play-screen HUD: carousel cells and their locks, tab locks and hint badges, page
// arrows, the coin counter, the hint button, the side and bottom panels and the start screen.
#include "selection_art.h"

#include <map>

#include "ui.h"

namespace baker {
namespace {

const Rgba kInkDark = Hex("#3A2E4A");
const Rgba kCream = Hex("#FFF8EC");
const Rgba kGold = Hex("#FFC93C");
const Rgba kGreenButton = Hex("#5CC35C");

// A white card with a soft drop shadow: the slot an ingredient stands in.
void ItemSlot(Canvas& c) {
    c.Fill(RoundRect({100, 106}, 92, 90, 34), kBlack, 8, 0.18f);
    c.Fill(RoundRect({100, 98}, 92, 90, 34), Hex("#E9DCCB"));
    c.Fill(RoundRect({100, 96}, 86, 84, 30), Linear({0, 10}, kWhite, {0, 190}, kCream));
}

// The cover of a locked cell: a dark glassy plate with a padlock near the top.
void ItemLock(Canvas& c) {
    c.Fill(RoundRect({100, 98}, 92, 90, 34), Hex("#2B2238"), 0, 0.62f);
    Padlock(c, {100, 70}, 76);
}

// The price plate of a locked cell: a dark pill with a coin at its left end.
void PriceTag(Canvas& c) {
    c.Fill(RoundRect({90, 32}, 86, 28, 28), kInkDark);
    c.Fill(RoundRect({90, 30}, 82, 24, 24), Hex("#4B3D5E"));
    c.Fill(Circle({30, 32}, 24), Hex("#C98A10"));
    c.Fill(Circle({30, 30}, 21), Linear({0, 10}, Hex("#FFE27A"), {0, 52}, kGold));
    c.Fill(Outline(Circle({30, 30}, 13), 2.5f), Hex("#C98A10"));
}

// The lock badge of a tab: a dark disc that holds the level number above "LVL".
void TabLock(Canvas& c) {
    c.Fill(Circle({70, 74}, 64), kBlack, 6, 0.25f);
    c.Fill(Circle({70, 70}, 64), kInkDark);
    c.Fill(Circle({70, 70}, 58), Linear({0, 10}, Hex("#5B4B70"), {0, 130}, Hex("#3A2E4A")));
    c.Fill(Outline(Circle({70, 70}, 58), 3), kGold, 0, 0.9f);
}

// A glowing ring around the hinted cell.
void HintMarker(Canvas& c) {
    c.Fill(Ring({120, 120}, 104, 10), kGold, 10, 0.55f);
    c.Fill(Ring({120, 120}, 104, 6), Hex("#FFE27A"));
    for (int i = 0; i < 8; ++i) {
        V2 p = Polar({120, 120}, 112, Deg(45.f * static_cast<float>(i)));
        c.Fill(Star(p, 10, 4, 4), kWhite);
    }
}

// A red "!" badge on a tab that holds the hinted ingredient.
void TabHint(Canvas& c) {
    c.Fill(Circle({32, 32}, 30), kInkDark);
    c.Fill(Circle({32, 31}, 26), Linear({0, 6}, Hex("#FF6B6B"), {0, 58}, Hex("#D62828")));
    c.Fill(Capsule({32, 17}, {32, 34}, 4.5f), kWhite);
    c.Fill(Circle({32, 45}, 5), kWhite);
}

void Chevron(Canvas& c, bool left) {
    const float dir = left ? -1.f : 1.f;
    const V2 tip{45 + dir * 26, 70}, a{45 - dir * 18, 22}, b{45 - dir * 18, 118};
    Shape arrow = Union(Capsule(a, tip, 14), Capsule(tip, b, 14));
    c.Fill(Expand(arrow, 5), kInkDark);
    c.Fill(arrow, Linear({0, 20}, Hex("#FFE27A"), {0, 120}, Hex("#F0A020")));
}
void PageArrowLeft(Canvas& c) {
    Chevron(c, true);
}
void PageArrowRight(Canvas& c) {
    Chevron(c, false);
}

// The panel under the tabs and the carousel: rounded at the top, square at the bottom. Drawn white
// so the carousel tints it with the tab's colour.
void BottomPanel(Canvas& c) {
    c.Fill(Union(RoundRect({270, 150}, 268, 148, 60), RoundRect({270, 250}, 268, 50, 0)), kBlack, 10, 0.2f);
    c.Fill(Union(RoundRect({270, 156}, 262, 142, 54), RoundRect({270, 254}, 262, 46, 0)),
           Linear({0, 0}, kWhite, {0, 300}, Hex("#F2F2F2")));
}

// The coin counter's plate.
void CoinPill(Canvas& c) {
    c.Fill(RoundRect({150, 48}, 144, 40, 40), kInkDark, 0, 0.85f);
    c.Fill(RoundRect({150, 46}, 138, 34, 34), Hex("#4B3D5E"), 0, 0.9f);
}

// A round green button with a plus.
void PlusButton(Canvas& c) {
    BevelPill(c, {4, 4, 84, 84}, kGreenButton, 40);
    Shape plus = Union(Capsule({44, 26}, {44, 58}, 7), Capsule({28, 42}, {60, 42}, 7));
    c.Fill(Expand(plus, 3), Alpha(kInkDark, 0.6f));
    c.Fill(plus, kWhite);
}

// The round button behind the hint icon.
void HintButton(Canvas& c) {
    BevelPill(c, {6, 6, 154, 154}, Hex("#4FA3E0"), 74);
}

// The small disc that carries a count (hints left).
void CountBadge(Canvas& c) {
    c.Fill(Circle({36, 36}, 34), kInkDark);
    c.Fill(Circle({36, 35}, 29), Linear({0, 6}, Hex("#FF6B6B"), {0, 66}, Hex("#D62828")));
}

// The side panel: a card on the left edge, and the tab that expands it.
void SidePanel(Canvas& c) {
    c.Fill(RoundRect({100, 210}, 96, 204, 36), kBlack, 8, 0.2f);
    c.Fill(RoundRect({100, 206}, 94, 200, 34), Hex("#FFFFFF"), 0, 0.94f);
}
void SideTab(Canvas& c) {
    c.Fill(RoundRect({30, 80}, 70, 76, 32), kInkDark);
    c.Fill(RoundRect({30, 78}, 64, 70, 28), Linear({0, 0}, Hex("#FFB347"), {0, 160}, Hex("#F08A24")));
}
// The side tab's arrow, drawn apart so that it can turn when the panel opens.
void SideArrow(Canvas& c) {
    Shape chevron = Union(Capsule({52, 52}, {70, 78}, 6), Capsule({70, 78}, {52, 104}, 6));
    c.Fill(chevron, kWhite);
}

// The start screen's call to play.
void StartPlate(Canvas& c) {
    c.Fill(RoundRect({400, 116}, 392, 104, 60), kBlack, 10, 0.25f);
    BevelPill(c, {8, 8, 792, 216}, kGreenButton, 100);
}

struct Entry {
    int w, h;
    void (*draw)(Canvas&);
};

const std::map<std::string, Entry>& Table() {
    static const std::map<std::string, Entry> table = {
        {"item_slot", {200, 200, ItemSlot}},
        {"item_lock", {200, 200, ItemLock}},
        {"price_tag", {180, 64, PriceTag}},
        {"tab_lock", {140, 140, TabLock}},
        {"hint_marker", {240, 240, HintMarker}},
        {"tab_hint", {64, 64, TabHint}},
        {"page_arrow_left", {90, 140, PageArrowLeft}},
        {"page_arrow_right", {90, 140, PageArrowRight}},
        {"bottom_panel", {540, 300, BottomPanel}},
        {"coin_pill", {300, 96, CoinPill}},
        {"plus_button", {88, 88, PlusButton}},
        {"hint_button", {160, 160, HintButton}},
        {"count_badge", {72, 72, CountBadge}},
        {"side_panel", {200, 420, SidePanel}},
        {"side_tab", {100, 160, SideTab}},
        {"side_arrow", {100, 160, SideArrow}},
        {"start_plate", {800, 232, StartPlate}},
    };
    return table;
}

}  // namespace

UiSprite FindSelectionSprite(const std::string& name) {
    auto it = Table().find(name);
    if (it == Table().end()) return {};
    return {it->second.w, it->second.h, it->second.draw};
}

}  // namespace baker
