#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Prefetcher.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Services.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Time.h"

namespace Storage {
class PreferenceStore;
class DataFolder;
}  // namespace Storage

namespace Engine {

// The engine: the frame loop, the scene manager, time, routines and pointer routing. Backends drive
// it with Tick and draw the scenes it holds. Its services are the devices of this run (haptic
// device, ...), looked up by type.
class Runtime : public Services {
  public:
    using SceneFactory =
        std::function<std::unique_ptr<Scene>(Runtime&, const std::string& name, int buildIndex)>;

    Runtime(Assets& assets, Storage::PreferenceStore& prefs, Storage::DataFolder& dataFolder);
    ~Runtime();

    Assets& GetAssets() { return assets_; }
    Storage::PreferenceStore& Prefs() { return prefs_; }
    Storage::DataFolder& Data() { return dataFolder_; }
    TimeState& Time() { return time_; }
    RoutineRunner& Routines() { return routines_; }
    // Work from other threads, run at the start of the next frame.
    MainThreadQueue& MainThread() { return mainThread_; }
    // Decodes pictures ahead off the main thread; what it decoded is handed over at the start of
    // every frame.
    Prefetcher& Pictures() { return prefetcher_; }

    // Scene set-up: the scenes of the build in index order and the builder that makes one.
    void SetBuildScenes(std::vector<std::string> names) { buildScenes_ = std::move(names); }
    const std::vector<std::string>& BuildScenes() const { return buildScenes_; }
    void SetSceneFactory(SceneFactory factory) { factory_ = std::move(factory); }
    // The pictures a scene shows as it opens, listed from its file without building it.
    using ScenePictures = std::function<std::vector<TexturePtr>(const std::string& name)>;
    void SetScenePictures(ScenePictures pictures) { scenePictures_ = std::move(pictures); }
    // Decodes and uploads ahead (between frames, kept ready until the next scene change) the
    // pictures the scene `name` shows as it opens; returns them (empty when none are known).
    std::vector<TexturePtr> PrepareScene(const std::string& name);

    // Replace the active scene at the end of the current frame (the next one when no frame runs),
    // so the code that asks never runs inside a scene that has already ended.
    void LoadScene(int buildIndex);
    void LoadScene(const std::string& name);
    // Replace the active scene now. False (with an error line) when the scene cannot be built.
    // Called during a frame it waits for the frame's end, as LoadScene does.
    bool LoadSceneNow(const std::string& name);
    Scene* ActiveScene() { return active_.get(); }
    // Objects that survive scene loads live here.
    Scene& PersistentScene() { return *persistent_; }
    void DontDestroyOnLoad(GameObject& object);
    int SceneLoads() const { return sceneLoads_; }
    // False from a scene load until the new scene's first step has run its starts: a frame
    // drawn before then would show the scene as its data file left it (the loop does not draw it).
    bool SceneStarted() const { return sceneStarted_; }
    // Whether a frame has made the started scene's first picture ready (the loop marks it); the
    // scene is shown from the frame after that one.
    bool ScenePrepared() const { return preparedLoads_ == sceneLoads_; }
    void MarkScenePrepared() { preparedLoads_ = sceneLoads_; }

    // Pointer input in canvas coordinates, delivered at the start of the next frame.
    enum class PointerAction { Down, Up, Move };
    void QueuePointer(PointerAction action, Vec2 canvasPosition, int pointerId = 0);
    // Ends every press now, as a cancelled touch: the pressed objects get their pointer-up (no
    // click), and the rest of those presses goes nowhere. Used when something takes the screen.
    void CancelPresses();
    // Something holds the whole screen (a full-screen ad): until it lets go, this frame's raw
    // pointer input is not reported to the game; routed presses still reach what is hit.
    void HoldScreen(const void* holder) { screenHolder_ = holder; }
    void ReleaseScreen(const void* holder) {
        if (screenHolder_ == holder) screenHolder_ = nullptr;
    }
    bool ScreenHeld() const { return screenHolder_ != nullptr; }

    // The app went to the background (minimised) or came back. Listeners hear each change once.
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return applicationPaused_; }
    Signal<bool> ApplicationPause;

    // The raw pointer input delivered at the start of this frame, in order (for components that
    // read the pointer themselves rather than through hits).
    struct PointerInput {
        PointerAction action;
        Vec2 position;
        int id;
    };
    const std::vector<PointerInput>& PointerInputThisFrame() const { return framePointers_; }

    // Sees each step at its edges: a replay's recorder reads the input a step takes, its player
    // puts the recorded input in its place.
    class StepHook {
      public:
        virtual ~StepHook() = default;
        // Step `step` (its frame count) is about to take `pointers`, which the hook may replace.
        virtual void BeforeStep(std::int64_t step, std::deque<PointerInput>& pointers) = 0;
        virtual void AfterStep(std::int64_t step) = 0;
        // The device reports a pause change; false drops it (a replay brings its own).
        virtual bool PauseChange(bool paused) = 0;
    };
    void SetStepHook(StepHook* hook) { stepHook_ = hook; }

    // One drawn frame that took `realDelta` seconds of real time: adds it to the time not yet
    // simulated and runs a Tick of FIXED_STEP for every whole step in it, at most
    // MAX_STEPS_PER_FRAME (the time beyond is dropped). A fast display runs no step in some
    // frames; a slow one several. A step that loads a scene is the frame's last, so that the
    // scene's build and its start fall in two frames: the next frame takes the time left over.
    // Returns the steps run.
    int Frame(double realDelta);
    // Simulated time that the next Frame calls will step through.
    double PendingTime() const { return pending_; }

    // One simulation step of `realDelta` seconds: input, physics, Start/Update, routines,
    // LateUpdate, destruction, scene change.
    void Tick(double realDelta);
    bool InFrame() const { return inFrame_; }
    // Steps run since start-up. Each step keeps, for every active object, its placement as the
    // step began, so that a frame drawn between steps can show what moves part of the way
    // (GameObject::BlendedLocalMatrix); the simulation does not read it.
    std::uint64_t Steps() const { return steps_; }
    // How far the time not yet simulated reaches into the next step (0..1).
    float StepShare() const;

    // Top-most object under a canvas point that takes pointer hits (active image or button).
    GameObject* HitTest(Vec2 canvasPosition);
    // Whether a finger (or the mouse button) that went down on `object` or on anything inside it is
    // still down.
    bool PressHeldWithin(const GameObject& object) const;
    // The scenes from bottom to top as they are drawn and hit-tested: the active scene, then the
    // persistent one above it.
    std::vector<Scene*> ScenesInDrawOrder();
    // Called by scenes for every object they delete, so no press keeps pointing at it.
    void ObjectDestroyed(const GameObject& object);

    // Fatal start-up or scene errors stop the loop with this code.
    void RequestQuit(int exitCode) {
        quit_ = true;
        exitCode_ = exitCode;
    }
    bool QuitRequested() const { return quit_; }
    int ExitCode() const { return exitCode_; }

  private:
    void DeliverPointers();
    GameObject* PointerTarget(GameObject* hit) const;
    GameObject* GestureTarget(GameObject* hit) const;
    void PerformSceneChange();
    int RunSteps(double realDelta);
    std::string SceneName(int buildIndex) const;

    Prefetcher prefetcher_;
    Assets& assets_;
    Storage::PreferenceStore& prefs_;
    Storage::DataFolder& dataFolder_;
    TimeState time_;
    RoutineRunner routines_{time_};
    MainThreadQueue mainThread_;
    std::vector<std::string> buildScenes_;
    SceneFactory factory_;
    ScenePictures scenePictures_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::string pendingScene_;
    bool hasPending_ = false;
    bool inFrame_ = false;
    std::uint64_t steps_ = 0;
    std::vector<GameObject*> keepStack_;
    void KeepStepStart();
    int sceneLoads_ = 0;
    int preparedLoads_ = 0;
    bool sceneStarted_ = true;
    std::deque<PointerInput> pointers_;
    std::vector<PointerInput> framePointers_;
    struct Press {
        int id;
        GameObject* target;   // takes down/up/click; may be null when only a gesture handler is hit
        GameObject* gesture;  // nearest object above the hit that handles gestures, or null
    };
    std::vector<Press> presses_;
    bool quit_ = false;
    int exitCode_ = 0;
    bool applicationPaused_ = false;
    const void* screenHolder_ = nullptr;
    double pending_ = 0.0;
    StepHook* stepHook_ = nullptr;
};

}  // namespace Engine
