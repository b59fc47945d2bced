#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/framework/Mediation.h"
#include "core/framework/Subscriptions.h"
#include "core/window/BaseWindowView.h"
#include "data/ColourAid.h"
#include "data/GoalTextureStorage.h"
#include "data/LevelSettings.h"
#include "data/UserData.h"
#include "data/interfaces/ISmoothieGoalController.h"
#include "platform/engine/Components.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signal.h"

namespace Engine {
class Runtime;
}

namespace DefaultNamespace::Window::Complete {

// The first window of a finished level: the goal smoothie beside the poured one, a match counter
// that counts up while the poured picture fills from the bottom, fireworks on a win, and Next.
class CompleteWindowView : public BaseWindowView {
  public:
    static constexpr const char* COUNTER_MATCH_PATTERN = "MATCH {0}%";
    // A failed level: the match reached and the level's threshold.
    static constexpr const char* COUNTER_FAIL_PATTERN = "{0}% \u00B7 {1}% needed";

    Engine::Signal<> OnNext;    // Next was tapped
    Engine::Signal<> OnHidden;  // the hide animation has ended
    Engine::Signal<> OnCenter;  // the show animation has brought the window to its place

    void SetResult(bool win) { win_ = win; }
    bool Win() const { return win_; }
    void UpdateWinText(std::uint8_t result);
    void UpdateFailText(std::uint8_t reached, std::uint8_t needed);
    // The colour aid's icons beside the layers of both glasses; the poured glass's icons follow its
    // fill.
    void UpdateLegends(const std::vector<Data::GoalConfig>& goal, const std::vector<Data::GoalConfig>& poured,
                       bool on, float pouredFill);
    void UpdateProgressGlass(const Engine::TexturePtr& progressTexture);
    void UpdateGoalTexture(const Engine::TexturePtr& goalTexture);

    void OnNextClick() { OnNext(); }
    void OnHiddenClick() { OnHidden(); }
    // Plays the fireworks when the level was won, then raises OnCenter.
    void OnCentered();

    // What a player sees of the window.
    Engine::Text* Counter() const { return counter_; }
    Engine::GameObject* FireWorks() const { return fireWorks_; }
    Engine::Image* ProgressGlass() const { return progressGlass_; }
    Engine::Image* GoalGlass() const { return goalGlass_; }
    Engine::Button* NextButton() const { return next_; }

    void Awake() override;
    void OnAnimationEvent(const std::string& method) override;
    // Scene fields (paths): "_counter" (Text), "_fireWorks" (object with the particle effects),
    // "_progressGlass" and "_goalGlass" (Images showing the pictures), "_next" (Button); optional
    // "_failFontSize" (the counter's font size for the longer text of a failed level).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Text* counter_ = nullptr;
    Engine::GameObject* fireWorks_ = nullptr;
    Engine::Image* progressGlass_ = nullptr;
    Engine::Image* goalGlass_ = nullptr;
    Engine::Button* next_ = nullptr;
    float winFontSize_ = 0.f;
    float failFontSize_ = 0.f;
    bool win_ = false;
    Core::Subscriptions buttons_;
};

// Opens the window when the level is decided, runs the fill and hands over to the win or the fail
// window once the window has hidden. The hand-over happens once per level, however often Next is
// tapped while the window hides.
class CompleteWindowMediator : public Core::MediatorOf<CompleteWindowView> {
  public:
    // The fill: `i` from 0 in single-precision steps of FILL_STEP while it stays at most FILL_END;
    // FillGlass is dispatched on the steps whose remainder by FILL_EVENT_STEP is below FILL_STEP.
    static constexpr float FILL_STEP = 0.05f;
    static constexpr float FILL_EVENT_STEP = 0.1f;
    static constexpr float FILL_END = 1.05f;

    void Inject(Core::Injector& in);
    void OnRegister() override;
    void OnRemove() override;

    const Data::LevelComplete& Result() const { return result_; }
    bool Filling() const;
    // The match the last drop reached, in percent as the tracker rounds it, and the level's
    // threshold in percent (rounded to the nearest).
    std::uint8_t Reached() const;
    std::uint8_t Needed() const;

  private:
    void OnComplete(const Data::LevelComplete& result);
    void OnProgress(float ratio) { ratio_ = ratio; }
    void OnColourAid(bool on);
    void ShowCount(float share);
    void OnCenter();
    void OnNextClick();
    void OnHidden();
    Engine::Routine FillGlass();

    std::shared_ptr<Data::GoalTextureStorage> goalTextureStorage_;
    std::shared_ptr<ISmoothieGoalController> tracker_;
    std::shared_ptr<Data::ColourAid> colourAid_;
    std::shared_ptr<Data::MatchSettings> matchSettings_;
    std::shared_ptr<Data::UserData> userData_;
    Engine::Runtime* runtime_ = nullptr;
    Data::LevelComplete result_{false};
    float ratio_ = 0.f;
    float fillAmount_ = 0.f;
    Engine::RoutineHandle fill_;
    bool hiddenListened_ = false;
    bool handedOver_ = false;
};

}  // namespace DefaultNamespace::Window::Complete
