/*
 * Merges the sprites of several atlases into one map, so that a caller finds a picture without
 * knowing its atlas. The constructor fills the map through Rebuild, and look-ups read the map
 * alone.
 */
#include "data/SpriteStorage.h"

#include "data/SettingsReader.h"

namespace Data {

SpriteStorage::SpriteStorage(std::vector<Engine::SpriteAtlasPtr> atlases) : atlases_(std::move(atlases)) {
    Rebuild();
}

std::shared_ptr<SpriteStorage> SpriteStorage::Load(Engine::Assets& assets, std::string_view name) {
    return FromJson(SettingsNode::Open(assets, name), assets);
}

std::shared_ptr<SpriteStorage> SpriteStorage::FromJson(const SettingsNode& node, Engine::Assets& assets) {
    std::vector<Engine::SpriteAtlasPtr> atlases;
    for (const SettingsNode& e : node["_atlases"].Elements())
        if (auto atlas = e.Atlas(assets)) atlases.push_back(std::move(atlas));
    return std::make_shared<SpriteStorage>(std::move(atlases));
}

void SpriteStorage::Rebuild() {
    // Needed because emplace keeps an existing entry, so old sprites would otherwise win over the
    // current ones.
    sprites_.clear();
    for (const auto& atlas : atlases_) {
        if (!atlas) continue;
        // The atlas hands out copies named "<name>(Clone)"; the first atlas holding a name wins.
        for (auto& sprite : atlas->GetSprites()) sprites_.emplace(sprite->name, sprite);
    }
}

Engine::SpritePtr SpriteStorage::operator[](std::string_view spriteName) const {
    if (spriteName.empty()) return nullptr;
    // Looking up "kiwi" searches for "kiwi(Clone)", so pass the name without the suffix.
    const auto it = sprites_.find(std::string(spriteName) + "(Clone)");
    return it == sprites_.end() ? nullptr : it->second;
}

}  // namespace Data
