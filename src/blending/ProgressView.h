#pragma once
#include <memory>

#include "core/framework/Mediation.h"
#include "data/UserData.h"
#include "platform/engine/Components.h"

namespace DefaultNamespace {

// The progress header: "Level {0}" and a bar that fills as the poured smoothie nears the goal.
class ProgressView : public Core::View {
  public:
    static constexpr const char* LEVEL_PATTERN = "Level {0}";

    void UpdateLevel(int level);
    void UpdateProgressBar(float progress);

    Engine::Text* LevelText() const { return level_; }
    Engine::Image* ProgressBar() const { return progressBar_; }

    // Scene fields: "_levelText" (path of a Text), "_progressBar" (path of a filled Image).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Text* level_ = nullptr;
    Engine::Image* progressBar_ = nullptr;
};

class ProgressMediator : public Core::MediatorOf<ProgressView> {
  public:
    void Inject(Core::Injector& in) { userData_ = in.Get<Data::UserData>(); }
    void OnRegister() override;

  private:
    void OnProgressUpdate(float progress);

    std::shared_ptr<Data::UserData> userData_;
};

}  // namespace DefaultNamespace
