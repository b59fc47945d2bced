#pragma once
#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"

namespace App {

// A small notice over the game, shown when a save of the player's state did not reach the disk
// (the log has the details). While the run's progress is held in memory only it stays on screen
// and tries the save again every RETRY_SECONDS; otherwise it shows once per run. Lives on the persistent
// overlay (scenes/notice.json):
// `_panel` is the object shown, `_seconds` how long it stays.
class SaveNotice : public Engine::Component {
  public:
    static constexpr double RETRY_SECONDS = 2.0;

    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;
    void Update() override;

    bool Shown() const { return shown_; }

  private:
    Engine::GameObject* panel_ = nullptr;
    float seconds_ = 4.f;
    double hideAt_ = 0.0;
    double retryAt_ = 0.0;
    bool shown_ = false;
};

}  // namespace App
