#pragma once
#include <functional>
#include <vector>

#include "core/events/Identifiers.h"
#include "platform/engine/Components.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signal.h"

namespace DefaultNamespace::WaterSpawner {

// Where the juice of one ingredient starts to fall.
struct SpawnerPosition {
    Data::IngredientType IngredientType = Data::IngredientType::None;
    Engine::GameObject* Position = nullptr;
};

// Limits of one drop in the air: a drop that outlives them is taken away and reported as lost,
// so no drop can hold up the stream of the next ingredient for ever.
class DropLifetime : public Engine::Component {
  public:
    // Seconds of game time a drop may live; 0 or less: no limit.
    float maxSeconds = 4.f;
    // The rectangle a drop must stay inside; none: no limit.
    Engine::GameObject* region = nullptr;
    // Raised once, when the drop is taken away.
    Engine::Signal<> OnLost;

    float Age() const { return age_; }
    bool Lost() const { return lost_; }

    void Update() override;

  private:
    float age_ = 0.f;
    bool lost_ = false;
};

// The juice stream above the glass: while a press lasts it copies the drop template, faster and
// faster, in the colour of the ingredient.
class WaterSpawner : public Engine::Component {
  public:
    // Raised after each drop.
    Engine::Signal<> OnSpawned;
    // Raised for every drop that was taken away without reaching the juice.
    Engine::Signal<> OnDropLost;

    void StartSpawn(float dropSpawnDelay, float speedIncreaseDelay, Engine::FloatRange size,
                    Engine::Color dropColor, std::function<bool()> allDropDestroyed);
    void StopSpawn();
    void UpdatePosition(Data::IngredientType ingredientType);
    void EnableOverflow() { isOverflow_ = true; }

    bool IsOverflow() const { return isOverflow_; }
    bool IsSpawning() const;
    Engine::Vec2 HomePosition() const { return homePosition_; }
    const std::vector<SpawnerPosition>& SpawnerPositions() const { return spawnerPositions_; }
    Engine::GameObject* DropTemplate() const { return dropPrefab_; }
    // Where falling drops live: the drop parent of the scene, else the spawner itself.
    Engine::GameObject& DropParent() const;

    void Awake() override;
    // Scene fields: "_dropPrefab" (path, required), "_xOffset" [min, max], "_leftOverflow",
    // "_rightOverflow" (paths, required), "_spawnerPositions" [{"IngredientType": name,
    // "Position": path}], "_isOverflow", "_dropLifetime" (seconds of game time), "_dropRegion" (path),
    // "_dropParent" (path: falling drops move there, keeping their place on the canvas, so that
    // moving the spawner for the next ingredient leaves them on their paths).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Routine SpawnRoutine(float dropSpawnDelay, float speedIncreaseDelay, Engine::FloatRange size,
                                 Engine::Color dropColor, std::function<bool()> allDropDestroyed);
    void SpawnDrop(Engine::FloatRange size, Engine::Color dropColor);
    // Moves a new drop up until it overlaps no drop still in the air.
    void ClearOfOtherDrops(Engine::GameObject& drop) const;
    void OnLost();

    Engine::GameObject* dropPrefab_ = nullptr;
    Engine::FloatRange xOffset_{};
    Engine::GameObject* leftOverflow_ = nullptr;
    Engine::GameObject* rightOverflow_ = nullptr;
    std::vector<SpawnerPosition> spawnerPositions_;
    Engine::RoutineHandle currentSpawner_;
    Engine::RectTransform* rectTransform_ = nullptr;
    Engine::Vec2 homePosition_;
    bool isOverflow_ = false;
    float dropLifetime_ = 4.f;
    Engine::GameObject* dropRegion_ = nullptr;
    Engine::GameObject* dropParent_ = nullptr;
};

}  // namespace DefaultNamespace::WaterSpawner
