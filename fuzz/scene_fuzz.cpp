// Feeds arbitrary text to the scene reader, parsed as scene files are: it must build the scene or
// refuse it with its one-line error, never crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Assets.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneReader.h"
#include "platform/storage/PreferenceStore.h"

namespace {

// The surroundings a scene needs, with preferences and data in a fresh temporary folder. Members
// are destroyed in reverse order, so the runtime goes before the stores and assets it refers to.
struct World {
    World() {
        std::string folder = (std::filesystem::temp_directory_path() / "blendora-scene-fuzz-XXXXXX").string();
        if (!mkdtemp(folder.data())) std::abort();
        data = std::make_unique<Storage::DataFolder>(folder);
        prefs = Storage::PreferenceStore::Open(folder);
        if (!prefs) std::abort();
        runtime = std::make_unique<Engine::Runtime>(assets, *prefs, *data);
    }
    Engine::Assets assets{BLENDORA_FUZZ_ASSETS};
    std::unique_ptr<Storage::DataFolder> data;
    std::unique_ptr<Storage::PreferenceStore> prefs;
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::ComponentRegistry registry = Engine::ComponentRegistry::WithEngineComponents();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Log::SetEcho(false);
    // Built on the first input and kept for the whole process, which spares each input the cost of
    // a new folder and runtime.
    static World world;
    std::string error;
    const auto json = Engine::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!json) return 0;
    // A new scene for each input, so objects built from one text do not carry over to the next.
    Engine::Scene scene(*world.runtime, "fuzz", 0);
    Engine::SceneReader reader(scene, world.assets, world.registry, "scenes/fuzz.json");
    try {
        // Only SceneError counts as a refusal. An exception of another type leaves the function
        // and is reported as a crash.
        reader.Build(*json);
    } catch (const Engine::SceneError& e) {
        if (std::string(e.what()).find('\n') != std::string::npos) __builtin_trap();
    }
    return 0;
}
