#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/framework/Mediation.h"
#include "data/RouletteConfig.h"
#include "data/UserData.h"
#include "data/interfaces/IRVController.h"
#include "meta/MetaWindowView.h"
#include "platform/engine/Components.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signal.h"

// The prize wheel: its opener, the window, the wheel with its sectors and the reward badge.

namespace DefaultNamespace {

// One segment of the wheel.
class Sector : public Engine::Cloneable<Sector> {
  public:
    Engine::Signal<> OnTouch;

    void Init(const Data::RouletteItem& item);
    // Plays every particle effect of the sector.
    void Won();
    const Data::RouletteItem& RouletteItem() const { return item_; }
    Engine::Text* Price() const { return price_; }

    // A physics contact with the sector reports a touch.
    void OnCollisionEnter2D(Engine::GameObject& other) override;
    std::unique_ptr<Engine::Component> Clone() const override;
    void RemapReferences(const Engine::CloneMap& map) override;
    // Scene fields (paths): "_price" (Text), "_background", "_currency", "_coinsBackground"
    // (Images), "_particles" (container of ParticleEffects).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Text* price_ = nullptr;
    Engine::Image* background_ = nullptr;
    Engine::Image* currency_ = nullptr;
    Engine::Image* coinsBackground_ = nullptr;
    Engine::GameObject* particles_ = nullptr;
    Data::RouletteItem item_;
};

// The coin badge shown with the prize; the end of its animation hides it again.
class Reward : public Engine::Component {
  public:
    void Show(std::uint32_t coins);
    void OnShown();
    Engine::Text* Coins() const { return coins_; }

    void OnAnimationEvent(const std::string& method) override;
    // Scene field: "_coins" (Text path).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Text* coins_ = nullptr;
};

// The ease of a spin: two keys with flat tangents, so between them the angle follows
// start + (target - start) * (3u^2 - 2u^3); before the first key and after the last it holds.
struct SpinCurve {
    struct Key {
        float time = 0.f;
        float value = 0.f;
    };
    Key keys[2];
    float Evaluate(float t) const;
};

// The wheel: sectors built from a template, the rotating container and its two buttons.
class Roulette : public Engine::Component {
  public:
    static constexpr float VIBRATE_DEGREE = 360.f;

    Engine::Signal<> OnSpin;
    Engine::Signal<> OnRv;
    Engine::Signal<> OnTouch;

    using OnComplete = std::function<void(const Data::RouletteItem&)>;

    void Init(const std::vector<Data::RouletteItem>& sectorItems);
    void Dispose();
    void UpdateSpinButton(bool available, bool active, const Engine::SpritePtr& background = nullptr,
                          Engine::Color textColor = Engine::Color{0, 0, 0, 0});
    void UpdateRVButton(bool available, bool active, const Engine::SpritePtr& background = nullptr,
                        const Engine::SpritePtr& clapper = nullptr,
                        Engine::Color textColor = Engine::Color{0, 0, 0, 0});
    Engine::Routine RotateRoutine(float duration, float showRewardDelay, std::uint8_t rotate,
                                  OnComplete onComplete);

    void OnSpinClick() { OnSpin(); }
    void OnRvClick() { OnRv(); }

    // The absolute end angle of a spin that drew `a` (0 .. n-1), and the sector it stops on.
    float TargetAngle(int a, std::uint8_t rotate) const;
    int WonSectorIndex(int a) const { return static_cast<int>(sectors_.size()) - (a + 1); }

    // The wheel's angle, degrees from 0 to below 360.
    float Angle() const;
    float Degree() const { return degree_; }
    bool Built() const { return !sectors_.empty(); }
    const std::vector<Sector*>& Sectors() const { return sectors_; }
    Engine::GameObject* SpinButton() const { return spinButtonContainer_; }
    Engine::GameObject* RvButton() const { return rvButtonContainer_; }
    Engine::Text* SpinButtonText() const { return spinButtonText_; }
    Engine::Image* SpinButtonBackground() const { return spinButtonBackground_; }
    Engine::Animator* SpinButtonAnimator() const { return spinButtonAnimator_; }
    Engine::Image* RvButtonBackground() const { return rvButtonBackground_; }
    Engine::Image* ClapperBackground() const { return clapperBackground_; }
    Engine::Animator* RvButtonAnimator() const { return rvButtonAnimator_; }

    void Awake() override;
    // Scene fields (paths): "_sectorTemplate" (inactive Sector), "_sectorContainer",
    // "_container", "_spinButtonContainer" (holder with a Button), "_spinButtonText" (Text),
    // "_spinButtonBackground" (Image), "_spinButtonAnimator" (Animator), "_rVButtonContainer"
    // (holder with a Button), "_rVButtonText", "_rvButtonBackground", "_clapperBackground",
    // "_rvButtonAnimator".
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Sector* sectorTemplate_ = nullptr;
    Engine::GameObject* sectorContainer_ = nullptr;
    Engine::GameObject* container_ = nullptr;
    Engine::GameObject* spinButtonContainer_ = nullptr;
    Engine::Text* spinButtonText_ = nullptr;
    Engine::Image* spinButtonBackground_ = nullptr;
    Engine::Animator* spinButtonAnimator_ = nullptr;
    Engine::GameObject* rvButtonContainer_ = nullptr;
    Engine::Text* rvButtonText_ = nullptr;
    Engine::Image* rvButtonBackground_ = nullptr;
    Engine::Image* clapperBackground_ = nullptr;
    Engine::Animator* rvButtonAnimator_ = nullptr;
    Engine::Button* spinButton_ = nullptr;
    Engine::Button* rvButton_ = nullptr;
    SpinCurve animationCurve_;
    std::vector<Sector*> sectors_;
    float degree_ = 0.f;
    int lastReachedSector_ = 0;
};

// The prize wheel's window.
class RouletteWindowView : public Window::MetaWindowView {
  public:
    Engine::Signal<> OnClose;
    Engine::Signal<> OnHidden;

    class Roulette& Roulette() const {
        return *roulette_;
    }
    class Reward& Reward() const {
        return *reward_;
    }
    Engine::GameObject* CloseButton() const { return closeButton_; }

    void UpdateCloseButtonState(bool active);
    void OnCloseClick() { OnClose(); }
    void OnHiddenClick() { OnHidden(); }

    void Awake() override;
    // Scene fields (paths): "_roulette" (Roulette), "_reward" (Reward), "_closeButton" (object
    // with a Button).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  protected:
    void HiddenByAnimation() override { OnHiddenClick(); }

  private:
    class Roulette* roulette_ = nullptr;
    class Reward* reward_ = nullptr;
    Engine::GameObject* closeButton_ = nullptr;
    Core::Subscriptions buttons_;
};

// Free spin once a day of UTC time, further spins for rewarded videos, coins for the won sector.
// The wheel is built on the first opening and reused by later ones in the same scene, so every
// turn of a spin is reported once and availability is followed by one handler.
class RouletteWindowMediator : public Core::MediatorOf<RouletteWindowView> {
  public:
    void Inject(Core::Injector& in);
    void OnRegister() override;
    void OnRemove() override;

    // True when at least one whole day of UTC time has passed since the last recorded spin.
    bool Available() const;
    bool Spinning() const { return spinning_; }

  private:
    void OnRouletteOpen();
    void OnSpin();
    void OnWon(const Data::RouletteItem& item);
    void OnRv();
    void OnRvShown(bool earned);
    void ShowSpinButton();
    void OnAvailableChange();
    void UpdateRvButtonState();
    void FollowAvailability();
    void OnTouch();
    void OnClose();
    void OnHidden();

    std::shared_ptr<Data::RouletteConfig> config_;
    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<RV::IRVController> rvController_;
    bool firstRotation_ = true;
    bool spinning_ = false;
    Engine::RoutineHandle spin_;
};

// The opener on the play screen.
class RouletteButtonView : public Core::View {
  public:
    Engine::Signal<> OnShow;
    void OnShowClick() { OnShow(); }

    void Awake() override;
    // Scene field: "_button" (path of a Button).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Button* button_ = nullptr;
    Core::Subscriptions buttons_;
};

class RouletteButtonMediator : public Core::MediatorOf<RouletteButtonView> {
  public:
    void OnRegister() override;

  private:
    void OnShow();
};

}  // namespace DefaultNamespace
