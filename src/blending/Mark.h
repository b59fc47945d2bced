#pragma once
#include <string>

#include "platform/engine/Components.h"

namespace DefaultNamespace {

// One goal mark on the glass wall: a label "{0} ml".
class Mark : public Engine::Cloneable<Mark> {
  public:
    static constexpr const char* ML_PATTERN = "{0} ml";

    void UpdateMl(int ml);
    Engine::Text* Ml() const { return ml_; }

    // Scene fields: "_ml" (path of the object with the label's Text).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;
    void RemapReferences(const Engine::CloneMap& map) override;

  private:
    Engine::Text* ml_ = nullptr;
};

}  // namespace DefaultNamespace
