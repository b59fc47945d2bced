/*
 * Turns a folder's PNG files into sprites kept in a map by name, and answers lookups with fresh
 * Sprite objects. LoadFolder passes each readable image through MakeSprite to Add, where a later
 * sprite replaces an earlier one of the same name. A lookup copies the stored Sprite but shares
 * its texture, so renaming a copy leaves the atlas unchanged.
 */
#include "platform/engine/Sprite.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine/Log.h"

namespace Engine {

SpritePtr MakeSprite(std::string name, TexturePtr texture) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    // The size is read before the texture is moved away below; without a texture the rect keeps
    // its default.
    if (texture)
        s->rect = Rect{0.f, 0.f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    s->texture = std::move(texture);
    return s;
}

bool SpriteAtlas::LoadFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    std::vector<fs::path> files;
    // The extension match is case-sensitive, so "a.PNG" is skipped, and subfolders are not
    // entered.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    // Directory iteration has no specified order; sorting makes loading and error messages
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // Only the header is read now; the pixels when the sprite is first drawn.
        auto texture = OpenPng(file.string());
        if (!texture) {
            Log::Error("Unreadable image " + file.string());
            continue;
        }
        texture->name = file.stem().string();
        Add(MakeSprite(file.stem().string(), std::move(texture)));
    }
    return true;
}

void SpriteAtlas::Add(SpritePtr sprite) {
    if (!sprite) return;
    sprites_[sprite->name] = std::move(sprite);
}

SpritePtr SpriteAtlas::GetSprite(std::string_view name) const {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) return nullptr;
    auto copy = std::make_shared<Sprite>(*it->second);
    copy->name += "(Clone)";
    return copy;
}

SpritePtr SpriteAtlas::CopySprite(std::string_view name) const {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) return nullptr;
    return std::make_shared<Sprite>(*it->second);
}

std::vector<SpritePtr> SpriteAtlas::GetSprites() const {
    std::vector<SpritePtr> out;
    out.reserve(sprites_.size());
    for (const auto& [name, sprite] : sprites_) {
        auto copy = std::make_shared<Sprite>(*sprite);
        copy->name += "(Clone)";
        out.push_back(std::move(copy));
    }
    return out;
}

}  // namespace Engine
