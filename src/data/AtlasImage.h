#pragma once
#include <string>

#include "platform/engine/Components.h"
#include "platform/engine/Sprite.h"

namespace Data {

// An image that takes its sprite from an atlas by name. The sprite is loaded when the object
// awakes in the scene and again whenever SpriteName is written; it is only set when the image, the
// atlas and a non-empty name are all present.
class AtlasImage : public Engine::Cloneable<AtlasImage> {
  public:
    Engine::Image* Image() const { return image_; }
    void SetImage(Engine::Image* image) { image_ = image; }
    const Engine::SpriteAtlasPtr& Atlas() const { return atlas_; }
    void SetAtlas(Engine::SpriteAtlasPtr atlas) { atlas_ = std::move(atlas); }

    const std::string& SpriteName() const { return spriteName_; }
    void SetSpriteName(std::string name);

    void Awake() override;
    // Scene fields: "image" (path of the object with the Image), "atlas" (atlas name),
    // "spriteName".
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;
    void RemapReferences(const Engine::CloneMap& map) override;

  private:
    void LoadSprite();

    Engine::Image* image_ = nullptr;
    Engine::SpriteAtlasPtr atlas_;
    std::string spriteName_;
};

}  // namespace Data
