/*
 * Puts a named atlas sprite on an Image. Load only records the image, atlas and name; LoadSprite
 * assigns the sprite, on Awake and on each SetSpriteName.
 */
#include "data/AtlasImage.h"

#include "platform/engine/Assets.h"
#include "platform/engine/SceneReader.h"

namespace Data {

void AtlasImage::SetSpriteName(std::string name) {
    spriteName_ = std::move(name);
    LoadSprite();
}

void AtlasImage::Awake() {
    LoadSprite();
}

void AtlasImage::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    image_ = fields.contains("image") ? &reader.Ref<Engine::Image>(fields, "image") : nullptr;
    const auto atlasName = reader.Get<std::string>(fields, "atlas", "");
    // Cleared first, so loading again without an atlas name does not keep the earlier atlas.
    atlas_ = nullptr;
    if (!atlasName.empty()) {
        atlas_ = reader.GetAssets().LoadAtlas(atlasName);
        if (!atlas_) reader.Fail("atlas", "names the atlas '" + atlasName + "', which does not exist");
    }
    spriteName_ = reader.Get<std::string>(fields, "spriteName", "");
}

void AtlasImage::RemapReferences(const Engine::CloneMap& map) {
    image_ = map.Remap(image_);
}

void AtlasImage::LoadSprite() {
    // If one of the three is absent, the image keeps the sprite it already has.
    if (image_ && atlas_ && !spriteName_.empty()) image_->sprite = atlas_->GetSprite(spriteName_);
}

}  // namespace Data
