#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/framework/Mediation.h"
#include "core/framework/Subscriptions.h"
#include "core/window/BaseWindowView.h"
#include "data/ColourAid.h"
#include "data/GoalTextureStorage.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "data/interfaces/IRVController.h"
#include "data/interfaces/ISmoothieGoalController.h"
#include "platform/engine/Components.h"
#include "platform/engine/Signal.h"

namespace DefaultNamespace::Window::Win {

// The window after a won level: the coins the level earned, the finished smoothie, Claim (the
// coins once more for a rewarded video) and Continue.
class WinWindowView : public BaseWindowView {
  public:
    static constexpr const char* COUNTER_COINS_PATTERN = "{0} COINS";

    Engine::Signal<> OnClaim;
    Engine::Signal<> OnContinue;
    Engine::Signal<> OnHidden;

    void SetResult(std::uint8_t count);
    void UpdateGlass(const Engine::TexturePtr& progressTexture);
    // The Claim button's look and life: interactable and animated exactly while a video is ready.
    void SetRvAvailableState(bool available, const Engine::SpritePtr& background,
                             const Engine::Color& textColor);

    void OnClaimClick() { OnClaim(); }
    void OnContinueClick() { OnContinue(); }
    void OnHiddenClick() { OnHidden(); }

    // What a player sees of the window.
    Engine::Text* Counter() const { return counter_; }
    Engine::Image* ProgressGlass() const { return progressGlass_; }
    Engine::Button* ClaimButton() const { return claimButton_; }
    Engine::Button* ContinueButton() const { return continue_; }
    Engine::Image* ClaimBackground() const { return background_; }
    Engine::Text* ClaimText() const { return claimText_; }
    Engine::Animator* ButtonAnimator() const { return buttonAnimator_; }

    void Awake() override;
    void OnAnimationEvent(const std::string& method) override;
    // Scene fields (paths): "_counter" (Text), "_progressGlass" (Image showing the smoothie),
    // "_background" (Image of the Claim button), "_claimText" (Text), "_claimButton" (Button),
    // "_buttonAnimator" (Animator), "_continue" (Button).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Text* counter_ = nullptr;
    Engine::Image* progressGlass_ = nullptr;
    Engine::Image* background_ = nullptr;
    Engine::Text* claimText_ = nullptr;
    Engine::Button* claimButton_ = nullptr;
    Engine::Animator* buttonAnimator_ = nullptr;
    Engine::Button* continue_ = nullptr;
    Core::Subscriptions buttons_;
};

// Shows the win window on LevelWin; Claim asks for a rewarded video and credits the level's coins
// once more when its reward is earned; Continue (or the end of a claim) closes the window, asks for
// an interstitial and moves on with NextLevel once it has hidden. Whatever is tapped and however
// fast, a won level is credited at most once more and ends with one NextLevel.
class WinWindowMediator : public Core::MediatorOf<WinWindowView> {
  public:
    void Inject(Core::Injector& in);
    void OnRegister() override;

    std::uint8_t WonCoins() const { return wonCoins_; }
    bool Closing() const { return closing_; }

  private:
    void OnLevelWin(std::uint8_t coins);
    void SetRVState();
    void OnClaimClick();
    void OnRVShown(bool rewarded);
    void OnContinueClick();
    void OnHidden();
    bool RvAvailable() const;

    std::shared_ptr<Data::GoalTextureStorage> goalTextureStorage_;
    std::shared_ptr<ISmoothieGoalController> tracker_;
    std::shared_ptr<Data::ColourAid> colourAid_;
    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<::VisualSettings> visualSettings_;
    std::shared_ptr<RV::IRVController> rvController_;  // none in a build without rewarded videos
    std::uint8_t wonCoins_ = 0;
    bool closing_ = false;
    bool credited_ = false;
};

}  // namespace DefaultNamespace::Window::Win
