#pragma once
#include <limits>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Signal.h"

namespace Engine {

// Reads the touches of a paged scroll view and tells a tap from a swipe. It hears every press that
// starts on its object or below it (items included), with mouse or finger; a touch whose pointer
// moved at least `minSwipeDistance` canvas units away from where it went down ended as a swipe,
// any other as a click. An infinite distance turns swiping off: every touch is then a click.
class TouchReader : public Cloneable<TouchReader> {
  public:
    static constexpr float NO_SWIPE = std::numeric_limits<float>::infinity();

    float minSwipeDistance = 40.f;
    // With an axis (a unit vector), only travel along it turns a touch into a swipe at
    // minSwipeDistance; travel across it needs CROSS_SWIPE_FACTOR times as much, so the jitter of a
    // finger keeps a tap. Zero: travel in any direction counts.
    static constexpr float CROSS_SWIPE_FACTOR = 3.f;
    Vec2 swipeAxis{0.f, 0.f};

    // A touch ended without a swipe / as a swipe.
    Signal<> onClick;
    Signal<> onSwipe;
    // The gesture itself, for the scroll view: press position; pointer position; release position
    // and whether the touch was a swipe. Raised before onClick and onSwipe.
    Signal<Vec2> onBegin;
    Signal<Vec2> onMove;
    Signal<Vec2, bool> onEnd;

    bool Pressed() const { return pressed_; }
    // The farthest the pointer has gone from the press position during the current touch (along
    // the swipe axis, when there is one).
    float Travel() const { return travel_; }

    bool HandlesGestures() const override { return true; }
    void OnGestureBegin(const PointerEvent& e) override;
    void OnGestureMove(const PointerEvent& e) override;
    bool OnGestureEnd(const PointerEvent& e) override;  // true for a swipe
    void OnDisable() override;
    // Scene fields: "minSwipeDistance" (canvas units, or null for no swiping).
    void Load(const nlohmann::ordered_json& fields, SceneReader& reader) override;
    std::unique_ptr<Component> Clone() const override;

  private:
    void Track(Vec2 p);
    bool pressed_ = false;
    float crossTravel_ = 0.f;
    int pointerId_ = 0;
    Vec2 pressPosition_;
    float travel_ = 0.f;
};

// A horizontal pager. The pages are the active children of `content`, laid side by side one view
// width apart; the content follows the finger or the mouse while a touch drags it and, on release,
// eases to the nearest page (a swipe past the reader's minimum distance turns at least one page in
// its direction). Page numbers are 1-based. Easing runs on real time, so it works while the game is
// paused. The touch reader is looked up on this object or below it on first use.
class PagedScrollView : public Component {
  public:
    // The shown page changed: current and previous page numbers.
    Signal<int, int> onPageChanged;

    GameObject* content = nullptr;
    float snapDuration = 0.25f;  // seconds of real time

    int CurrentPage() const { return currentPage_; }
    int PageCount() const;
    float PageWidth() const;
    // The scroll offset in canvas units (0 = first page) and whether it is still moving.
    float Offset() const { return offset_; }
    bool Settling() const { return settling_; }
    // Goes to page `number` (clamped to the pages there are). With `initialPlacement` the content
    // jumps there at once and no change is reported (laying out the start state); otherwise it
    // eases there and onPageChanged is raised when the number changes.
    void SetPage(int number, bool initialPlacement);
    // Minimum swipe distance of the touch reader; infinity turns swiping off.
    void SetMinSwipeDistance(float distance);
    float MinSwipeDistance() const;
    TouchReader* Reader();
    // Re-reads the pages (after pages were added or switched on or off).
    void LayoutPages();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    // Scene fields: "content" (path), "snapDuration" (seconds).
    void Load(const nlohmann::ordered_json& fields, SceneReader& reader) override;

  private:
    void OnBegin(Vec2 p);
    void OnMove(Vec2 p);
    void OnEnd(Vec2 p, bool swipe);
    void ChangePage(int number);
    void Apply();
    float MaxOffset() const;

    TouchReader* reader_ = nullptr;
    bool readerLooked_ = false;
    std::vector<GameObject*> pages_;
    int currentPage_ = 1;
    float offset_ = 0.f;
    bool dragging_ = false;
    float dragStartOffset_ = 0.f;
    float dragStartX_ = 0.f;
    bool settling_ = false;
    float settleFrom_ = 0.f;
    float settleTo_ = 0.f;
    float settleTime_ = 0.f;
};

}  // namespace Engine
