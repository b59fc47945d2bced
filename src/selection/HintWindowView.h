#pragma once
#include <memory>

#include "core/window/BaseWindowView.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "data/interfaces/IRVController.h"
#include "platform/engine/Components.h"
#include "platform/engine/Signal.h"

namespace DefaultNamespace::Window::Hint {

// The out-of-hints window: it offers hints for a rewarded video. The get button follows the
// video's availability: clickable, animated and in its active look only while a video is ready.
class HintWindowView : public BaseReopanableWindowView {
  public:
    Engine::Signal<> OnGetClick;

    void OnGet() { OnGetClick(); }
    // A hidden window stays in the scene, faded out: it must not catch taps meant for the glass.
    void Show() override;
    void Hide() override;
    void SetRVAvailableStatus(bool available, const Engine::SpritePtr& background,
                              const Engine::SpritePtr& clapperBoard, const Engine::SpritePtr& hint,
                              const Engine::Color& hintColor);

    Engine::Button* GetButton() const { return getButton_; }
    Engine::Image* Background() const { return background_; }
    Engine::Text* HintText() const { return hintText_; }

    void Awake() override;
    void OnDestroy() override;
    // Scene fields: "_background", "_clapperBoard", "_hint" (Image paths), "_hintText" (Text path),
    // "_getButton" (path of a Button with an Animator). A HitTestGroup on the window's object is
    // switched with its visibility.
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Image* background_ = nullptr;
    Engine::Image* clapperBoard_ = nullptr;
    Engine::Image* hint_ = nullptr;
    Engine::Text* hintText_ = nullptr;
    Engine::Button* getButton_ = nullptr;
    Engine::Animator* getButtonAnimator_ = nullptr;
    Engine::HitTestGroup* hits_ = nullptr;
};

// The window's logic: it opens on ShowOutOfHints (until the level ends), follows the video's
// availability while open, plays a video on its button and adds the reward's hints when the video
// was watched; a tap on the backdrop closes it.
class HintWindowMediator : public Core::MediatorOf<HintWindowView> {
  public:
    void Inject(Core::Injector& in);
    void OnRegister() override;

  private:
    void OnShowOutOfHints();
    void SetRVState();
    void OnGetClick();
    void OnRVShown(bool earned);
    void OnWindowBackClick();
    void OnLevelComplete();

    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<RV::IRVController> rvController_;
    std::shared_ptr<::VisualSettings> visualSettings_;
};

}  // namespace DefaultNamespace::Window::Hint
