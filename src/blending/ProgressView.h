#pragma once
#include <memory>

#include "core/framework/Mediation.h"
#include "data/LevelSettings.h"
#include "data/UserData.h"
#include "platform/engine/Components.h"

namespace DefaultNamespace {

// The progress header: "Level {0}" and a match meter: a bar that fills with the juice that matches
// the goal, a mark at the share that wins and the match in percent.
class ProgressView : public Core::View {
  public:
    static constexpr const char* LEVEL_PATTERN = "Level {0}";
    static constexpr const char* MATCH_PATTERN = "MATCH {0}%";

    void UpdateLevel(int level);
    void UpdateProgressBar(float progress);
    // Puts the winning mark at `share` of the bar.
    void UpdateThreshold(float share);

    Engine::Text* LevelText() const { return level_; }
    Engine::Image* ProgressBar() const { return progressBar_; }
    Engine::GameObject* Threshold() const { return threshold_; }
    Engine::Text* MatchText() const { return matchText_; }

    // Scene fields: "_levelText" (path of a Text), "_progressBar" (path of a filled Image); optional
    // "_threshold" (path of the mark, a child of the bar) and "_matchText" (path of a Text).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Text* level_ = nullptr;
    Engine::Image* progressBar_ = nullptr;
    Engine::GameObject* threshold_ = nullptr;
    Engine::Text* matchText_ = nullptr;
};

class ProgressMediator : public Core::MediatorOf<ProgressView> {
  public:
    void Inject(Core::Injector& in) {
        userData_ = in.Get<Data::UserData>();
        matchSettings_ = in.Get<Data::MatchSettings>();
    }
    void OnRegister() override;

  private:
    void OnProgressUpdate(float progress);

    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<Data::MatchSettings> matchSettings_;
};

}  // namespace DefaultNamespace
