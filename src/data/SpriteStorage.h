#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Sprite.h"

namespace Data {

class SettingsNode;

// Sprites of several atlases by name. Atlases hand out copies named "<name>(Clone)"; the store
// keeps them under those names, and a look-up by "<name>" finds the copy of "<name>".
class SpriteStorage {
  public:
    SpriteStorage() = default;
    // Builds the map from the atlases in order; the first atlas holding a name wins.
    explicit SpriteStorage(std::vector<Engine::SpriteAtlasPtr> atlases);

    // Reads settings/<name>.json, {"_atlases": ["<atlas>", ...]}.
    static std::shared_ptr<SpriteStorage> Load(Engine::Assets& assets, std::string_view name);
    // The same record inside another asset.
    static std::shared_ptr<SpriteStorage> FromJson(const SettingsNode& node, Engine::Assets& assets);

    const std::vector<Engine::SpriteAtlasPtr>& Atlases() const { return atlases_; }
    const std::map<std::string, Engine::SpritePtr>& Sprites() const { return sprites_; }

    // nullptr for an empty name; otherwise the entry registered as spriteName + "(Clone)", or nullptr.
    Engine::SpritePtr operator[](std::string_view spriteName) const;

    // Rebuilds the map from the atlases.
    void Rebuild();

  private:
    std::vector<Engine::SpriteAtlasPtr> atlases_;
    std::map<std::string, Engine::SpritePtr> sprites_;
};

}  // namespace Data
