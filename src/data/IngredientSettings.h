#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/Identifiers.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Math.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"

namespace Data {

class SettingsNode;

// Platform numbers as the engine counts them (stored in the shop lots).
enum class RuntimePlatform : std::int32_t {
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    Android = 11,
    LinuxPlayer = 13,
    LinuxEditor = 16,
};

std::string_view RuntimePlatformName(RuntimePlatform p);  // "Android"; "" when not a member
std::optional<RuntimePlatform> RuntimePlatformFromName(std::string_view name);

class PlatformExtension {
  public:
    // The running platform; an editor reports Android instead of itself.
    static RuntimePlatform GetRuntimeOrEditorPlatform();
    // The platform number for an engine platform name ("Linux", "Android", "iOS", ...).
    static RuntimePlatform FromEngineName(std::string_view engineName);
    // Editors map to Android, players to themselves.
    static RuntimePlatform RuntimeOrEditor(RuntimePlatform p);
    // Name of the streaming-assets folder of a platform ("Linux", "Android", "iOS", ...).
    static std::string FolderName(RuntimePlatform p);
};

// Look of an ingredient: the authored juice colour and the icon taken from the icon atlas.
class IngredientImage {
  public:
    IngredientImage() = default;
    explicit IngredientImage(Engine::Color juiceColor, Engine::SpritePtr icon = nullptr)
        : juiceColor_(juiceColor), icon_(std::move(icon)) {}

    const Engine::Color& JuiceColor() const { return juiceColor_; }
    const Engine::SpritePtr& Icon() const { return icon_; }
    void SetIcon(Engine::SpritePtr icon) { icon_ = std::move(icon); }

  private:
    Engine::Color juiceColor_;
    Engine::SpritePtr icon_;
};

// One catalogue entry. Entries are shared by pointer, so "the same entry" means the same object.
class Ingredient {
  public:
    static constexpr std::string_view POSTFIX = "_ingredient";

    Ingredient() = default;
    Ingredient(Data::IngredientType type, std::uint16_t price, Data::IngredientImage image)
        : type_(type), price_(price), image_(std::move(image)) {}

    Data::IngredientType IngredientType() const { return type_; }
    std::uint16_t Price() const { return price_; }
    const Data::IngredientImage& IngredientImage() const { return image_; }
    Data::IngredientImage& IngredientImage() { return image_; }

    // The mashing frames in play order. Loaded on first use from
    // <streaming>/<platform>/<lower>_ingredient/*.png and reloaded when a held frame was released.
    // An absent frame set logs an error and gives an empty list.
    const std::vector<Engine::TexturePtr>& Sprites();

    // Name of the frame set: "apple_ingredient".
    std::string FrameSetName() const;
    // Folder that holds the platform folders of the frame sets; set when the catalogue loads.
    void SetStreamingAssetsPath(std::string path) { streamingAssetsPath_ = std::move(path); }
    // The asset folder whose listing of the frame sets is kept between level starts; without one
    // each first use lists the folder itself.
    void SetAssets(const Engine::Assets* assets) { assets_ = assets; }
    const std::string& StreamingAssetsPath() const { return streamingAssetsPath_; }

    // Whether the player may use the ingredient in the current level (set at every level start).
    bool Available() const { return available_; }
    void SetAvailable(bool available) { available_ = available; }

    // Text form: the type's member name.
    std::string ToString() const;

    static std::shared_ptr<Ingredient> FromJson(const SettingsNode& node, Engine::Assets& assets);

  private:
    Data::IngredientType type_ = Data::IngredientType::None;
    std::uint16_t price_ = 0;
    Data::IngredientImage image_;
    std::vector<Engine::TexturePtr> sprites_;
    std::string streamingAssetsPath_;
    const Engine::Assets* assets_ = nullptr;
    bool available_ = false;
};

using IngredientPtr = std::shared_ptr<Ingredient>;

// Raised when an entry that no group lists is asked for its tab.
struct WrongIngredientError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The ingredient catalogue: three tab groups in display order and their union.
class IngredientSettings {
  public:
    static constexpr std::string_view NAME = "IngredientSettings";

    IngredientSettings() = default;
    // Builds the union; icons are left as given.
    IngredientSettings(std::vector<IngredientPtr> fruits, std::vector<IngredientPtr> vegetables,
                       std::vector<IngredientPtr> berries);

    // Reads settings/IngredientSettings.json, builds the union and fills the icons from the icon
    // atlas. Throws SettingsError on a missing or malformed file.
    static std::shared_ptr<IngredientSettings> Load(Engine::Assets& assets);
    static std::shared_ptr<IngredientSettings> FromJson(const SettingsNode& root, Engine::Assets& assets);

    const std::vector<IngredientPtr>& FruitIngredientGroup() const { return fruits_; }
    const std::vector<IngredientPtr>& VegetablesGroup() const { return vegetables_; }
    const std::vector<IngredientPtr>& BerriesGroup() const { return berries_; }
    // Fruits, then vegetable entries not yet listed, then berry entries not yet listed.
    const std::vector<IngredientPtr>& AllIngredients() const { return all_; }
    const Engine::SpriteAtlasPtr& IconAtlas() const { return iconAtlas_; }

    // The first entry of AllIngredients with that type, or nullptr.
    IngredientPtr GetIngredient(Data::IngredientType type) const;
    // The group of a tab; an empty list for a value that is no tab.
    const std::vector<IngredientPtr>& GetIngredients(Data::TabType tab) const;
    // The first group that lists this very entry. Throws WrongIngredientError
    // ("Wrong ingredient" followed by the entry's text form) when none does.
    Data::TabType GetTabType(const Ingredient& ingredient) const;

    // Rebuilds AllIngredients from the groups.
    void RebuildAllIngredients();
    // Sets every entry's icon from the atlas sprite named by its lower-cased type name; a missing
    // sprite logs the lower-cased name as an error and leaves the entry without an icon.
    void LoadIcons(const Engine::SpriteAtlasPtr& atlas);

  private:
    Engine::SpriteAtlasPtr iconAtlas_;
    std::vector<IngredientPtr> fruits_;
    std::vector<IngredientPtr> vegetables_;
    std::vector<IngredientPtr> berries_;
    std::vector<IngredientPtr> all_;
};

// Payload of the IngredientClick event.
class IngredientClick {
  public:
    IngredientClick(Data::IngredientType type, bool isAvailable) : type_(type), isAvailable_(isAvailable) {}

    Data::IngredientType IngredientType() const { return type_; }
    // False: the click is an offer to buy the ingredient.
    bool IsAvailable() const { return isAvailable_; }

  private:
    Data::IngredientType type_;
    bool isAvailable_;
};

// Payload of ShowHint: which ingredient to point at, on which tab. Fixed at construction.
class HintConfig {
  public:
    constexpr HintConfig(Data::IngredientType type, Data::TabType tab) : type_(type), tab_(tab) {}

    constexpr Data::IngredientType IngredientType() const { return type_; }
    constexpr Data::TabType TabType() const { return tab_; }
    constexpr bool operator==(const HintConfig&) const = default;

  private:
    Data::IngredientType type_;
    Data::TabType tab_;
};

}  // namespace Data
