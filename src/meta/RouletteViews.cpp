/*
 * Runs the prize wheel from opening to payout. The opener sends RouletteOpen; the window's
 * mediator builds the wheel if needed and offers either a spin or a video. A spin is a routine
 * that eases the wheel to a drawn angle and hands the won item back for payment. The mediator's
 * state lies partly in spinning_ and partly in the wheel's signals: a non-empty OnSpin means a
 * spin is on offer, and handlers are connected and disconnected together with their buttons, so
 * the order of those steps decides which button appears.
 */
#include "meta/RouletteViews.h"

#include <cmath>
#include <string>

#include "data/FileTime.h"
#include "data/ViewExtensions.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

using Data::GameEvent;

// ---- Sector ----

void Sector::Init(const Data::RouletteItem& item) {
    // The item is kept by value because the finished spin passes it on as the prize.
    item_ = item;
    if (price_) price_->text = std::to_string(item.Price());
    if (background_) background_->sprite = item.Background();
    if (currency_) currency_->sprite = item.Currency();
    if (coinsBackground_) coinsBackground_->sprite = item.CoinsBackground();
}

void Sector::Won() {
    if (particles_) Data::ViewExtensions::PlayParticles(*particles_);
}

void Sector::OnCollisionEnter2D(Engine::GameObject&) {
    OnTouch();
}

std::unique_ptr<Engine::Component> Sector::Clone() const {
    // The member-wise copy still points to the original's text, images and particles until
    // RemapReferences replaces those pointers.
    auto copy = std::make_unique<Sector>(*this);
    copy->OnTouch = {};  // handlers belong to the original's listeners
    return copy;
}

// Moves each pointer from the original's objects to their counterparts in the clone. Without it,
// Init on a new sector would write its price and sprites into the template. A new scene pointer in
// this class needs a line here as well.
void Sector::RemapReferences(const Engine::CloneMap& map) {
    price_ = map.Remap(price_);
    background_ = map.Remap(background_);
    currency_ = map.Remap(currency_);
    coinsBackground_ = map.Remap(coinsBackground_);
    particles_ = map.Remap(particles_);
}

void Sector::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    price_ = &reader.Ref<Engine::Text>(f, "_price");
    background_ = &reader.Ref<Engine::Image>(f, "_background");
    currency_ = &reader.Ref<Engine::Image>(f, "_currency");
    coinsBackground_ = &reader.Ref<Engine::Image>(f, "_coinsBackground");
    particles_ = &reader.RequiredObject(f, "_particles");
}

// ---- Reward ----

void Reward::Show(std::uint32_t coins) {
    Object().SetActive(true);
    if (coins_) coins_->text = std::to_string(coins);
}

// Called through the animation event below, so the badge stays up exactly as long as its animation
// runs before that event.
void Reward::OnShown() {
    Object().SetActive(false);
}

void Reward::OnAnimationEvent(const std::string& method) {
    if (method == "OnShown") OnShown();
}

void Reward::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    coins_ = &reader.Ref<Engine::Text>(f, "_coins");
}

// ---- SpinCurve ----

float SpinCurve::Evaluate(float t) const {
    const Key& a = keys[0];
    const Key& b = keys[1];
    if (t <= a.time) return a.value;
    if (t >= b.time || b.time <= a.time) return b.value;
    const float u = (t - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * (3.f * u * u - 2.f * u * u * u);
}

// ---- Roulette ----

void Roulette::Awake() {
    if (spinButton_) spinButton_->onClick.Connect(this, &Roulette::OnSpinClick);
    if (rvButton_) rvButton_->onClick.Connect(this, &Roulette::OnRvClick);
}

void Roulette::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    sectorTemplate_ = &reader.Ref<Sector>(f, "_sectorTemplate");
    sectorContainer_ = &reader.RequiredObject(f, "_sectorContainer");
    container_ = &reader.RequiredObject(f, "_container");
    spinButtonContainer_ = &reader.RequiredObject(f, "_spinButtonContainer");
    // The same field is read twice: once for the holder that is shown or hidden, once for the
    // Button on it that takes the clicks.
    spinButton_ = &reader.Ref<Engine::Button>(f, "_spinButtonContainer");
    spinButtonText_ = &reader.Ref<Engine::Text>(f, "_spinButtonText");
    spinButtonBackground_ = &reader.Ref<Engine::Image>(f, "_spinButtonBackground");
    spinButtonAnimator_ = &reader.Ref<Engine::Animator>(f, "_spinButtonAnimator");
    // The field names mix "_rV" and "_rv"; they are lookup keys, so each spelling must match the
    // scene data.
    rvButtonContainer_ = &reader.RequiredObject(f, "_rVButtonContainer");
    rvButton_ = &reader.Ref<Engine::Button>(f, "_rVButtonContainer");
    rvButtonText_ = &reader.Ref<Engine::Text>(f, "_rVButtonText");
    rvButtonBackground_ = &reader.Ref<Engine::Image>(f, "_rvButtonBackground");
    clapperBackground_ = &reader.Ref<Engine::Image>(f, "_clapperBackground");
    rvButtonAnimator_ = &reader.Ref<Engine::Animator>(f, "_rvButtonAnimator");
}

// Places the sectors evenly: 8 items give a step of 45 degrees, so sector 5 stands at 225. A
// second call would forget the earlier sectors without destroying their objects, which is why
// OnRouletteOpen checks Built() first.
void Roulette::Init(const std::vector<Data::RouletteItem>& sectorItems) {
    const size_t n = sectorItems.size();
    degree_ = n ? 360.f / static_cast<float>(n) : 0.f;
    sectors_.assign(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
        Engine::GameObject& o = GetScene().Instantiate(sectorTemplate_->Object(), *sectorContainer_);
        o.name = "Sector" + std::to_string(i);
        o.rect.rotation = static_cast<float>(i) * degree_;
        // The template is kept inactive in the scene, so its copy has to be switched on.
        o.SetActive(true);
        Sector* sector = o.GetComponent<Sector>();
        sector->Init(sectorItems[i]);
        // The sector takes the handlers the wheel's OnTouch holds now.
        sector->OnTouch = OnTouch;
        sectors_[i] = sector;
    }
}

// Only cuts the sectors' handlers; the sector objects and the list stay, so Built() remains true.
void Roulette::Dispose() {
    for (Sector* s : sectors_)
        if (s) s->OnTouch.Clear();
}

// available shows or hides the holder, while active decides whether a shown button animates and
// takes clicks. Calls that hide the button leave out the sprite and colour, so the next call that
// shows it must pass both.
void Roulette::UpdateSpinButton(bool available, bool active, const Engine::SpritePtr& background,
                                Engine::Color textColor) {
    spinButtonContainer_->SetActive(available);
    spinButtonText_->color = textColor;
    spinButtonBackground_->sprite = background;
    spinButtonAnimator_->SetEnabled(active);
    if (spinButton_) spinButton_->interactable = active;
}

void Roulette::UpdateRVButton(bool available, bool active, const Engine::SpritePtr& background,
                              const Engine::SpritePtr& clapper, Engine::Color textColor) {
    rvButtonContainer_->SetActive(available);
    rvButtonText_->color = textColor;
    rvButtonBackground_->sprite = background;
    clapperBackground_->sprite = clapper;
    rvButtonAnimator_->SetEnabled(active);
    if (rvButton_) rvButton_->interactable = active;
}

// Brings the angle into 0 to below 360: 1935 becomes 135 and -30 becomes 330. A tiny negative
// angle can round up to exactly 360 when 360 is added, hence the last check.
float Roulette::Angle() const {
    float a = std::fmod(container_->rect.rotation, 360.f);
    if (a < 0.f) a += 360.f;
    if (a >= 360.f) a = 0.f;
    return a;
}

// With 8 sectors, a draw of 2 and 5 turns, the target is 45 * 3 + 5 * 360 = 1935, which rests at
// 135. WonSectorIndex gives 8 - 3 = 5, and that sector's own 225 degrees plus 135 make a full
// circle. The two formulas must change together, or the wheel would pay for a sector other than
// the one it stops on.
float Roulette::TargetAngle(int a, std::uint8_t rotate) const {
    return degree_ * static_cast<float>(a + 1) + static_cast<float>(rotate) * VIBRATE_DEGREE;
}

Engine::Routine Roulette::RotateRoutine(float duration, float showRewardDelay, std::uint8_t rotate,
                                        OnComplete onComplete) {
    const int n = static_cast<int>(sectors_.size());
    // An empty wheel has nothing to draw from; the routine ends here without calling onComplete.
    if (n == 0) co_return;
    const int a = Engine::Random::Range(0, n);
    float t = 0.f;
    // The start is reduced to below 360 while the target counts from zero, so with at least one
    // full turn the target is always ahead and the wheel never runs backwards, whatever angle the
    // previous spin left.
    animationCurve_.keys[0] = {0.f, Angle()};
    animationCurve_.keys[1] = {duration, TargetAngle(a, rotate)};
    // Every spin reports its own turns, one-turn wheels included.
    lastReachedSector_ = 0;
    auto& time = GetRuntime().Time();
    while (t < duration) {
        co_await Engine::NextFrame{};
        t += time.SmoothDeltaTime();
        // The last pass has t at or beyond duration, so the curve returns the target itself and no
        // frame-time error remains.
        const float angle = animationCurve_.Evaluate(t);
        container_->rect.rotation = angle;
        const int k = static_cast<int>(std::floor(angle / VIBRATE_DEGREE));
        // Reports each turn at most once; a frame that crosses several turns reports once. The
        // upper bound matters for the highest draw: with 8 sectors and 5 turns, a draw of 7 ends
        // at 2160, where k is 6, and that extra turn is not reported.
        if (k != lastReachedSector_ && k >= 1 && k <= rotate) {
            lastReachedSector_ = k;
            OnTouch();
        }
    }
    // The winner follows from the draw, not from the wheel's measured angle.
    Sector* won = sectors_[static_cast<size_t>(WonSectorIndex(a))];
    won->Won();
    co_await Engine::WaitRealSeconds{showRewardDelay};
    if (onComplete) onComplete(won->RouletteItem());
}

// ---- RouletteWindowView ----

void RouletteWindowView::Awake() {
    MetaWindowView::Awake();
    if (auto* b = closeButton_->GetComponent<Engine::Button>())
        buttons_.Connect(b->onClick, this, &RouletteWindowView::OnCloseClick);
}

void RouletteWindowView::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    // The class keyword is needed because the accessor named Roulette hides the type's name inside
    // this class; the same goes for Reward.
    roulette_ = &reader.Ref<class Roulette>(f, "_roulette");
    reward_ = &reader.Ref<class Reward>(f, "_reward");
    closeButton_ = &reader.RequiredObject(f, "_closeButton");
}

void RouletteWindowView::UpdateCloseButtonState(bool active) {
    closeButton_->SetActive(active);
}

// ---- RouletteWindowMediator ----

void RouletteWindowMediator::Inject(Core::Injector& in) {
    config_ = in.Get<Data::RouletteConfig>();
    userData_ = in.Get<Data::UserData>();
    // The video controller is optional: without a binding the pointer stays null and the video
    // button is shown inactive.
    if (in.HasBinding<RV::IRVController>()) rvController_ = in.Get<RV::IRVController>();
}

void RouletteWindowMediator::OnRegister() {
    Connect(view->OnClose, this, &RouletteWindowMediator::OnClose);
    view->UpdateCloseButtonState(true);
    Connect(view->OnHidden, this, &RouletteWindowMediator::OnHidden);
    Listen<GameEvent::RouletteOpen>(this, &RouletteWindowMediator::OnRouletteOpen);
}

void RouletteWindowMediator::OnRemove() {
    // The routine's completion callback captures this mediator, so it must not outlive it.
    if (spin_) view->StopRoutine(spin_);
    view->Roulette().Dispose();
}

bool RouletteWindowMediator::Available() const {
    return Data::WholeDaysBetween(userData_->RouletteRotateDateTime(), Data::UtcNow()) > 0;
}

void RouletteWindowMediator::OnRouletteOpen() {
    if (view->IsVisible()) return;
    // A last spin a day or more ahead (a clock once set far forward) would hold the free spin off
    // until that date: its clock restarts now, with no free spin today.
    if (Data::WholeDaysBetween(userData_->RouletteRotateDateTime(), Data::UtcNow()) <= -1) {
        userData_->SetRouletteRotateDateTime(Data::UtcNow());
        userData_->Save();
    }
    // During a spin the buttons are left as OnSpin set them; OnWon restores them.
    if (!spinning_) {
        // A spin already unlocked by a video stays offered.
        if (Available() || !view->Roulette().OnSpin.Empty()) {
            ShowSpinButton();
        } else {
            view->Roulette().UpdateSpinButton(false, false);
            FollowAvailability();
        }
    }
    // The wheel is built once per scene; later openings show the same sectors.
    if (!view->Roulette().Built()) {
        view->Roulette().Init(config_->RouletteItems());
        // Connected after Init on purpose: the sectors copy the wheel's handlers while they are
        // built, so connecting earlier would let sector contacts send SectorReached in addition to
        // the turns counted by RotateRoutine.
        Connect(view->Roulette().OnTouch, this, &RouletteWindowMediator::OnTouch);
    }
    view->Show();
}

void RouletteWindowMediator::ShowSpinButton() {
    auto& wheel = view->Roulette();
    // This connection also marks the spin as on offer: OnRouletteOpen and UpdateRvButtonState test
    // OnSpin for being empty.
    Connect(wheel.OnSpin, this, &RouletteWindowMediator::OnSpin);
    wheel.UpdateSpinButton(true, true, config_->SpinButtonState()[true], config_->ButtonTextColor()[true]);
    wheel.OnRv.Disconnect(this, &RouletteWindowMediator::OnRv);
    wheel.UpdateRVButton(false, false);
}

void RouletteWindowMediator::FollowAvailability() {
    // Refreshed at once, since the change signal says nothing about the present state.
    UpdateRvButtonState();
    if (!rvController_) return;
    Connect(rvController_->OnAvailableChange, this, &RouletteWindowMediator::OnAvailableChange);
}

void RouletteWindowMediator::OnAvailableChange() {
    UpdateRvButtonState();
}

void RouletteWindowMediator::UpdateRvButtonState() {
    // A turning wheel keeps its video button hidden, and an offered spin comes first.
    if (spinning_ || !view->Roulette().OnSpin.Empty()) return;
    // The flag also serves as the index into the sprite and colour settings. When no video is
    // ready the button stays visible, but inactive and without a handler.
    const bool available = rvController_ && rvController_->IsAvailable();
    auto& wheel = view->Roulette();
    wheel.UpdateRVButton(true, available, config_->WatchStateSpriteConfig()[available],
                         config_->ClapperSpriteConfig()[available], config_->ButtonTextColor()[available]);
    if (available)
        Connect(wheel.OnRv, this, &RouletteWindowMediator::OnRv);
    else
        wheel.OnRv.Disconnect(this, &RouletteWindowMediator::OnRv);
}

void RouletteWindowMediator::OnSpin() {
    dispatcher->Dispatch<GameEvent::Click>();
    // Closing is switched off for the whole spin, both the handler and the button; OnWon brings
    // both back.
    view->OnClose.Disconnect(this, &RouletteWindowMediator::OnClose);
    view->UpdateCloseButtonState(false);
    if (firstRotation_) {
        firstRotation_ = false;
        // The time is saved before the wheel turns, so leaving during the spin does not bring the
        // free spin back.
        userData_->SetRouletteRotateDateTime(Data::UtcNow());
        userData_->Save();
    }
    auto& wheel = view->Roulette();
    // Empties OnSpin, which withdraws the offer; otherwise the video button would stay hidden
    // after the win.
    wheel.OnSpin.Disconnect(this, &RouletteWindowMediator::OnSpin);
    wheel.UpdateSpinButton(true, false, config_->SpinButtonState()[false], config_->ButtonTextColor()[false]);
    wheel.OnRv.Disconnect(this, &RouletteWindowMediator::OnRv);
    wheel.UpdateRVButton(false, false);
    spinning_ = true;
    spin_ = view->StartRoutine(wheel.RotateRoutine(config_->RotationDuration(), config_->ShowRewardDelay(),
                                                   config_->Rotate(),
                                                   [this](const Data::RouletteItem& item) { OnWon(item); }));
}

void RouletteWindowMediator::OnWon(const Data::RouletteItem& item) {
    // Cleared first, because FollowAvailability below reaches UpdateRvButtonState, which does
    // nothing while a spin is marked as running.
    spinning_ = false;
    view->Reward().Show(item.Price());
    userData_->AddCoins(item.Price());
    userData_->Save();
    dispatcher->Dispatch<GameEvent::RouletteWon>();
    // Sent after AddCoins, since the coin counter reads the balance when this event arrives.
    dispatcher->Dispatch<GameEvent::UpdateCoins>();
    view->Roulette().UpdateSpinButton(false, false);
    FollowAvailability();
    Connect(view->OnClose, this, &RouletteWindowMediator::OnClose);
    view->UpdateCloseButtonState(true);
}

void RouletteWindowMediator::OnRv() {
    // A further tap sends no second request until the button's state is refreshed.
    view->Roulette().OnRv.Disconnect(this, &RouletteWindowMediator::OnRv);
    // Listening starts before the request goes out, so an answer given during the dispatch is not
    // missed.
    Listen<GameEvent::RVShown>(this, &RouletteWindowMediator::OnRvShown);
    dispatcher->Dispatch<GameEvent::RVRequest>();
}

void RouletteWindowMediator::OnRvShown(bool earned) {
    // One request takes one answer; videos shown for other reasons must not unlock a spin.
    dispatcher->RemoveListener<GameEvent::RVShown>(this, &RouletteWindowMediator::OnRvShown);
    if (spinning_) return;
    // Only a watched video unlocks a spin; a skipped, closed or missing one offers the video again
    // (a skip that paid a spin would be free coins on every tap).
    if (earned)
        ShowSpinButton();
    else
        UpdateRvButtonState();
}

void RouletteWindowMediator::OnTouch() {
    dispatcher->Dispatch<GameEvent::SectorReached>();
}

void RouletteWindowMediator::OnClose() {
    if (!view->IsVisible()) return;
    // A video asked for from the wheel answers the wheel only while it is open.
    dispatcher->RemoveListener<GameEvent::RVShown>(this, &RouletteWindowMediator::OnRvShown);
    // The interstitial is requested as soon as hiding begins, while RouletteHidden follows from
    // OnHidden when the hide animation reports its end.
    view->Hide();
    dispatcher->Dispatch<GameEvent::InterstitialRequest>();
}

void RouletteWindowMediator::OnHidden() {
    dispatcher->Dispatch<GameEvent::RouletteHidden>();
}

// ---- RouletteButtonView ----

void RouletteButtonView::Awake() {
    buttons_.Connect(button_->onClick, this, &RouletteButtonView::OnShowClick);
}

void RouletteButtonView::Load(const nlohmann::ordered_json& f, Engine::SceneReader& reader) {
    button_ = &reader.Ref<Engine::Button>(f, "_button");
}

void RouletteButtonMediator::OnRegister() {
    Connect(view->OnShow, this, &RouletteButtonMediator::OnShow);
}

// RouletteWindowMediator listens for RouletteOpen and ignores it while its window is visible, so
// repeated taps do not reopen it.
void RouletteButtonMediator::OnShow() {
    dispatcher->Dispatch<GameEvent::Click>();
    dispatcher->Dispatch<GameEvent::RouletteOpen>();
}

}  // namespace DefaultNamespace
