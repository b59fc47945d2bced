#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/storage/PreferenceStore.h"
#include "support/TempDir.h"

namespace TestSupport {

// A real engine over a temporary data folder: preference store, assets folder and runtime.
struct EngineFixture {
    explicit EngineFixture(std::string assetsRoot = "")
        : assets(assetsRoot.empty() ? dir.Path() : assetsRoot),
          folder(dir.Path()),
          prefs(Storage::PreferenceStore::Open(dir.Path())),
          runtime(std::make_unique<Engine::Runtime>(assets, *prefs, folder)) {}

    // Builds scenes with `build(scene)`; scene names map to indices in order.
    void UseScenes(std::vector<std::string> names, std::function<void(Engine::Scene&)> build) {
        runtime->SetBuildScenes(std::move(names));
        runtime->SetSceneFactory([build](Engine::Runtime& rt, const std::string& name, int index) {
            auto scene = std::make_unique<Engine::Scene>(rt, name, index);
            build(*scene);
            scene->AwakeAll();
            return scene;
        });
    }
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) runtime->Tick(dt);
    }

    TempDir dir;
    Engine::Assets assets;
    Storage::DataFolder folder;
    std::unique_ptr<Storage::PreferenceStore> prefs;
    std::unique_ptr<Engine::Runtime> runtime;
};

}  // namespace TestSupport
