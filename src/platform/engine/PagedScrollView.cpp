/*
 * Turns pointer gestures into page turns. TouchReader follows one pointer, measures how far it
 * strays from its press and raises signals; PagedScrollView connects to them, shifts the content
 * while a drag lasts, and on release picks a page that Update then eases to. A larger offset_
 * means a later page, so the content is placed at its negative. dragging_ and settling_ are never
 * both set: a press stops the easing, and SetPage ends the drag. LayoutPages has to run before
 * paging works, since it fills the page list that the limits come from.
 */
#include "platform/engine/PagedScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"

namespace Engine {

// ---- TouchReader ----

void TouchReader::Track(Vec2 p) {
    const Vec2 d = p - pressPosition_;
    if (swipeAxis.x == 0.f && swipeAxis.y == 0.f) {
        travel_ = std::max(travel_, d.Length());
        return;
    }
    const float along = d.x * swipeAxis.x + d.y * swipeAxis.y;
    // With the axis (1, 0), a move of (30, -50) gives 30 along and 50 across.
    const float across = d.x * swipeAxis.y - d.y * swipeAxis.x;
    // The maximum is kept, so a finger that goes out and comes back has still travelled.
    travel_ = std::max(travel_, std::fabs(along));
    crossTravel_ = std::max(crossTravel_, std::fabs(across));
}

void TouchReader::OnGestureBegin(const PointerEvent& e) {
    if (pressed_) return;  // a second finger does not start another touch
    pressed_ = true;
    pointerId_ = e.pointerId;
    pressPosition_ = e.position;
    travel_ = 0.f;
    crossTravel_ = 0.f;
    onBegin(e.position);
}

void TouchReader::OnGestureMove(const PointerEvent& e) {
    if (!pressed_ || e.pointerId != pointerId_) return;
    Track(e.position);
    onMove(e.position);
}

bool TouchReader::OnGestureEnd(const PointerEvent& e) {
    if (!pressed_ || e.pointerId != pointerId_) return false;
    Track(e.position);
    // Cleared before the signals, so their handlers already see Pressed() as false.
    pressed_ = false;
    // With a distance of 40, this takes 40 along the axis or 120 across it. An infinite distance
    // is out of reach of finite travel, which leaves a click.
    const bool swipe = travel_ >= minSwipeDistance || crossTravel_ >= minSwipeDistance * CROSS_SWIPE_FACTOR;
    onEnd(e.position, swipe);
    if (swipe)
        onSwipe();
    else
        onClick();
    return swipe;
}

void TouchReader::OnDisable() {
    pressed_ = false;
}

void TouchReader::Load(const nlohmann::ordered_json& f, SceneReader& reader) {
    if (!f.contains("minSwipeDistance")) return;
    if (f.at("minSwipeDistance").is_null()) {
        minSwipeDistance = NO_SWIPE;
        return;
    }
    minSwipeDistance = reader.Get<float>(f, "minSwipeDistance", minSwipeDistance);
    // Written as a negated test so that NaN is refused too.
    if (!(minSwipeDistance >= 0.f)) reader.Fail("minSwipeDistance", "must not be negative");
}

// Only the settings are copied; the copy starts with no touch and no signal connections.
std::unique_ptr<Component> TouchReader::Clone() const {
    auto copy = std::make_unique<TouchReader>();
    copy->minSwipeDistance = minSwipeDistance;
    copy->swipeAxis = swipeAxis;
    return copy;
}

// ---- PagedScrollView ----

TouchReader* PagedScrollView::Reader() {
    if (!readerLooked_) {
        // Set even when no reader is found, so the search runs once and the signals are connected
        // once.
        readerLooked_ = true;
        reader_ = Object().GetComponentInChildren<TouchReader>();
        if (reader_) {
            // The pages turn sideways: only sideways travel makes a swipe of a touch.
            reader_->swipeAxis = {1.f, 0.f};
            reader_->onBegin.Connect(this, &PagedScrollView::OnBegin);
            reader_->onMove.Connect(this, &PagedScrollView::OnMove);
            reader_->onEnd.Connect(this, &PagedScrollView::OnEnd);
        }
    }
    return reader_;
}

int PagedScrollView::PageCount() const {
    return static_cast<int>(pages_.size());
}

float PagedScrollView::PageWidth() const {
    return Object().Size().x;
}

float PagedScrollView::MaxOffset() const {
    return static_cast<float>(std::max(0, PageCount() - 1)) * PageWidth();
}

void PagedScrollView::LayoutPages() {
    pages_.clear();
    if (!content) return;
    content->rect.anchorMin = {0.f, 0.f};
    content->rect.anchorMax = {1.f, 1.f};
    content->rect.pivot = {0.5f, 0.5f};
    content->rect.sizeDelta = {0.f, 0.f};
    content->rect.anchoredPosition.y = 0.f;
    const float width = PageWidth();
    for (const auto& child : content->Children()) {
        // Skipped children take no slot: the position comes from the number of pages kept so far,
        // which leaves no gap.
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        auto& r = child->rect;
        r.anchorMin = {0.f, 0.f};
        r.anchorMax = {1.f, 1.f};
        r.pivot = {0.5f, 0.5f};
        r.sizeDelta = {0.f, 0.f};
        r.anchoredPosition = {static_cast<float>(pages_.size()) * width, 0.f};
        pages_.push_back(child.get());
    }
    // Stays on the same page if it still exists: page 5 of what are now 3 becomes 3, and an empty
    // list gives 1. No page change is reported.
    currentPage_ = std::clamp(currentPage_, 1, std::max(1, PageCount()));
    offset_ = static_cast<float>(currentPage_ - 1) * width;
    settling_ = false;
    dragging_ = false;
    Apply();
}

void PagedScrollView::Apply() {
    if (content) content->rect.anchoredPosition.x = -offset_;
}

void PagedScrollView::ChangePage(int number) {
    if (number == currentPage_) return;
    const int previous = currentPage_;
    currentPage_ = number;
    onPageChanged(number, previous);
}

void PagedScrollView::SetPage(int number, bool initialPlacement) {
    number = std::clamp(number, 1, std::max(1, PageCount()));
    dragging_ = false;
    const float target = static_cast<float>(number - 1) * PageWidth();
    if (initialPlacement) {
        settling_ = false;
        offset_ = target;
        currentPage_ = number;
        Apply();
        return;
    }
    // Starts from the present offset, so a call in the middle of a drag or an easing does not make
    // the content jump.
    settleFrom_ = offset_;
    settleTo_ = target;
    settleTime_ = 0.f;
    settling_ = settleFrom_ != settleTo_;
    // Comes last, so a handler that calls SetPage itself is not overwritten by this call.
    ChangePage(number);
}

void PagedScrollView::SetMinSwipeDistance(float distance) {
    if (TouchReader* r = Reader()) r->minSwipeDistance = distance;
    // A drag under way when swiping is switched off goes back to its page.
    if (dragging_ && !std::isfinite(distance)) SetPage(currentPage_, false);
}

float PagedScrollView::MinSwipeDistance() const {
    return reader_ ? reader_->minSwipeDistance : TouchReader::NO_SWIPE;
}

void PagedScrollView::OnBegin(Vec2 p) {
    if (!std::isfinite(MinSwipeDistance()) || PageCount() < 1) return;
    dragging_ = true;
    settling_ = false;
    // A press during easing takes hold of the content where it is, not at its page.
    dragStartOffset_ = offset_;
    dragStartX_ = p.x;
}

void PagedScrollView::OnMove(Vec2 p) {
    if (!dragging_) return;
    constexpr float OVERSCROLL = 0.35f;  // how far the content follows the finger past either end
    float raw = dragStartOffset_ - (p.x - dragStartX_);
    const float max = MaxOffset();
    // With a last offset of 600, a raw -100 becomes -35 and a raw 700 becomes 635.
    if (raw < 0.f) raw *= OVERSCROLL;
    if (raw > max) raw = max + (raw - max) * OVERSCROLL;
    offset_ = raw;
    Apply();
}

void PagedScrollView::OnEnd(Vec2 p, bool swipe) {
    if (!dragging_) return;
    OnMove(p);
    dragging_ = false;
    const float width = PageWidth();
    const float dx = p.x - dragStartX_;
    int target = currentPage_;
    // The swipe flag also covers travel across the axis and travel that came back, so the sideways
    // distance at release is tested again.
    if (swipe && std::fabs(dx) >= MinSwipeDistance() && width > 0.f) {
        const int nearest = std::clamp(static_cast<int>(std::lround(offset_ / width)) + 1, 1, PageCount());
        // On page 2 with width 400, dx = -60 gives offset 460, whose nearest page is still 2, so
        // the swipe steps to 3. A step past either end is clamped by SetPage.
        target = nearest != currentPage_ ? nearest : currentPage_ + (dx < 0.f ? 1 : -1);
    }
    SetPage(target, false);
}

void PagedScrollView::Awake() {
    Reader();
    LayoutPages();
}

void PagedScrollView::OnDestroy() {
    // The reader is a separate component and must not keep calling a view that is gone.
    if (reader_) {
        reader_->onBegin.Disconnect(this, &PagedScrollView::OnBegin);
        reader_->onMove.Disconnect(this, &PagedScrollView::OnMove);
        reader_->onEnd.Disconnect(this, &PagedScrollView::OnEnd);
    }
}

void PagedScrollView::Update() {
    if (!settling_) return;
    settleTime_ += GetRuntime().Time().UnscaledDeltaTime();
    // A duration of zero finishes in this update and avoids the division.
    const float t = snapDuration > 0.f ? std::min(1.f, settleTime_ / snapDuration) : 1.f;
    // Fast at first, then slowing: half the time covers 0.875 of the way.
    const float eased = 1.f - (1.f - t) * (1.f - t) * (1.f - t);  // ease-out cubic
    offset_ = settleFrom_ + (settleTo_ - settleFrom_) * eased;
    Apply();
    if (t >= 1.f) settling_ = false;
}

void PagedScrollView::Load(const nlohmann::ordered_json& f, SceneReader& reader) {
    content = &reader.RequiredObject(f, "content");
    snapDuration = reader.Get<float>(f, "snapDuration", snapDuration);
    if (!(snapDuration >= 0.f)) reader.Fail("snapDuration", "must not be negative");
}

}  // namespace Engine
