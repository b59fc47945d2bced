/*
 * Drives a three-page pager with queued pointer events and checks whether each touch ends as a
 * click or a swipe, which page it leaves showing and where the content rests. The fixture builds
 * the scene anew for each test and connects the reader's and the pager's signals to counters and
 * to a log that the cells also write, so the order of calls can be compared. Events take effect
 * only as frames run: a test makes a gesture, lets the easing finish, then reads the resting page
 * and offset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/PagedScrollView.h"
#include "platform/engine/Runtime.h"
#include "support/EngineFixture.h"

using namespace Engine;

namespace {

// An item cell: writes down the pointer calls it gets.
class Cell : public Component {
  public:
    // Owned by the fixture and shared by all cells. It has to be set before the first pointer
    // event, because the handlers use it without a check.
    std::vector<std::string>* log = nullptr;
    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent&) override { log->push_back(Object().name + ".down"); }
    void OnPointerClick(const PointerEvent&) override { log->push_back(Object().name + ".click"); }
};

constexpr float PAGE_W = 1080.f;
constexpr float BOTTOM = 0.f, HEIGHT = 400.f;

// A full-width pager at the bottom of the canvas with three pages of one cell each; the cell of
// every page sits at x 300..500, y 100..300 of its page.
struct PagerTest : ::testing::Test {
    TestSupport::EngineFixture f;
    std::vector<std::string> log;
    std::vector<std::pair<int, int>> changes;
    int clicks = 0, swipes = 0;
    PagedScrollView* pager = nullptr;
    TouchReader* reader = nullptr;
    // Seconds per frame. A test may change it before its first gesture; the settling time is
    // worked out from it again on each call.
    double dt = 1.0 / 60.0;

    void SetUp() override {
        f.UseScenes({"ui"}, [this](Scene& s) {
            auto& view = s.Root().CreateChild("Carousel");
            // With anchors and pivot in the bottom left corner, canvas coordinates are also the
            // view's own, so a touch at (400, 200) lands in the middle of the first page's cell.
            view.rect.anchorMin = view.rect.anchorMax = {0.f, 0.f};
            view.rect.pivot = {0.f, 0.f};
            view.rect.anchoredPosition = {0.f, BOTTOM};
            view.rect.sizeDelta = {PAGE_W, HEIGHT};
            view.AddComponent<Image>();
            view.AddComponent<HitTestGroup>();
            auto& content = view.CreateChild("Content");
            for (int i = 1; i <= 3; ++i) {
                auto& page = content.CreateChild("Page" + std::to_string(i));
                auto& cell = page.CreateChild("Item" + std::to_string(i));
                cell.rect.anchorMin = cell.rect.anchorMax = {0.f, 0.f};
                cell.rect.anchoredPosition = {400.f, 200.f};
                cell.rect.sizeDelta = {200.f, 200.f};
                cell.AddComponent<Image>();
                cell.AddComponent<Cell>().log = &log;
            }
            auto& r = view.AddComponent<TouchReader>();
            r.minSwipeDistance = 40.f;
            auto& p = view.AddComponent<PagedScrollView>();
            p.content = &content;
            p.snapDuration = 0.25f;
        });
        ASSERT_TRUE(f.runtime->LoadSceneNow("ui"));
        auto* view = f.runtime->ActiveScene()->Find("Carousel");
        pager = view->GetComponent<PagedScrollView>();
        reader = view->GetComponent<TouchReader>();
        // The first number is the new page and the second the one before it.
        pager->onPageChanged.Connect(
            this, std::function<void(int, int)>([this](int c, int p) { changes.emplace_back(c, p); }));
        reader->onClick.Connect(this, std::function<void()>([this] {
                                    ++clicks;
                                    log.push_back("reader.click");
                                }));
        reader->onSwipe.Connect(this, std::function<void()>([this] {
                                    ++swipes;
                                    log.push_back("reader.swipe");
                                }));
    }

    void Frames(int n) { f.Frames(n, dt); }
    // A touch as a hand makes it: down, the moves spread over frames, up, then a pause.
    void Gesture(Vec2 down, const std::vector<Vec2>& moves, Vec2 up) {
        // Each event gets at least one frame of its own, so the reader sees separate moves and not
        // one jump. Only one frame follows the release, so the content may still be easing on
        // return.
        f.runtime->QueuePointer(Runtime::PointerAction::Down, down);
        Frames(2);
        for (Vec2 m : moves) {
            f.runtime->QueuePointer(Runtime::PointerAction::Move, m);
            Frames(1);
        }
        f.runtime->QueuePointer(Runtime::PointerAction::Up, up);
        Frames(1);
    }
    // 0.4 s outlasts the 0.25 s snap, and rounding up keeps it so at any frame rate: at 144 Hz,
    // 57.6 becomes 58 frames.
    void Settle() { Frames(static_cast<int>(std::ceil(0.4 / dt))); }
    float Offset() const { return pager->Offset(); }
};

struct GestureCase {
    const char* name;
    Vec2 down;
    std::vector<Vec2> moves;
    Vec2 up;
    // True expects one swipe and no click, false one click and no swipe. In the table the page
    // reached stands before the page started from.
    bool swipe;
    int page;  // page after the gesture settles, starting on page `start`
    int start;
};

}  // namespace

TEST_F(PagerTest, TellsATapFromASwipeAndTurnsPagesByDirection) {
    // Direction decides the page, not the nearest one: 200 to the right from page 2 leaves the
    // offset at 880, closer to page 2, yet page 1 is expected. A drag of 1900 to the left passes
    // one page and ends on the third. Going out and back stays a swipe although it ends 1 from its
    // start. Upright movement has more room than the sideways 40: 46 and 100 are still clicks, 220
    // is a swipe.
    const std::vector<GestureCase> cases = {
        {"tap with jitter", {400, 200}, {{402, 201}, {397, 203}}, {403, 198}, false, 1, 1},
        {"short drag below the distance", {400, 200}, {{390, 200}, {375, 200}}, {372, 200}, false, 1, 1},
        {"drag left a third of a page", {700, 200}, {{600, 200}, {450, 205}}, {340, 210}, true, 2, 1},
        {"drag right on the first page", {300, 200}, {{400, 200}, {600, 200}}, {700, 200}, true, 1, 1},
        {"drag right back a page", {300, 200}, {{400, 200}}, {500, 200}, true, 1, 2},
        {"long drag over two pages", {1000, 200}, {{500, 200}, {0, 200}}, {-900, 200}, true, 3, 1},
        {"out and back to the start", {400, 200}, {{600, 200}, {420, 200}}, {401, 200}, true, 1, 1},
        {"vertical jitter of a finger", {400, 200}, {{401, 230}, {398, 246}}, {402, 244}, false, 1, 1},
        {"vertical slide with a little sideways", {400, 200}, {{410, 260}}, {425, 300}, false, 1, 1},
        {"vertical drag", {400, 100}, {{400, 200}, {400, 300}}, {400, 320}, true, 1, 1},
        {"swipe left on the last page", {800, 200}, {{600, 200}}, {400, 200}, true, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Placed at once, so no easing from the case before runs into this one; the counters are
        // cleared afterwards.
        pager->SetPage(c.start, true);
        clicks = swipes = 0;
        changes.clear();
        Gesture(c.down, c.moves, c.up);
        EXPECT_EQ(clicks, c.swipe ? 0 : 1);
        EXPECT_EQ(swipes, c.swipe ? 1 : 0);
        Settle();
        EXPECT_EQ(pager->CurrentPage(), c.page);
        EXPECT_FLOAT_EQ(Offset(), (c.page - 1) * PAGE_W);
        // A swipe that ends on its starting page reports nothing, and one across two pages reports
        // a single change, {3, 1}.
        if (c.page == c.start)
            EXPECT_TRUE(changes.empty());
        else
            EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{c.page, c.start}}));
    }
}

TEST_F(PagerTest, ThePressOnACellReachesTheCellAndTheReaderDecidesBeforeTheClick) {
    Gesture({400, 200}, {{403, 202}}, {402, 199});
    // The cell hears the press at once, but on release the reader's signal comes before the cell's
    // click.
    EXPECT_EQ(log, (std::vector<std::string>{"Item1.down", "reader.click", "Item1.click"}));
    log.clear();
    Gesture({400, 200}, {{300, 200}, {150, 200}}, {100, 200});
    // The swipe moved the cell away from under the pointer: no click on it.
    EXPECT_EQ(log, (std::vector<std::string>{"Item1.down", "reader.swipe"}));
}

TEST_F(PagerTest, ContentFollowsThePointerAndEasesToThePageOnRealTime) {
    f.runtime->QueuePointer(Runtime::PointerAction::Down, {800, 200});
    Frames(1);
    f.runtime->QueuePointer(Runtime::PointerAction::Move, {600, 200});
    Frames(1);
    // The offset grows as the content moves left, so the two have opposite signs.
    EXPECT_FLOAT_EQ(Offset(), 200.f);
    EXPECT_FLOAT_EQ(f.runtime->ActiveScene()->Find("Carousel/Content")->rect.anchoredPosition.x, -200.f);
    f.runtime->Time().SetTimeScale(0.f);  // paused game: the easing goes on
    f.runtime->QueuePointer(Runtime::PointerAction::Up, {600, 200});
    Frames(1);
    float last = Offset();
    EXPECT_TRUE(pager->Settling());
    // The snap needs about 15 frames at 60 Hz; the limit of 30 ends the loop if it never settles.
    // On the way the offset may neither turn back nor overshoot.
    for (int i = 0; i < 30 && pager->Settling(); ++i) {
        Frames(1);
        EXPECT_GE(Offset(), last);
        EXPECT_LE(Offset(), PAGE_W);
        last = Offset();
    }
    EXPECT_FALSE(pager->Settling());
    EXPECT_FLOAT_EQ(Offset(), PAGE_W);
    EXPECT_EQ(pager->CurrentPage(), 2);
}

TEST_F(PagerTest, SetPageClampsAndReportsOnlyRealChanges) {
    // An eased change is reported at once, before the content has arrived.
    pager->SetPage(3, false);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{3, 1}}));
    Settle();
    EXPECT_FLOAT_EQ(Offset(), 2 * PAGE_W);
    pager->SetPage(9, false);  // past the end: stays on the last page
    EXPECT_EQ(changes.size(), 1u);
    pager->SetPage(1, true);  // initial placement: at once, not reported
    EXPECT_FLOAT_EQ(Offset(), 0.f);
    EXPECT_FALSE(pager->Settling());
    EXPECT_EQ(pager->CurrentPage(), 1);
    EXPECT_EQ(changes.size(), 1u);
    pager->SetPage(0, false);
    EXPECT_EQ(pager->CurrentPage(), 1);
}

TEST_F(PagerTest, SwitchingOffSwipesAndHitTestingStopsBoth) {
    pager->SetMinSwipeDistance(TouchReader::NO_SWIPE);
    Gesture({700, 200}, {{500, 200}, {300, 200}}, {200, 200});
    Settle();
    EXPECT_EQ(pager->CurrentPage(), 1);
    EXPECT_FLOAT_EQ(Offset(), 0.f);
    EXPECT_EQ(swipes, 0);  // with no swiping every touch is a click

    f.runtime->ActiveScene()->Find("Carousel")->GetComponent<HitTestGroup>()->SetEnabled(false);
    // The drag above already counted as a click, so both records start empty again. The next touch
    // is on the cell's spot, where it would otherwise be logged.
    log.clear();
    clicks = 0;
    Gesture({400, 200}, {}, {400, 200});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(clicks, 0);
}

TEST_F(PagerTest, TheSameGestureGivesTheSameResultAt144Hz) {
    dt = 1.0 / 144.0;
    Gesture({700, 200}, {{650, 200}, {600, 200}, {520, 200}, {450, 200}}, {420, 200});
    Settle();
    EXPECT_EQ(pager->CurrentPage(), 2);
    EXPECT_FLOAT_EQ(Offset(), PAGE_W);
    Gesture({400, 200}, {{401, 200}}, {404, 203});
    // One click in total, so the 280 drag before this tap was not counted as a click too.
    EXPECT_EQ(clicks, 1);
}
