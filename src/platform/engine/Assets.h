#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"

struct stat;

namespace Engine {

// The game's read-only asset folder:
//   settings/<Name>.json   settings assets
//   scenes/<name>.json     scene layouts
//   atlases/<name>/*.png   sprite atlases (one sprite per file)
//   art/...                single images
//   sounds/*.wav           sound clips
//   fonts/                 fonts
//   streaming/<Platform>/  streaming assets (ingredient frame sets: <lower>_ingredient/NN.png)
// Loaded atlases and textures are cached for the run, as an engine keeps loaded assets.
class Assets {
  public:
    explicit Assets(std::string root);
    ~Assets();
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const;
    std::string StreamingAssetsPath() const { return Path("streaming"); }

    // Parsed JSON of a file under the root, ordered keys kept. Throws AssetError on a missing file
    // or malformed JSON (the message names the file).
    nlohmann::ordered_json LoadJson(const std::string& relative) const;
    // The same, shared and read-only: parsed once while the file stays as it is.
    std::shared_ptr<const nlohmann::ordered_json> LoadJsonShared(const std::string& relative) const;

    // One value of type T shared by everything that uses these assets, made on first use and kept
    // while they live: what every scene works out alike from the assets (a mask's alpha over a grid).
    template <class T>
    T& Kept() const {
        std::shared_ptr<void>& slot = kept_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *std::static_pointer_cast<T>(slot);
    }

    // What `parse()` makes of the file at `path` (a full path), kept while the file's size and
    // modification time stay the same: a reload of a scene does not parse its layout and settings
    // again. A parse that throws is not kept. Values are shared, so they must not be changed.
    template <class T, class Parse>
    std::shared_ptr<const T> Parsed(const std::string& path, Parse&& parse) const {
        const Key key{path, std::type_index(typeid(T))};
        Stamp stamp;
        const bool stamped = StampOf(path, stamp);
        if (stamped)
            if (auto it = parsed_.find(key); it != parsed_.end() && it->second.stamp == stamp)
                return std::static_pointer_cast<const T>(it->second.value);
        std::shared_ptr<const T> value = parse();
        if (stamped && value) parsed_[key] = {value, stamp};
        return value;
    }

    // nullptr (and an error log line) when the atlas folder does not exist.
    SpriteAtlasPtr LoadAtlas(std::string_view name);
    // A texture under the root (e.g. "art/glass.png"); nullptr when missing.
    TexturePtr LoadTexture(const std::string& relative);
    // A sprite made from a whole image file; nullptr when missing.
    SpritePtr LoadSprite(const std::string& relative);

    bool Exists(const std::string& relative) const;

    // A *.png file of a folder as OpenPng reads its header: its size, or 0 x 0 when it is no
    // readable PNG.
    struct FolderPicture {
        std::string path;
        std::string name;  // the file's stem
        int width = 0;
        int height = 0;
        bool Readable() const { return width > 0 && height > 0; }
    };
    // The *.png files of `folder` (a full path) in name order, kept while the folder and each of
    // its pictures stay as they are (size and modification time): a frame set asked for at every
    // level start is listed and its headers read once. Empty when there is no such folder.
    std::shared_ptr<const std::vector<FolderPicture>> FolderPictures(const std::string& folder) const;

    // While a load scope lives (a scene load), each file is looked at on the disk once: a file
    // read again in the same load is taken as unchanged. A later load looks again. Scopes nest.
    class LoadScope {
      public:
        explicit LoadScope(const Assets& assets) : assets_(assets) {
            if (assets_.loadDepth_++ == 0) assets_.OpenRoot();
        }
        ~LoadScope() {
            if (--assets_.loadDepth_ == 0) assets_.EndLoad();
        }
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

      private:
        const Assets& assets_;
    };

  private:
    struct Stamp {
        std::int64_t seconds = 0;
        std::int64_t nanoseconds = 0;
        std::int64_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    using Key = std::pair<std::string, std::type_index>;
    struct ParsedEntry {
        std::shared_ptr<const void> value;
        Stamp stamp;
    };
    bool FileStamp(const std::string& path, Stamp& stamp, bool folder = false) const;
    // While a load scope lives, files under the root are looked at from the root folder opened
    // at its start: a short walk from there instead of the whole path each time.
    void OpenRoot() const;
    // stat() of a full path, from the open root folder where the path lies under the root.
    int Stat(const std::string& path, struct stat& st) const;
    void EndLoad() const;
    // FileStamp, remembered for the rest of a load scope.
    bool StampOf(const std::string& path, Stamp& stamp) const;

    std::string root_;
    mutable int loadDepth_ = 0;
    mutable int rootFolder_ = -1;
    struct Seen {
        bool exists = false;
        Stamp stamp;
    };
    mutable std::map<std::string, Seen> seen_;
    mutable std::map<Key, ParsedEntry> parsed_;
    mutable std::map<std::type_index, std::shared_ptr<void>> kept_;
    static constexpr std::int64_t SETTLED_SECONDS = 2;
    struct FolderEntry {
        Stamp stamp;
        std::vector<Stamp> pictureStamps;
        std::shared_ptr<const std::vector<FolderPicture>> pictures;
    };
    mutable std::map<std::string, FolderEntry> folders_;
    std::map<std::string, SpriteAtlasPtr, std::less<>> atlases_;
    std::map<std::string, TexturePtr> textures_;
};

struct AssetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the running platform is called, as the engine reports it ("Linux" on this desktop build,
// "Android" and "iOS" on phones). Streaming assets are grouped by this name.
std::string RuntimePlatformName();

}  // namespace Engine
