/*
 * Reads the game's files under one root folder and remembers what it has read. JSON goes through
 * Parsed, atlases and textures are kept by name, and a folder's picture list is reused while its
 * stamps (time and size) still match. Stamps that StampOf takes during a load stay in seen_ until
 * EndLoad clears them, and until then the folder handle from OpenRoot serves the lookups.
 */
#include "platform/engine/Assets.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/Web.h"
#endif

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"

namespace Engine {

Assets::Assets(std::string root) : root_(std::move(root)) {}

Assets::~Assets() {
    if (rootFolder_ >= 0) ::close(rootFolder_);
}

// With an empty root the path stays relative; adding the slash would make it absolute.
std::string Assets::Path(const std::string& relative) const {
    if (root_.empty()) return relative;
    return root_ + "/" + relative;
}

// Returns a copy that the caller may change; LoadJsonShared avoids the copying.
nlohmann::ordered_json Assets::LoadJson(const std::string& relative) const {
    return *LoadJsonShared(relative);
}

std::shared_ptr<const nlohmann::ordered_json> Assets::LoadJsonShared(const std::string& relative) const {
    return Parsed<nlohmann::ordered_json>(Path(relative), [&] {
        std::ifstream in(Path(relative), std::ios::binary);
        // Opening a folder as a stream can succeed, so folders are ruled out separately.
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

// The handle lets Stat look up names relative to the root. If opening fails, rootFolder_ stays
// negative and Stat uses the full path.
void Assets::OpenRoot() const {
    if (rootFolder_ < 0 && !root_.empty())
        rootFolder_ = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Forgetting the stamps lets later calls see files changed since. rootFolder_ goes back to -1 so
// that the destructor does not close the handle twice and OpenRoot can open it again.
void Assets::EndLoad() const {
    seen_.clear();
    if (rootFolder_ >= 0) ::close(rootFolder_);
    rootFolder_ = -1;
}

// With root data, data/ui/a.png is looked up as ui/a.png below the handle. A second slash after
// the root is excluded, since data//ui would leave /ui, an absolute path for which fstatat ignores
// the folder.
int Assets::Stat(const std::string& path, struct stat& st) const {
    const bool underRoot = rootFolder_ >= 0 && path.size() > root_.size() + 1 &&
                           path.compare(0, root_.size(), root_) == 0 && path[root_.size()] == '/' &&
                           path[root_.size() + 1] != '/';
    return underRoot ? ::fstatat(rootFolder_, path.c_str() + root_.size() + 1, &st, 0)
                     : ::stat(path.c_str(), &st);
}

bool Assets::FileStamp(const std::string& path, Stamp& stamp, bool folder) const {
    // One stat call: this runs for every settings file at every level start.
    struct stat st {};
    if (Stat(path, st) != 0 || !(folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))) return false;
    stamp.seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    // The size can tell apart two versions written within the same time step.
    stamp.size = static_cast<std::int64_t>(st.st_size);
    return true;
}

// Within a load each path goes to the disk once, and a missing file is remembered as missing too.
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

std::shared_ptr<const std::vector<Assets::FolderPicture>> Assets::FolderPictures(
    const std::string& folder) const {
    namespace fs = std::filesystem;
    // A folder's time changes when a file is added, removed or renamed in it; a file written
    // over in place changes only its own.
    Stamp stamp;
    if (!FileStamp(folder, stamp, true)) {
#ifdef __EMSCRIPTEN__
        // Not fetched yet: the page brings it.
        Web::WantAssets(folder);
#endif
        folders_.erase(folder);
        return std::make_shared<const std::vector<FolderPicture>>();
    }
    if (auto it = folders_.find(folder); it != folders_.end() && it->second.stamp == stamp) {
        const FolderEntry& entry = it->second;
        bool same = true;
        // Stops at the first picture that is gone or changed; pictureStamps has one entry per
        // picture, in the same order.
        for (size_t i = 0; i < entry.pictures->size() && same; ++i) {
            Stamp now;
            same = StampOf((*entry.pictures)[i].path, now) && now == entry.pictureStamps[i];
        }
        if (same) return entry.pictures;
    }
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == ".png") files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the list's order repeatable.
    std::sort(files.begin(), files.end());
    FolderEntry entry;
    entry.stamp = stamp;
    auto pictures = std::make_shared<std::vector<FolderPicture>>();
    pictures->reserve(files.size());
    entry.pictureStamps.reserve(files.size());
    for (const auto& file : files) {
        FolderPicture picture;
        picture.path = file.string();
        picture.name = file.stem().string();
        Stamp fileStamp;
        // The stamp is taken before the picture is opened, so a write in between leaves an old
        // stamp here and causes a new listing later.
        StampOf(picture.path, fileStamp);
        if (const auto texture = OpenPng(picture.path)) {
            picture.width = texture->Width();
            picture.height = texture->Height();
        }
        // A picture that cannot be opened stays in the list with its default size, which keeps the
        // two lists parallel.
        pictures->push_back(std::move(picture));
        entry.pictureStamps.push_back(fileStamp);
    }
    entry.pictures = std::move(pictures);
    // File times move in coarse steps: a change made within a moment of this listing could leave
    // the times as they are now, so a folder or picture that changed that recently is listed
    // again next time.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    bool settled = now - entry.stamp.seconds >= SETTLED_SECONDS;
    for (const Stamp& s : entry.pictureStamps) settled = settled && now - s.seconds >= SETTLED_SECONDS;
    if (settled)
        folders_[folder] = entry;
    else
        folders_.erase(folder);
    return entry.pictures;
}

// Failures are not cached, so a missing atlas is looked for and logged again on each call.
SpriteAtlasPtr Assets::LoadAtlas(std::string_view name) {
    if (auto it = atlases_.find(name); it != atlases_.end()) return it->second;
    const std::string key(name);
    auto atlas = std::make_shared<SpriteAtlas>(key);
    if (!atlas->LoadFolder(Path("atlases/" + key))) {
        Log::Error("Atlas '" + key + "' not found");
        return nullptr;
    }
    atlases_[key] = atlas;
    return atlas;
}

// A cached texture is returned without checking the disk. The name is the file name without folder
// and extension: ui/button.png becomes button.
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

// Folders count as existing too.
bool Assets::Exists(const std::string& relative) const {
    struct stat st {};
    return Stat(Path(relative), st) == 0;
}

std::string RuntimePlatformName() {
    // SDL names the platforms as the engine does: "Linux", "Android", "iOS", ...
    return SDL_GetPlatform();
}

}  // namespace Engine
