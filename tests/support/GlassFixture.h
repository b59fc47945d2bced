/*
 * Lets a test pour, press and count in a working glass without the full game. The GlassLevel
 * constructor prepares settings, catalogue and store in memory and on disk; a test may then change
 * them or the saved state before Open builds the scene and starts LevelContext over the same
 * shared objects. After Open a test normally calls StartGoal, sends clicks or pointer events and
 * runs Frames. What happened is read back from the recorded dispatcher events, the captured log
 * lines and the drops in the scene. The helpers after Open rely on pointers that Open fills, so
 * they must not be called earlier.
 */
#pragma once
// A small level around the glass: a real engine over a temporary folder, a scene built by the scene
// reader from the JSON below, a context that binds the glass, goal and progress views to their
// mediators, the real goal tracker, the real dispatcher and the real physics world.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Game.h"
#include "blending/GoalView.h"
#include "blending/ProgressView.h"
#include "blending/SmoothieGoalController.h"
#include "blending/SmoothieView.h"
#include "core/framework/Context.h"
#include "data/ColourAid.h"
#include "data/GoalTextureStorage.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/SpriteStorage.h"
#include "data/StoreConfig.h"
#include "data/UserData.h"
#include "data/VisualSettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneReader.h"
#include "platform/physics/Physics2D.h"
#include "selection/TutorialController.h"
#include "support/EngineFixture.h"

namespace BlendingTest {

using Data::GameEvent;
using Data::IngredientType;

// Frames of 1/64 s keep every sum of frame times exact, so waits end on predictable frames.
inline constexpr double FRAME = 1.0 / 64.0;
// MakeCatalogue writes this many pictures for each ingredient, 00.png to 05.png.
inline constexpr int FRAMES_PER_INGREDIENT = 6;

// A small glass, goal picture and progress header, built like the game scene's.
inline nlohmann::ordered_json LevelSceneJson() {
    // Components refer to other objects by their full path from the scene root, so renaming or
    // moving an object means changing each path that passes through it. The two templates,
    // DropTemplate and MarkTemplate, are inactive so that they serve as patterns and are not part
    // of the picture. Surface's `_range` of 0 to 485 equals the height of JuiceArea, so the two
    // belong together. Malformed text makes parse throw, which fails the test before any scene
    // exists.
    return nlohmann::ordered_json::parse(R"JSON({
  "name": "level",
  "objects": [
    {"name": "Level", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
      {"name": "Glass", "rect": {"pos": [0, 40], "size": [520, 720]},
       "components": [
         {"type": "SmoothieView",
          "_ingredientImage": "Level/Glass/Ingredient/IngredientImage", "_ingredient": "Level/Glass/Ingredient",
          "_tutorialView": "Level/Glass/TutorialPointer", "_juice": "Level/Glass/JuiceArea/Juice",
          "_decoration": "Level/Glass/Decoration", "_waterSpawner": "Level/Glass/Spawner",
          "_markPrefab": "Level/Glass/Marks/MarkTemplate", "_marksContainer": "Level/Glass/Marks",
          "_bottom": "Level/Glass/MarkBottom", "_top": "Level/Glass/MarkTop",
          "_colliderDestroyer": "Level/Glass/JuiceArea/Surface",
          "_xShake": [-6, 6], "_yShake": [-4, 4], "_size": [1, 2],
          "_decorationPositions": [{"_position": "Level/Glass/Spots/glass_straw", "_id": "glass_straw"},
                                   {"_position": "Level/Glass/Spots/glass_lemon", "_id": "glass_lemon"}]},
         {"type": "Animator", "controller": {
           "parameters": {"hide": "trigger"}, "default": "Shown",
           "states": {"Shown": {"clip": {"duration": 0.35, "tracks": {"alpha": [[0, 0], [0.35, 1]]}}},
                      "Hidden": {"clip": {"duration": 0.3, "tracks": {"alpha": [[0, 1], [0.3, 0]]}}}},
           "transitions": [{"from": "*", "to": "Hidden", "trigger": "hide"}]}}
       ],
       "children": [
         {"name": "JuiceArea", "rect": {"pos": [0, -57.5], "size": [400, 485]}, "children": [
           {"name": "Juice", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
            "components": [{"type": "Image", "raycastTarget": false}]},
           {"name": "Surface", "rect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 1], "size": [470, 40]},
            "components": [{"type": "BoxCollider2D"}, {"type": "ColliderDestroyer", "_range": [0, 485]}]}
         ]},
         {"name": "LeftWall", "rect": {"pos": [-226, -57], "size": [24, 620], "rotation": 3.33},
          "components": [{"type": "BoxCollider2D"}]},
         {"name": "RightWall", "rect": {"pos": [226, -57], "size": [24, 620], "rotation": -3.33},
          "components": [{"type": "BoxCollider2D"}]},
         {"name": "BottomWall", "rect": {"pos": [0, -352], "size": [500, 24]},
          "components": [{"type": "BoxCollider2D"}]},
         {"name": "Spawner", "rect": {"pos": [0, 330], "size": [120, 40]},
          "components": [{"type": "WaterSpawner", "_dropPrefab": "Level/Glass/Spawner/DropTemplate",
                          "_xOffset": [-60, 60],
                          "_leftOverflow": "Level/Glass/Spawner/LeftOverflow",
                          "_rightOverflow": "Level/Glass/Spawner/RightOverflow",
                          "_spawnerPositions": [{"IngredientType": "Banana", "Position": "Level/Glass/SpawnPoints/Banana"}],
                          "_dropLifetime": 4.0, "_dropRegion": "Level/Glass/DropRegion",
                          "_dropParent": "Level/Glass/Drops"}],
          "children": [
            {"name": "DropTemplate", "active": false, "rect": {"size": [28, 28]},
             "components": [{"type": "Image", "raycastTarget": false}, {"type": "Rigidbody2D", "friction": 0.05},
                            {"type": "CircleCollider2D"}]},
            {"name": "LeftOverflow", "rect": {"pos": [-300, -60], "size": [40, 40]}},
            {"name": "RightOverflow", "rect": {"pos": [300, -60], "size": [40, 40]}}
          ]},
         {"name": "Drops", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
         {"name": "SpawnPoints", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
           {"name": "Banana", "rect": {"pos": [40, 345], "size": [120, 40]}}
         ]},
         {"name": "GlassFront", "rect": {"pos": [0, -40], "size": [500, 640]},
          "components": [{"type": "Image", "color": [1, 1, 1, 0.2]}]},
         {"name": "Marks", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
           {"name": "MarkTemplate", "active": false, "rect": {"size": [120, 40]},
            "components": [{"type": "Image", "raycastTarget": false}, {"type": "Mark", "_ml": "Level/Glass/Marks/MarkTemplate/Label"}],
            "children": [{"name": "Label", "rect": {"size": [110, 40]}, "components": [{"type": "Text", "text": "0 ml"}]}]}
         ]},
         {"name": "MarkBottom", "rect": {"pos": [150, -300], "size": [100, 30]}},
         {"name": "MarkTop", "rect": {"pos": [170, 200], "size": [140, 50]}},
         {"name": "Spots", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
           {"name": "glass_straw", "rect": {"pos": [120, 300], "size": [200, 200]}},
           {"name": "glass_lemon", "rect": {"pos": [-180, 250], "size": [200, 200]}}
         ]},
         {"name": "Decoration", "rect": {"pos": [10, 20], "size": [200, 200]},
          "components": [{"type": "Image", "raycastTarget": false}]},
         {"name": "Ingredient", "rect": {"pos": [0, 470], "size": [300, 300]}, "children": [
           {"name": "IngredientImage", "rect": {"size": [256, 256]}, "components": [{"type": "Image"}]}
         ]},
         {"name": "TutorialPointer", "active": false, "rect": {"pos": [150, -60], "size": [200, 200]},
          "components": [{"type": "Image", "raycastTarget": false}]},
         {"name": "DropRegion", "rect": {"size": [640, 900]}}
       ]},
      {"name": "Goal", "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "pos": [40, -250], "size": [190, 540]},
       "components": [
         {"type": "GoalView", "_goal": "Level/Goal/Picture"},
         {"type": "Animator", "controller": {
           "parameters": {"hide": "trigger"}, "default": "Shown",
           "states": {"Shown": {"clip": {"duration": 0.35, "tracks": {"alpha": [[0, 0], [0.35, 1]]}}},
                      "Hidden": {"clip": {"duration": 0.3, "tracks": {"alpha": [[0, 1], [0.3, 0]]}}}},
           "transitions": [{"from": "*", "to": "Hidden", "trigger": "hide"}]}}
       ],
       "children": [{"name": "Picture", "rect": {"size": [150, 450]}, "components": [{"type": "Image", "raycastTarget": false}]}]},
      {"name": "Header", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "pos": [0, -40], "size": [860, 170]},
       "components": [{"type": "ProgressView", "_levelText": "Level/Header/LevelText", "_progressBar": "Level/Header/Bar"}],
       "children": [
         {"name": "LevelText", "rect": {"pos": [0, 40], "size": [860, 80]}, "components": [{"type": "Text", "text": "Level ?"}]},
         {"name": "Bar", "rect": {"pos": [0, -45], "size": [760, 56]},
          "components": [{"type": "Image", "fillMethod": "Horizontal", "fillAmount": 0.5, "raycastTarget": false}]}
       ]}
    ]}
  ]
})JSON");
}

// The level's context with the bindings the three views need.
class LevelContext : public Core::Context {
  public:
    // Open fills this by position, so the order of the fields is part of the contract: a new field
    // needs its value at the same place there.
    struct Bindings {
        std::shared_ptr<Data::UserData> userData;
        std::shared_ptr<::VisualSettings> visualSettings;
        std::shared_ptr<Data::IngredientSettings> ingredientSettings;
        std::shared_ptr<Data::MatchSettings> matchSettings;
        std::shared_ptr<Data::StoreConfig> storeConfig;
    };
    // The bindings are only stored here; MapBindings hands them to the injector later.
    LevelContext(Engine::GameObject& root, Bindings bindings)
        : Core::Context(root), bindings_(std::move(bindings)) {}

  protected:
    // The values are the fixture's own shared objects, so a test that changes `visual` or the
    // saved state through the fixture changes what the context holds too. The views' mediators are
    // mapped here as well, which is what lets Open ask for the mediator of the glass.
    void MapBindings() override {
        auto& in = GetInjector();
        in.BindValue(bindings_.userData);
        in.BindValue(bindings_.visualSettings);
        in.BindValue(bindings_.ingredientSettings);
        in.BindValue(bindings_.matchSettings);
        in.BindValue(bindings_.storeConfig);
        // Bound under the interface, which is the type Open asks for when it fills `tracker`.
        // Binding it under the concrete class alone would leave that lookup without a match.
        in.BindSingleton<DefaultNamespace::ISmoothieGoalController,
                         DefaultNamespace::SmoothieGoalController>();
        in.BindSingleton<DefaultNamespace::ITutorialController, DefaultNamespace::TutorialController>();
        in.BindSingleton<Data::GoalTextureStorage>();
        in.BindSingleton<Data::ColourAid>();
        MapView<DefaultNamespace::SmoothieView, DefaultNamespace::SmoothieMediator>();
        MapView<DefaultNamespace::GoalView, DefaultNamespace::GoalMediator>();
        MapView<DefaultNamespace::ProgressView, DefaultNamespace::ProgressMediator>();
    }
    // Starting the context sets no goal. A test chooses its own layers and passes them to
    // StartGoal.
    void Launch() override {}

  private:
    Bindings bindings_;
};

// Juice colours of the test catalogue.
inline const Engine::Color APPLE_JUICE{0.84f, 0.16f, 0.16f, 1.f};
inline const Engine::Color BANANA_JUICE{1.f, 0.88f, 0.21f, 1.f};
inline const Engine::Color KIWI_JUICE{0.42f, 0.56f, 0.14f, 1.f};
// The one price above zero in the catalogue, for cases that need an ingredient that must be
// bought.
inline constexpr std::uint16_t KIWI_PRICE = 30;

// Members are protected so that test bodies, which gtest compiles as derived classes, can reach
// them directly. Each test gets a new fixture, and with it its own folder, events and log lines.
class GlassLevel : public ::testing::Test {
  protected:
    GlassLevel() {
        // Drop offsets and sizes are random: a fixed seed makes every run of a case pour the same.
        Engine::Random::Seed(1);
        Engine::Log::SetEcho(false);
        // Error lines go to `errors` and every other level goes to `infos`. The line arrives as a
        // view, so emplace_back makes a string of its own that outlives the call. The sink
        // captures `this`, which is why the destructor has to remove it.
        logSink_ = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view line) {
            (level == Engine::LogLevel::Error ? errors : infos).emplace_back(line);
        });
        visual = std::make_shared<::VisualSettings>();
        // In frames of 1/64 s this delay is 4 frames and the shake delay below is 2. Both are
        // powers of two, so they are exact as floats and no rounding moves a wait by a frame.
        visual->SetIngredientAnimationDelay(1.f / 16.f);
        visual->SetIngredientShakeDelay(1.f / 32.f);
        matchSettings = std::make_shared<Data::MatchSettings>(
            std::vector<Data::MatchSettings::LevelSetting>{Data::MatchSettings::LevelSetting(1, 0.5f)});
        // Writes files below the engine's assets folder, which already exists because `engine` is
        // constructed before this body runs.
        MakeCatalogue();
        MakeStore();
    }

    ~GlassLevel() override {
        // The context goes first because it was built on the root of a scene that the runtime
        // owns. Both are reset by hand, not left to member order: `events`, `errors` and `infos`
        // are declared later and would be destroyed earlier, while the observer and the log sink
        // could still write to them. The sink is removed after the runtime, so lines logged during
        // teardown still have a place to go.
        context.reset();
        engine.runtime.reset();
        Engine::Log::RemoveSink(logSink_);
        Engine::Log::SetEcho(true);
    }

    // The saved state the level starts with.
    Data::UserData& Saved() {
        // Loaded on the first call and kept, so edits made before Open are in the object the
        // context receives. They live in memory; nothing here writes them back to the store.
        if (!userData) userData = Data::UserData::Load(*engine.prefs);
        return *userData;
    }

    // Builds the scene and starts the context; `edit` may change the scene data first.
    void Open(const std::function<void(nlohmann::ordered_json&)>& edit = {}) {
        // Parsed anew for each Open, so what `edit` changes stays within this one level.
        auto json = LevelSceneJson();
        if (edit) edit(json);
        // Called for its side effect: a test that never touched the saved state would otherwise
        // bind a null `userData`.
        Saved();
        // The reader turns the "type" names of the JSON into components through this registry. It
        // needs both sets, since the scene mixes engine types such as Image with game types such
        // as SmoothieView.
        registry = Engine::ComponentRegistry::WithEngineComponents();
        App::RegisterGameComponents(registry);
        engine.runtime->SetBuildScenes({"level"});
        // The factory is kept by the runtime after Open returns, so it holds its own copy of the
        // JSON. The registry and assets are reached through `this` and must live as long as the
        // runtime does.
        engine.runtime->SetSceneFactory(
            [this, json](Engine::Runtime& rt, const std::string& name, int index) {
                auto scene = std::make_unique<Engine::Scene>(rt, name, index);
                Engine::SceneReader reader(*scene, engine.assets, registry, "level.json");
                reader.Build(json);
                return scene;
            });
        // A fatal gtest assertion returns from Open alone, not from the test that called it. The
        // pointers set further down then stay null, so a test that must stop as well has to check
        // HasFatalFailure.
        ASSERT_TRUE(engine.runtime->LoadSceneNow("level"));
        scene = engine.runtime->ActiveScene();
        // `visual` lands in visualSettings and `catalogue` in ingredientSettings; the order
        // follows the Bindings struct.
        context = std::make_unique<LevelContext>(
            scene->Root(), LevelContext::Bindings{userData, visual, catalogue, matchSettings, store});
        // Added before Start so that events dispatched while the context starts are recorded too.
        // Counts taken later include them unless the test clears `events` first.
        context->Dispatcher().AddObserver([this](const Core::EventRecord& r) { events.push_back(r); });
        context->Start();
        glass = scene->Root().GetComponentInChildren<DefaultNamespace::SmoothieView>();
        ASSERT_TRUE(glass);
        // The cast gives null both when the glass has no mediator and when it has one of another
        // class, so the check below covers both cases.
        mediator = dynamic_cast<DefaultNamespace::SmoothieMediator*>(context->MediatorOfView(*glass));
        ASSERT_TRUE(mediator);
        tracker = context->GetInjector().Get<DefaultNamespace::ISmoothieGoalController>();
    }

    // What the level start does for the glass: the tracker takes the goal, the views hear of it.
    void StartGoal(std::vector<Data::GoalConfig> goals) {
        // The tracker is set up before the event goes out, so a listener that asks it about the
        // goal finds the new layers already there. `goals` is used twice and must not be moved
        // into the first call.
        tracker->Init(goals);
        context->Dispatcher().Dispatch<GameEvent::GoalsGenerated>(goals);
    }
    // `type` should be Apple, Banana or Kiwi, the ones MakeCatalogue puts in the catalogue.
    Data::GoalConfig Layer(IngredientType type, float persent) {
        return {catalogue->GetIngredient(type), persent};
    }

    // Dispatches the event directly, with no button and no check of price or coins. Click(Kiwi,
    // true) therefore announces an available Kiwi although its price is 30; the test decides what
    // `available` says.
    void Click(IngredientType type, bool available) {
        context->Dispatcher().Dispatch<GameEvent::IngredientClick>(Data::IngredientClick(type, available));
    }
    void Select(IngredientType type) { Click(type, true); }

    // Read at the moment of the call, so a press and its later release each aim at where the glass
    // stands then.
    Engine::Vec2 GlassPoint() const { return glass->Object().WorldPosition(); }
    // Only queues the event, so run Frames afterwards for the level to react. A different
    // `pointer` number stands for another finger, and Release needs the same number to lift the
    // same one.
    void Press(int pointer = 0) {
        engine.runtime->QueuePointer(Engine::Runtime::PointerAction::Down, GlassPoint(), pointer);
    }
    void Release(int pointer = 0) {
        engine.runtime->QueuePointer(Engine::Runtime::PointerAction::Up, GlassPoint(), pointer);
    }

    // Passes FRAME explicitly because EngineFixture's own default is 1/60 s. With it, Frames(64)
    // is exactly one second.
    void Frames(int n) { engine.Frames(n, FRAME); }
    // Runs frames until `done` holds or `limit` frames have passed; returns the frames run.
    int FramesUntil(const std::function<bool()>& done, int limit) {
        // The condition is tested before the first frame, so one that already holds returns 0 and
        // no time passes. With a limit of 10, a condition met after three frames returns 3. A
        // result equal to the limit is ambiguous, as the condition may have come true on the last
        // frame or not at all; check it again in that case.
        int n = 0;
        while (!done() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }

    // Counts from the start of the context, not from the last action of the test.
    size_t Count(GameEvent e) const {
        size_t n = 0;
        for (const auto& r : events)
            if (r.type == e) ++n;
        return n;
    }
    std::vector<GameEvent> Types() const {
        // Keeps the order of dispatch and any repeats, so a test can compare whole sequences.
        std::vector<GameEvent> out;
        for (const auto& r : events) out.push_back(r.type);
        return out;
    }
    std::vector<float> Squeezes() const {
        // The amounts carried by JuiceSqueezed, oldest first. The type is checked before the
        // payload is dereferenced, because records of other events do not carry this one.
        std::vector<float> out;
        for (const auto& r : events)
            if (r.type == GameEvent::JuiceSqueezed) out.push_back(*r.Payload<GameEvent::JuiceSqueezed>());
        return out;
    }
    size_t DropsInGlass() const {
        // Walks the children of the spawner's drop parent, which the scene sets to
        // Level/Glass/Drops. Position is not looked at, so an active drop that has left the glass
        // still counts while it hangs there. Inactive and destroyed drops are left out, since
        // either may still be among the children.
        size_t n = 0;
        for (const auto& child : glass->Spawner()->DropParent().Children())
            if (child->GetComponent<Physics::Rigidbody2D>() && child->ActiveSelf() && !child->IsDestroyed())
                ++n;
        return n;
    }
    // The whole line must match, not a part of it, and only lines of level Error are searched.
    bool Logged(const std::string& line) const {
        for (const auto& e : errors)
            if (e == line) return true;
        return false;
    }
    // Searches the lines of every level except Error, again for an exact match.
    bool LoggedInfo(const std::string& line) const {
        for (const auto& i : infos)
            if (i == line) return true;
        return false;
    }

    // Declared first, so it is constructed before the members that depend on its folder and is
    // destroyed after them.
    TestSupport::EngineFixture engine;
    Engine::ComponentRegistry registry;
    std::shared_ptr<Data::UserData> userData;
    std::shared_ptr<::VisualSettings> visual;
    std::shared_ptr<Data::IngredientSettings> catalogue;
    std::shared_ptr<Data::MatchSettings> matchSettings;
    std::shared_ptr<Data::StoreConfig> store;
    // The very sprite the storage returns for "glass_straw", so a test can compare it with the one
    // shown on the glass.
    Engine::SpritePtr strawSprite;
    // Owned by the runtime. This pointer, `glass` and `mediator` are null until Open and are not
    // owned here.
    Engine::Scene* scene = nullptr;
    std::unique_ptr<LevelContext> context;
    DefaultNamespace::SmoothieView* glass = nullptr;
    DefaultNamespace::SmoothieMediator* mediator = nullptr;
    std::shared_ptr<DefaultNamespace::ISmoothieGoalController> tracker;
    // Records in order of dispatch, filled by the observer that Open adds.
    std::vector<Core::EventRecord> events;
    std::vector<std::string> errors;
    std::vector<std::string> infos;

  private:
    // Apple and Banana are free, Kiwi costs coins; each has six mashing frames on disk, frame k of
    // a 4 x 4 picture filled with grey level 10 k.
    void MakeCatalogue() {
        namespace fs = std::filesystem;
        // Frames are stored by platform, so the folder name is asked of the same helper class for
        // the platform the test runs on and not written out here.
        const std::string platform =
            Data::PlatformExtension::FolderName(Data::PlatformExtension::GetRuntimeOrEditorPlatform());
        // The ingredient is made before its files because its own FrameSetName decides the folder
        // they go to.
        auto make = [&](IngredientType type, std::uint16_t price, Engine::Color juice) {
            auto ingredient = std::make_shared<Data::Ingredient>(type, price, Data::IngredientImage(juice));
            ingredient->SetStreamingAssetsPath(engine.assets.StreamingAssetsPath());
            const fs::path folder =
                fs::path(engine.assets.StreamingAssetsPath()) / platform / ingredient->FrameSetName();
            fs::create_directories(folder);
            for (int k = 0; k < FRAMES_PER_INGREDIENT; ++k) {
                Engine::Texture frame(4, 4);
                // The number of the type is added to ten times the frame number, so the same frame
                // of two ingredients differs in grey. A type numbered 2 would give 32 for frame 3.
                // The last frame adds 50, so type numbers up to 205 still fit a byte.
                const auto grey = static_cast<std::uint8_t>(10 * k + static_cast<int>(type));
                for (auto& p : frame.Pixels()) p = {grey, grey, grey, 255};
                char name[16];
                // Two digits with a leading zero keep the order by name the same as the order by
                // number.
                std::snprintf(name, sizeof name, "%02d.png", k);
                Engine::SavePng(frame, (folder / name).string());
            }
            return ingredient;
        };
        // All three ingredients go into the first list and the other two stay empty, so a case
        // that needs a second group has to build its own settings.
        catalogue = std::make_shared<Data::IngredientSettings>(
            std::vector<Data::IngredientPtr>{make(IngredientType::Apple, 0, APPLE_JUICE),
                                             make(IngredientType::Banana, 0, BANANA_JUICE),
                                             make(IngredientType::Kiwi, KIWI_PRICE, KIWI_JUICE)},
            std::vector<Data::IngredientPtr>{}, std::vector<Data::IngredientPtr>{});
    }

    // One glass lot with a picture ("glass_straw"), one without ("glass_lemon").
    void MakeStore() {
        // Only "glass_straw" is added to the atlas. "glass_lemon" is a lot in the store and has a
        // spot in the scene, yet has no sprite, which gives tests the case of a decoration without
        // a picture.
        auto atlas = std::make_shared<Engine::SpriteAtlas>("store_glasses_main");
        atlas->Add(Engine::MakeSprite("glass_straw", std::make_shared<Engine::Texture>(8, 8)));
        auto sprites = std::make_shared<Data::SpriteStorage>(std::vector<Engine::SpriteAtlasPtr>{atlas});
        strawSprite = (*sprites)["glass_straw"];
        // The lot names must equal the `_id` values under `_decorationPositions` in the scene
        // JSON, as the names are what ties a lot to its spot on the glass. One storage serves for
        // both sprite arguments.
        Data::Config glasses(Data::StoreType::Glasses,
                             {Data::StoreLot("glass_straw", 100), Data::StoreLot("glass_lemon", 150)},
                             sprites, sprites);
        store = std::make_shared<Data::StoreConfig>(std::vector<Data::Config>{glasses}, 4);
    }

    // What AddSink returned, kept so that the destructor removes this fixture's sink and no other.
    int logSink_ = 0;
};

}  // namespace BlendingTest
