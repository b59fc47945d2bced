/*
 * Carries a decided level from its result to the next window. A LevelComplete event stores the
 * result, sets both pictures and shows the window; the show animation calls back by method name,
 * the view turns that into OnCenter, and the mediator answers by starting a frame-by-frame
 * routine. Next hides the window, and the end of that animation raises OnHidden, where the stored
 * result picks LevelWin or LevelFailed. The arrival and hiding signals are connected just for the
 * phase that waits on them.
 */
#include "results/CompleteWindowView.h"

#include <cmath>

#include "data/ViewExtensions.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"
#include "results/ResultText.h"

namespace DefaultNamespace::Window::Complete {

using Data::GameEvent;

namespace {

// The engine's approximate float equality: equal up to a millionth of the larger magnitude.
bool Approximately(float a, float b) {
    // Keeps the strict comparison true for equal values at zero: for 0 and 0 the relative margin
    // is 0, and 0 < 0 would call them different.
    constexpr float tiny = 8.f * 1.401298e-45f;  // eight times the smallest float
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), tiny);
}

}  // namespace

// ---- CompleteWindowView ----

void CompleteWindowView::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    // Kept as plain pointers that are later used without a null check, so Load has to run before
    // Awake and before any update.
    counter_ = &reader.Ref<Engine::Text>(fields, "_counter");
    fireWorks_ = &reader.RequiredObject(fields, "_fireWorks");
    progressGlass_ = &reader.Ref<Engine::Image>(fields, "_progressGlass");
    goalGlass_ = &reader.Ref<Engine::Image>(fields, "_goalGlass");
    next_ = &reader.Ref<Engine::Button>(fields, "_next");
}

void CompleteWindowView::Awake() {
    buttons_.Connect(next_->onClick, this, &CompleteWindowView::OnNextClick);
}

void CompleteWindowView::UpdateWinText(std::uint8_t result) {
    counter_->text = FormatCount(COUNTER_MATCH_PATTERN, result);
}

void CompleteWindowView::UpdateProgressGlass(const Engine::TexturePtr& progressTexture) {
    progressGlass_->texture = progressTexture;
}

void CompleteWindowView::UpdateGoalTexture(const Engine::TexturePtr& goalTexture) {
    goalGlass_->texture = goalTexture;
}

void CompleteWindowView::OnCentered() {
    // Reads the flag left by SetResult, so the mediator sets it before it calls Show.
    if (win_) Data::ViewExtensions::PlayParticles(*fireWorks_);
    OnCenter();
}

void CompleteWindowView::OnAnimationEvent(const std::string& method) {
    if (method == "OnCentered")
        OnCentered();
    else if (method == "OnHiddenClick")
        OnHiddenClick();
}

// ---- CompleteWindowMediator ----

void CompleteWindowMediator::Inject(Core::Injector& in) {
    goalTextureStorage_ = in.Get<Data::GoalTextureStorage>();
    runtime_ = in.Get<Engine::Runtime>().get();
}

void CompleteWindowMediator::OnRegister() {
    Listen<GameEvent::LevelComplete>(this, &CompleteWindowMediator::OnComplete);
    Connect(view->OnNext, this, &CompleteWindowMediator::OnNextClick);
}

void CompleteWindowMediator::OnRemove() {
    // The routine works on this mediator and its view, so it must not resume after removal.
    if (fill_) runtime_->Routines().Stop(fill_);
    fill_ = {};
}

bool CompleteWindowMediator::Filling() const {
    return fill_ && runtime_->Routines().IsRunning(fill_);
}

void CompleteWindowMediator::OnComplete(const Data::LevelComplete& result) {
    // Stored because the fill and the hand-over read the result in later frames, after this event
    // has been handled.
    result_ = result;
    view->SetResult(result_.Win());
    view->UpdateGoalTexture(goalTextureStorage_->GoalTexture);
    // Empty but for the bottom row of pixels until the window has arrived.
    view->UpdateProgressGlass(
        Data::ViewExtensions::UpdateHorizontalFill(goalTextureStorage_->ProgressTexture, 0.f));
    view->Show();
    Connect(view->OnCenter, this, &CompleteWindowMediator::OnCenter);
}

void CompleteWindowMediator::OnCenter() {
    // The fill starts once per window, however often the animation reports its arrival.
    view->OnCenter.Disconnect(this, &CompleteWindowMediator::OnCenter);
    fill_ = runtime_->Routines().Start(FillGlass(), this);
}

Engine::Routine CompleteWindowMediator::FillGlass() {
    // Single precision throughout: the steps and the FillGlass pattern depend on it.
    float i = 0.f;
    do {
        view->UpdateProgressGlass(
            Data::ViewExtensions::UpdateHorizontalFill(goalTextureStorage_->ProgressTexture, i));
        // At i = 0 the remainder is 0 and would pass the step test, so the first pass is ruled out
        // explicitly.
        if (!Approximately(i, 0.f) && std::fmod(i, FILL_EVENT_STEP) < FILL_STEP)
            dispatcher->Dispatch<GameEvent::FillGlass>();
        // The cast drops the fraction: with a match of 87, i near 0.5 gives about 43.5 and the
        // counter shows 43.
        view->UpdateWinText(static_cast<std::uint8_t>(i * static_cast<float>(result_.Percent())));
        // One step per frame, so the length of the fill follows the frame rate: at 60 frames per
        // second the twenty-odd steps take about a third of a second.
        co_await Engine::NextFrame{};
        i += FILL_STEP;
    } while (i <= FILL_END);
}

void CompleteWindowMediator::OnNextClick() {
    dispatcher->Dispatch<GameEvent::Click>();
    view->Hide();
    // A second tap while the window hides asks it to hide again but waits for the same end.
    if (!hiddenListened_) {
        hiddenListened_ = true;
        Connect(view->OnHidden, this, &CompleteWindowMediator::OnHidden);
    }
}

void CompleteWindowMediator::OnHidden() {
    view->OnHidden.Disconnect(this, &CompleteWindowMediator::OnHidden);
    hiddenListened_ = false;
    if (handedOver_) return;
    // Set before dispatching and not set back in this class, so a later end of a hide animation
    // returns above.
    handedOver_ = true;
    // The match percentage travels on as the win window's coins: 87 percent becomes 87 coins. A
    // failure carries no number.
    if (result_.Win())
        dispatcher->Dispatch<GameEvent::LevelWin>(result_.Percent());
    else
        dispatcher->Dispatch<GameEvent::LevelFailed>();
}

}  // namespace DefaultNamespace::Window::Complete
