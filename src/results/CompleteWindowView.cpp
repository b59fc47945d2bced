#include "results/CompleteWindowView.h"

#include <algorithm>
#include <cmath>

#include "data/LayerLegend.h"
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
    counter_ = &reader.Ref<Engine::Text>(fields, "_counter");
    fireWorks_ = &reader.RequiredObject(fields, "_fireWorks");
    progressGlass_ = &reader.Ref<Engine::Image>(fields, "_progressGlass");
    goalGlass_ = &reader.Ref<Engine::Image>(fields, "_goalGlass");
    next_ = &reader.Ref<Engine::Button>(fields, "_next");
    winFontSize_ = counter_->fontSize;
    failFontSize_ = reader.Get<float>(fields, "_failFontSize", winFontSize_);
}

void CompleteWindowView::Awake() {
    buttons_.Connect(next_->onClick, this, &CompleteWindowView::OnNextClick);
}

void CompleteWindowView::UpdateWinText(std::uint8_t result) {
    counter_->text = FormatCount(COUNTER_MATCH_PATTERN, result);
    counter_->fontSize = winFontSize_;
}

void CompleteWindowView::UpdateFailText(std::uint8_t reached, std::uint8_t needed) {
    counter_->text = FormatCount(FormatCount(COUNTER_FAIL_PATTERN, reached, "{0}"), needed, "{1}");
    counter_->fontSize = failFontSize_;
}

void CompleteWindowView::UpdateLegends(const std::vector<Data::GoalConfig>& goal,
                                       const std::vector<Data::GoalConfig>& poured, bool on,
                                       float pouredFill) {
    Data::LayerLegend::Show(goalGlass_->Object(), goal, on);
    Data::LayerLegend::Show(progressGlass_->Object(), poured, on, pouredFill);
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
    tracker_ = in.Get<ISmoothieGoalController>();
    colourAid_ = in.Get<Data::ColourAid>();
    matchSettings_ = in.Get<Data::MatchSettings>();
    userData_ = in.Get<Data::UserData>();
    runtime_ = in.Get<Engine::Runtime>().get();
}

void CompleteWindowMediator::OnRegister() {
    Listen<GameEvent::LevelComplete>(this, &CompleteWindowMediator::OnComplete);
    Listen<GameEvent::ProgressUpdate>(this, &CompleteWindowMediator::OnProgress);
    Connect(view->OnNext, this, &CompleteWindowMediator::OnNextClick);
    Connect(colourAid_->OnChange, this, &CompleteWindowMediator::OnColourAid);
}

std::uint8_t CompleteWindowMediator::Reached() const {
    // As the tracker turns its ratio into a percent: capped at 100, the fraction dropped.
    return static_cast<std::uint8_t>(std::clamp(std::min(100.f, ratio_ * 100.f), 0.f, 100.f));
}

std::uint8_t CompleteWindowMediator::Needed() const {
    const auto match = (*matchSettings_)[userData_->Level];
    return static_cast<std::uint8_t>(std::lround(std::clamp(match.value_or(0.f), 0.f, 1.f) * 100.f));
}

void CompleteWindowMediator::OnColourAid(bool on) {
    view->UpdateLegends(tracker_->GoalConfigs(), tracker_->ProgressConfigs(), on, fillAmount_);
}

void CompleteWindowMediator::ShowCount(float share) {
    if (result_.Win())
        view->UpdateWinText(static_cast<std::uint8_t>(share * static_cast<float>(result_.Percent())));
    else
        view->UpdateFailText(static_cast<std::uint8_t>(share * static_cast<float>(Reached())), Needed());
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
    result_ = result;
    view->SetResult(result_.Win());
    view->UpdateGoalTexture(goalTextureStorage_->GoalTexture);
    // Empty but for the bottom row of pixels until the window has arrived.
    view->UpdateProgressGlass(
        Data::ViewExtensions::UpdateHorizontalFill(goalTextureStorage_->ProgressTexture, 0.f));
    fillAmount_ = 0.f;
    OnColourAid(colourAid_->On());
    ShowCount(0.f);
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
        if (!Approximately(i, 0.f) && std::fmod(i, FILL_EVENT_STEP) < FILL_STEP)
            dispatcher->Dispatch<GameEvent::FillGlass>();
        fillAmount_ = i;
        if (colourAid_->On()) OnColourAid(true);
        ShowCount(i);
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
