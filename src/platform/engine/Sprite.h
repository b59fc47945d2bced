#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Texture.h"

namespace Engine {

// A named region of a texture.
struct Sprite {
    std::string name;
    TexturePtr texture;
    Rect rect;  // in texture pixels, y up
};
using SpritePtr = std::shared_ptr<Sprite>;

SpritePtr MakeSprite(std::string name, TexturePtr texture);

// A set of named sprites. Like the engine's atlases it hands out copies whose names end in "(Clone)".
class SpriteAtlas {
  public:
    SpriteAtlas() = default;
    explicit SpriteAtlas(std::string name) : name_(std::move(name)) {}

    // Loads every *.png of a folder as a sprite named by the file's stem. Returns false when the
    // folder does not exist.
    bool LoadFolder(const std::string& folder);
    void Add(SpritePtr sprite);

    const std::string& Name() const { return name_; }
    size_t SpriteCount() const { return sprites_.size(); }
    // A copy of the sprite named `name` (its name then ends in "(Clone)"), or nullptr.
    SpritePtr GetSprite(std::string_view name) const;
    // A copy under the sprite's own name (what a scene's image holds); nullptr when absent.
    SpritePtr CopySprite(std::string_view name) const;
    // Copies of all sprites, in name order.
    std::vector<SpritePtr> GetSprites() const;

  private:
    std::string name_;
    std::map<std::string, SpritePtr, std::less<>> sprites_;
};
using SpriteAtlasPtr = std::shared_ptr<SpriteAtlas>;

}  // namespace Engine
