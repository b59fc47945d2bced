#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "blending/ColliderDestroyer.h"
#include "blending/JuiceLook.h"
#include "blending/Mark.h"
#include "blending/WaterSpawner.h"
#include "core/framework/Mediation.h"
#include "core/window/BaseWindowView.h"
#include "data/ColourAid.h"
#include "data/GoalTextureStorage.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/StoreConfig.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "data/interfaces/ISmoothieGoalController.h"
#include "data/interfaces/ITutorialController.h"
#include "platform/engine/Components.h"
#include "platform/engine/PictureMask.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Signal.h"

namespace DefaultNamespace {

// Where the decoration of one glass sits.
struct DecorationPosition {
    Engine::GameObject* _position = nullptr;
    std::string _id;

    Engine::Vec2 Position() const { return _position ? _position->rect.anchoredPosition : Engine::Vec2{}; }
    const std::string& Id() const { return _id; }
};

// The blender glass: the chosen ingredient, its shake and mash animation while the glass is held,
// the juice stream and the juice in the glass, the goal marks, the tutorial pointer and the
// decoration of the selected glass.
class SmoothieView : public Window::BaseWindowView {
  public:
    static constexpr int GLASS_CAPACITY = 400;

    // Pointer went down on the glass (a second finger is ignored).
    Engine::Signal<> OnClick;
    // Pointer went up.
    Engine::Signal<> OnUp;
    // A drop was spawned.
    Engine::Signal<> OnSpawned;
    // A drop was taken away before it reached the juice (it fell out or lived too long).
    Engine::Signal<> OnDropLost;

    void UpdateIngredient(const Engine::TexturePtr& texture);
    void MashIngredient(const std::vector<Engine::TexturePtr>& frames, float delay);
    void StopAnimateIngredient();
    void RecoveryIngredient() { isRecovering_ = true; }
    void StartShacking(float delay);
    void StopShacking();
    void UpdateMarks(const std::vector<Data::GoalConfig>& goals);
    void SetTutorialState(bool active);
    void UpdateGlassDecoration(const Engine::SpritePtr& sprite, const std::string& id);
    // No glass was chosen: the glass goes undressed.
    void HideGlassDecoration();

    // The juice stream.
    void ShowJuice(Engine::Color color, float dropSpawnDelay, float speedIncreaseDelay,
                   Data::IngredientType ingredientType, std::function<bool()> allDropDestroyed);
    void StopJuice();
    // Shows the juice picture; with a juice mask, cut to the inside of the glass.
    void UpdateJuice(const Engine::TexturePtr& texture);
    // Shows the poured layers: `picture` is them painted at the shared picture's size. With a juice
    // mask the layers are painted at JuiceResolution and cut to the inside of the glass, writing
    // only the rows whose colour changed since the last layers shown.
    void UpdateJuice(const std::vector<Data::GoalConfig>& layers, const Engine::TexturePtr& picture);
    // The colour aid: each ingredient's juice carries its own faint pattern (Data::JuicePattern)
    // from the next UpdateJuice on.
    void SetJuicePattern(bool on) { juicePattern_ = on; }
    bool JuicePattern() const { return juicePattern_; }
    // Texels of the juice picture that the glass shows without stretching its rows: the mask's
    // resolution over the juice rectangle, or `fallback` without a mask.
    std::pair<int, int> JuiceResolution(std::pair<int, int> fallback) const;
    void UpdateDestroyerPosition(float progress);
    void EnableOverflow();
    // The cue at the rim that asks for more juice: the juice has passed the goal's top and the
    // level goes on until the glass is full.
    void ShowFillCue(bool shown);
    Engine::GameObject* FillCue() const { return fillCue_; }

    // Scene references, for the mediator and for tools.
    Engine::Image* IngredientImage() const { return ingredientImage_; }
    Engine::GameObject* Ingredient() const { return ingredient_; }
    Engine::GameObject* TutorialView() const { return tutorialView_; }
    Engine::Image* Juice() const { return juice_; }
    Engine::Image* Decoration() const { return decoration_; }
    WaterSpawner::WaterSpawner* Spawner() const { return waterSpawner_; }
    ColliderDestroyer* Destroyer() const { return colliderDestroyer_; }
    Engine::GameObject* MarksContainer() const { return marksContainer_; }
    Engine::Vec2 HomePosition() const { return homePosition_; }
    bool IsRecovering() const { return isRecovering_; }
    bool PointerIsDown() const { return pointerDown_; }
    bool IsMashing() const;
    bool IsShaking() const;

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const Engine::PointerEvent&) override;
    void OnPointerUp(const Engine::PointerEvent&) override;

    // The light on the juice: its pictures, the surface and the waves.
    const JuiceLook& Look() const { return look_; }
    Engine::Image* JuiceShade() const { return juiceShade_; }
    Engine::Image* JuiceSurface() const { return juiceSurface_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    // Scene fields: "_ingredientImage", "_ingredient", "_tutorialView", "_juice", "_decoration",
    // "_waterSpawner", "_markPrefab", "_marksContainer", "_bottom", "_top", "_colliderDestroyer"
    // (paths), "_xShake", "_yShake", "_size" ([min, max]), "_decorationPositions"
    // ([{"_position": path, "_id": lot id}]), "_juiceMask" (path of an image, not drawn, whose
    // sprite's alpha is the inside of the glass where it lies), "_juiceShade" and "_juiceSurface"
    // (paths of images over the juice: the light across it and its surface line; with a mask).
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    Engine::Routine AnimationIngredientsRoutine(std::vector<Engine::TexturePtr> frames, float delay);
    Engine::Routine SetTextures(std::vector<Engine::TexturePtr> frames, float delay);
    Engine::Routine Shake(float delay);
    // The juice's mask, prepared on first use.
    Engine::PictureMask& JuiceMask();
    // Puts the light on the juice up to `rows` filled rows whose top is `top`.
    void ShowSurface(int rows, Engine::Color32 top);
    // The same from a masked picture: the highest texel with juice in its middle column.
    void ShowPaintedSurface(const Engine::Texture& masked);
    void ShowLayersSurface();
    void PlaceStrip();
    void HandleSwallowed(Engine::Vec2, Engine::Color) { look_.Kick(); }
    static void PatternedRow(const std::vector<Data::GoalConfig>& layers, Engine::Color32 c, int y,
                             Engine::Color32* row, int width);
    void HandleSpawned() { OnSpawned(); }
    void HandleDropLost() { OnDropLost(); }

    Engine::Image* ingredientImage_ = nullptr;
    Engine::GameObject* ingredient_ = nullptr;
    Engine::GameObject* tutorialView_ = nullptr;
    Engine::Image* juice_ = nullptr;
    Engine::Image* decoration_ = nullptr;
    WaterSpawner::WaterSpawner* waterSpawner_ = nullptr;
    Mark* markPrefab_ = nullptr;
    Engine::GameObject* marksContainer_ = nullptr;
    Engine::GameObject* bottom_ = nullptr;
    Engine::GameObject* top_ = nullptr;
    ColliderDestroyer* colliderDestroyer_ = nullptr;
    Engine::FloatRange xShake_{};
    Engine::FloatRange yShake_{};
    Engine::FloatRange size_{1.f, 2.f};
    std::vector<DecorationPosition> decorationPositions_;
    Engine::Image* juiceMask_ = nullptr;
    Engine::Image* juiceShade_ = nullptr;
    Engine::Image* juiceSurface_ = nullptr;
    JuiceLook look_;
    Engine::GameObject* fillCue_ = nullptr;
    // Texels of the masked juice picture per canvas unit.
    static constexpr float JUICE_TEXELS_PER_UNIT = 0.5f;
    Engine::PictureMask juiceMasking_;
    std::vector<Engine::Color32> layerRows_;  // the layers' colour per row, kept from call to call
    // The colour aid's pattern on the juice (rows masked with it are told apart by PATTERNED).
    bool juicePattern_ = false;
    static constexpr int PATTERNED = 1;

    Engine::RoutineHandle ingredientAnimation_;
    Engine::RoutineHandle shackingAnimation_;
    bool isRecovering_ = false;
    Engine::Vec2 homePosition_;
    bool pointerDown_ = false;
    bool juiceAttached_ = false;
};

// The glass's logic: selecting and buying ingredients, presses and releases, goal marks, the
// glass decoration and the accounting of the juice drops.
class SmoothieMediator : public Core::MediatorOf<SmoothieView> {
  public:
    static constexpr int JUICE_WIDTH = 100;
    static constexpr int JUICE_HEIGHT = 100;

    void Inject(Core::Injector& in);
    void OnRegister() override;
    void OnRemove() override;

    // Drop counters of this level.
    std::uint32_t Spawned() const { return spawned_; }
    std::uint32_t Destroyed() const { return destroyed_; }
    std::uint32_t AllDestroyed() const { return allDestroyed_; }
    float CurrentProgress() const { return currentProgress_; }
    bool IngredientChanged() const { return ingredientChange_; }
    bool LevelIsComplete() const { return levelComplete_; }
    const Data::IngredientPtr& CurrentIngredient() const { return currentIngredient_; }

  private:
    void OnIngredientClick(const Data::IngredientClick& click);
    void OnRightIngredientUpdate(Data::IngredientType type);
    void OnColourAid(bool on);
    void OnGoalsGenerated(const std::vector<Data::GoalConfig>& goals);
    void OnShowGlassMarks();
    void OnLevelComplete();
    void OnGlassUpdate(const std::string& glassId);
    void OnGameStart(bool startsBySelf);
    void OnSmoothieClick();
    void OnSmoothieUp();
    void OnSpawned();
    void OnDropDestroyed(Engine::Color color);
    void OnDropLost();
    void CountGone();
    void UpdateDecoration(const std::string& glassId);

    std::shared_ptr<Data::IngredientSettings> ingredientSettings_;
    std::shared_ptr<::VisualSettings> visualSettings_;
    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<ISmoothieGoalController> smoothieGoalController_;
    std::shared_ptr<Data::ColourAid> colourAid_;
    std::shared_ptr<Data::GoalTextureStorage> goalTextureStorage_;
    std::shared_ptr<ITutorialController> tutorialController_;
    std::shared_ptr<Data::StoreConfig> storeConfig_;

    Data::IngredientPtr currentIngredient_;
    std::vector<Data::GoalConfig> goalConfigs_;
    bool ingredientChange_ = false;
    // The next press waits until every drop in the air has landed (set by a change of ingredient).
    bool waitForOldDrops_ = false;
    bool levelComplete_ = false;

    std::uint32_t spawned_ = 0;
    std::uint32_t destroyed_ = 0;
    std::uint32_t allDestroyed_ = 0;
    float currentProgress_ = 0.f;

    // The spawn routine's wait condition reads the counters through this; it outlives no mediator.
    std::shared_ptr<SmoothieMediator*> self_;
};

}  // namespace DefaultNamespace
