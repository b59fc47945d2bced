#pragma once
#include <cstdint>
#include <memory>

#include "core/framework/Mediation.h"
#include "data/UserData.h"
#include "data/interfaces/ISmoothieGoalController.h"
#include "platform/engine/Components.h"
#include "platform/engine/Signal.h"

namespace DefaultNamespace {

// The hint button and the number of hints left.
class HintView : public Core::View {
  public:
    Engine::Signal<> OnClick;

    void UpdateHintCount(std::uint16_t hints);
    void Click() { OnClick(); }
    Engine::Text* Count() const { return count_; }

    void Awake() override;
    void OnDestroy() override;
    // Scene fields: "_count" (Text path), "_button" (path of the Button that calls Click).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Text* count_ = nullptr;
    Engine::Button* button_ = nullptr;
};

// Spends one hint per level on the glass marks, or offers a video when none is left. Free-hint
// levels show the marks from the start, so the button only clicks there.
class HintMediator : public Core::MediatorOf<HintView> {
  public:
    void Inject(Core::Injector& in);
    void OnRegister() override;

  private:
    void OnClick();
    void OnHintUpdate();

    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<ISmoothieGoalController> smoothieGoalController_;
};

}  // namespace DefaultNamespace
