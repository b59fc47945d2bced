#include "platform/engine/Assets.h"

#include <SDL.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"

namespace Engine {

Assets::Assets(std::string root) : root_(std::move(root)) {}

std::string Assets::Path(const std::string& relative) const {
    if (root_.empty()) return relative;
    return root_ + "/" + relative;
}

nlohmann::ordered_json Assets::LoadJson(const std::string& relative) const {
    return *LoadJsonShared(relative);
}

std::shared_ptr<const nlohmann::ordered_json> Assets::LoadJsonShared(const std::string& relative) const {
    return Parsed<nlohmann::ordered_json>(Path(relative), [&] {
        std::ifstream in(Path(relative), std::ios::binary);
        if (!in || std::filesystem::is_directory(Path(relative)))
            throw AssetError(relative + ": file not found");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto json = ParseJson(text.str(), error);
        if (!json) throw AssetError(relative + ": malformed JSON: " + error);
        return std::make_shared<const nlohmann::ordered_json>(std::move(*json));
    });
}

bool Assets::FileStamp(const std::string& path, Stamp& stamp) {
    // One stat call: this runs for every settings file at every level start.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp.seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    return true;
}

bool Assets::StampOf(const std::string& path, Stamp& stamp) const {
    if (loadDepth_ == 0) return FileStamp(path, stamp);
    auto it = seen_.find(path);
    if (it == seen_.end()) {
        Seen seen;
        seen.exists = FileStamp(path, seen.stamp);
        it = seen_.emplace(path, seen).first;
    }
    stamp = it->second.stamp;
    return it->second.exists;
}

SpriteAtlasPtr Assets::LoadAtlas(const std::string& name) {
    if (auto it = atlases_.find(name); it != atlases_.end()) return it->second;
    auto atlas = std::make_shared<SpriteAtlas>(name);
    if (!atlas->LoadFolder(Path("atlases/" + name))) {
        Log::Error("Atlas '" + name + "' not found");
        return nullptr;
    }
    atlases_[name] = atlas;
    return atlas;
}

TexturePtr Assets::LoadTexture(const std::string& relative) {
    if (auto it = textures_.find(relative); it != textures_.end()) return it->second;
    auto texture = OpenPng(Path(relative));
    if (!texture) return nullptr;
    texture->name = std::filesystem::path(relative).stem().string();
    textures_[relative] = texture;
    return texture;
}

SpritePtr Assets::LoadSprite(const std::string& relative) {
    auto texture = LoadTexture(relative);
    if (!texture) return nullptr;
    return MakeSprite(std::filesystem::path(relative).stem().string(), std::move(texture));
}

bool Assets::Exists(const std::string& relative) const {
    std::error_code ec;
    return std::filesystem::exists(Path(relative), ec);
}

std::string RuntimePlatformName() {
    // SDL names the platforms as the engine does: "Linux", "Android", "iOS", ...
    return SDL_GetPlatform();
}

}  // namespace Engine
