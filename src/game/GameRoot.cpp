#include "game/GameRoot.h"

#include <algorithm>
#include <exception>

#include "game/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

GameRoot::GameRoot() = default;
GameRoot::~GameRoot() = default;

void GameRoot::Awake() {
    context_ = std::make_unique<GameContext>(Object());
    // The context starts once every object of the scene is awake, so each view is ready when its
    // mediator registers. A start-up failure (a broken settings asset) ends the run with its one line.
    GetScene().RunAfterAwake([this] {
        try {
            context_->Start();
        } catch (const std::exception& e) {
            Engine::Log::Error(e.what());
            GetRuntime().RequestQuit(2);
        } catch (...) {
            Engine::Log::Error("The level could not start");
            GetRuntime().RequestQuit(2);
        }
    });
}

void GameRoot::OnDestroy() {
    context_.reset();
}

void GameRoot::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    const auto read = [&](const char* field, std::vector<Engine::GameObject*>& out) {
        out.clear();
        if (!fields.contains(field)) return;
        const auto& paths = fields.at(field);
        if (!paths.is_array()) reader.Fail(field, "must be a list of object paths");
        for (const auto& path : paths) out.push_back(&reader.Object(path, field));
    };
    read("_prefetchSoon", soon_);
    read("_prefetchLater", later_);
}

void SplashView::Start() {
    const auto& scenes = GetRuntime().BuildScenes();
    if (std::find(scenes.begin(), scenes.end(), mainScene_) != scenes.end())
        pictures_ = GetRuntime().PrepareScene(mainScene_);
}

void SplashView::OnShown() {
    // A main scene that is not in the build would leave the splash up for ever.
    const auto& scenes = GetRuntime().BuildScenes();
    if (std::find(scenes.begin(), scenes.end(), mainScene_) == scenes.end()) {
        Engine::Log::Error("SplashView: _mainScene: the scene '" + mainScene_ + "' is not in the build");
        GetRuntime().RequestQuit(2);
        return;
    }
    // What the decoding thread has not reached yet is decoded now, on the splash's last frame
    // rather than the main scene's first; when it happens never depends on that thread's pace.
    for (const auto& picture : pictures_)
        if (!picture->HasUploadedCopy()) picture->PixelsToCopy();
    GetRuntime().LoadScene(mainScene_);
}

void SplashView::OnAnimationEvent(const std::string& method) {
    if (method == "OnShown") OnShown();
}

void SplashView::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    mainScene_ = reader.Get<std::string>(fields, "_mainScene", "");
    if (mainScene_.empty()) reader.Fail("_mainScene", "missing");
    const auto& scenes = reader.GetScene().GetRuntime().BuildScenes();
    if (!scenes.empty() && std::find(scenes.begin(), scenes.end(), mainScene_) == scenes.end())
        reader.Fail("_mainScene", "the scene '" + mainScene_ + "' is not in the build");
}

}  // namespace DefaultNamespace
