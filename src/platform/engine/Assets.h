#pragma once
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"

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

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const;
    std::string StreamingAssetsPath() const { return Path("streaming"); }

    // Parsed JSON of a file under the root, ordered keys kept. Throws AssetError on a missing file
    // or malformed JSON (the message names the file).
    nlohmann::ordered_json LoadJson(const std::string& relative) const;

    // nullptr (and an error log line) when the atlas folder does not exist.
    SpriteAtlasPtr LoadAtlas(const std::string& name);
    // A texture under the root (e.g. "art/glass.png"); nullptr when missing.
    TexturePtr LoadTexture(const std::string& relative);
    // A sprite made from a whole image file; nullptr when missing.
    SpritePtr LoadSprite(const std::string& relative);

    bool Exists(const std::string& relative) const;

  private:
    std::string root_;
    std::map<std::string, SpriteAtlasPtr> atlases_;
    std::map<std::string, TexturePtr> textures_;
};

struct AssetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the running platform is called, as the engine reports it ("Linux" on this desktop build,
// "Android" and "iOS" on phones). Streaming assets are grouped by this name.
std::string RuntimePlatformName();

}  // namespace Engine
