/*
 * Holds the look of the ingredient tabs and video buttons together with the game's tuning numbers.
 * Small records pair an active with an inactive sprite or colour, the window records group such
 * pairs, and VisualSettings owns them all, next to the tab list and the sprite atlas. Callers pass
 * a flag to pick one side of a pair, and the records hand back references to their own members. An
 * index from tab to list position serves the lookups, so the list and the index must change
 * together.
 */
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/Identifiers.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Math.h"
#include "platform/engine/Sprite.h"

namespace Data {
// A declaration is enough because the node is only passed by reference here; the source file
// includes the reader.
class SettingsNode;
}

// Two sprites chosen by a flag: inactive, then active.
class StateSpriteConfig {
  public:
    StateSpriteConfig() = default;
    // The inactive sprite comes first, while StateColorConfig takes the active colour first.
    // Arguments in the wrong order still compile.
    StateSpriteConfig(Engine::SpritePtr inactive, Engine::SpritePtr active)
        : inactive_(std::move(inactive)), active_(std::move(active)) {}

    // The parameter is a bool, so any non-zero number picks the active sprite. The reference is
    // valid as long as this object lives and changes if the object is assigned to.
    const Engine::SpritePtr& operator[](bool active) const { return active ? active_ : inactive_; }
    const Engine::SpritePtr& Inactive() const { return inactive_; }
    const Engine::SpritePtr& Active() const { return active_; }

    // {"_inactive": sprite, "_active": sprite}
    static StateSpriteConfig FromJson(const Data::SettingsNode& node, Engine::Assets& assets);

  private:
    Engine::SpritePtr inactive_;
    Engine::SpritePtr active_;
};

// Two colours chosen by a flag: active, then inactive.
class StateColorConfig {
  public:
    StateColorConfig() = default;
    // Active first, the reverse of StateSpriteConfig.
    StateColorConfig(Engine::Color active, Engine::Color inactive) : active_(active), inactive_(inactive) {}

    // Like the sprite pair, true gives the active value, whatever the constructor order.
    const Engine::Color& operator[](bool active) const { return active ? active_ : inactive_; }
    const Engine::Color& Active() const { return active_; }
    const Engine::Color& Inactive() const { return inactive_; }

    // {"_active": colour, "_inactive": colour}
    static StateColorConfig FromJson(const Data::SettingsNode& node);

  private:
    Engine::Color active_;
    Engine::Color inactive_;
};

// Look of the hint window's video button.
class HintWindowRVAvailableSetting {
  public:
    HintWindowRVAvailableSetting() = default;
    // Three neighbouring parameters have the same type, so only their order tells background,
    // clapper board and hint apart.
    HintWindowRVAvailableSetting(StateSpriteConfig background, StateSpriteConfig clapperBoard,
                                 StateSpriteConfig hint, StateColorConfig textColor)
        : background_(std::move(background)),
          clapperBoard_(std::move(clapperBoard)),
          hint_(std::move(hint)),
          textColor_(textColor) {}

    // The record does not remember whether the video is available: the caller passes the flag on
    // each call and should pass the same one to all four getters to get a matching look.
    const Engine::SpritePtr& GetBackground(bool active) const { return background_[active]; }
    const Engine::SpritePtr& GetClapperBoard(bool active) const { return clapperBoard_[active]; }
    const Engine::SpritePtr& GetHint(bool active) const { return hint_[active]; }
    const Engine::Color& GetTextColor(bool active) const { return textColor_[active]; }

    // {"_background", "_clapperBoard", "_hint": StateSpriteConfig, "_textColor": StateColorConfig}
    static HintWindowRVAvailableSetting FromJson(const Data::SettingsNode& node, Engine::Assets& assets);

  private:
    // Members are initialised in this order, whatever the order of the constructor's list.
    StateSpriteConfig background_;
    StateSpriteConfig clapperBoard_;
    StateSpriteConfig hint_;
    StateColorConfig textColor_;
};

// Look of the win window's video button.
class WinWindowRVAvailableSetting {
  public:
    WinWindowRVAvailableSetting() = default;
    // The pairs are taken by value and the sprites moved on, so a caller that passes temporaries
    // pays for no extra sprite copies.
    WinWindowRVAvailableSetting(StateSpriteConfig background, StateColorConfig textColor)
        : background_(std::move(background)), textColor_(textColor) {}

    // An inactive look needs both getters called with false; nothing ties the sprite to the text
    // colour.
    const Engine::SpritePtr& GetBackground(bool active) const { return background_[active]; }
    const Engine::Color& GetTextColor(bool active) const { return textColor_[active]; }

    // {"_background": StateSpriteConfig, "_textColor": StateColorConfig}
    static WinWindowRVAvailableSetting FromJson(const Data::SettingsNode& node, Engine::Assets& assets);

  private:
    StateSpriteConfig background_;
    StateColorConfig textColor_;
};

// Look of the shop's video lots.
class ShopWindowRVAvailableSetting {
  public:
    ShopWindowRVAvailableSetting() = default;
    // Four sprite pairs in a row share a type; a new one has to be added at the same position here
    // and in FromJson.
    ShopWindowRVAvailableSetting(StateSpriteConfig background, StateSpriteConfig clapperBoard,
                                 StateSpriteConfig coinBackground, StateSpriteConfig currency,
                                 StateColorConfig textColor)
        : background_(std::move(background)),
          clapperBoard_(std::move(clapperBoard)),
          coinBackground_(std::move(coinBackground)),
          currency_(std::move(currency)),
          textColor_(textColor) {}

    const Engine::SpritePtr& GetBackground(bool active) const { return background_[active]; }
    const Engine::SpritePtr& GetClapperBoard(bool active) const { return clapperBoard_[active]; }
    // The coin background and the currency sprite are separate pairs, so a lot that changes state
    // has to ask for both again.
    const Engine::SpritePtr& GetCoinBackground(bool active) const { return coinBackground_[active]; }
    const Engine::SpritePtr& GetCurrency(bool active) const { return currency_[active]; }
    const Engine::Color& GetTextColor(bool active) const { return textColor_[active]; }

    // {"_background", "_clapperBoard", "_coinBackground", "_currency": StateSpriteConfig,
    //  "_textColor": StateColorConfig}
    static ShopWindowRVAvailableSetting FromJson(const Data::SettingsNode& node, Engine::Assets& assets);

  private:
    StateSpriteConfig background_;
    StateSpriteConfig clapperBoard_;
    StateSpriteConfig coinBackground_;
    StateSpriteConfig currency_;
    StateColorConfig textColor_;
};

// Carousel paging.
class IngredientPanelSetting {
  public:
    IngredientPanelSetting() = default;
    // The number is stored as given; the lower limit of 1 is applied by VisualSettings::FromJson,
    // not here. explicit keeps a bare int from turning into a panel setting unnoticed.
    explicit IngredientPanelSetting(int ingredientPerPage) : ingredientPerPage_(ingredientPerPage) {}

    int IngredientPerPage() const { return ingredientPerPage_; }

  private:
    // Holds for settings built in code; a loaded file replaces it.
    int ingredientPerPage_ = 4;
};

// One ingredient tab.
class TabSettings {
  public:
    TabSettings() = default;
    // There is no parameter for availability, so a newly built tab starts as unavailable whatever
    // its level.
    TabSettings(Data::TabType tab, std::uint32_t level, Engine::SpritePtr normal, std::string backgroundName,
                Engine::Color carouselBackground, Engine::SpritePtr disabled, StateSpriteConfig rightShadow,
                StateSpriteConfig leftShadow)
        : tab_(tab),
          level_(level),
          normal_(std::move(normal)),
          backgroundName_(std::move(backgroundName)),
          carouselBackground_(carouselBackground),
          disabled_(std::move(disabled)),
          rightShadow_(std::move(rightShadow)),
          leftShadow_(std::move(leftShadow)) {}

    // The key under which VisualSettings indexes the entry. There is no setter, but assigning a
    // whole entry can change it, and then the index no longer fits.
    Data::TabType Tab() const { return tab_; }
    // Level from which the tab is available.
    std::uint32_t Level() const { return level_; }
    const Engine::SpritePtr& Normal() const { return normal_; }
    // A name, not a sprite: VisualSettings::GetBackgroundSprite looks it up in the atlas on each
    // call, so a new atlas takes effect without touching the tabs.
    const std::string& BackgroundName() const { return backgroundName_; }
    const Engine::Color& CarouselBackground() const { return carouselBackground_; }
    const Engine::SpritePtr& Disabled() const { return disabled_; }
    // The flag comes from the caller, not from Available(), so the shadow can be asked for in
    // either state.
    const Engine::SpritePtr& GetTabRightShadowSprite(bool available) const { return rightShadow_[available]; }
    const Engine::SpritePtr& GetTabLeftShadowSprite(bool available) const { return leftShadow_[available]; }

    // Written at every level start: the player's level is at least Level.
    bool Available() const { return available_; }
    // Stores the caller's verdict without comparing it with level_.
    void SetAvailable(bool available) { available_ = available; }

    static TabSettings FromJson(const Data::SettingsNode& node, Engine::Assets& assets);

  private:
    // Default entries all carry this tab, so a list with two of them is refused by SetTabSettings
    // as a repeat.
    Data::TabType tab_ = Data::TabType::Fruits;
    std::uint32_t level_ = 0;
    Engine::SpritePtr normal_;
    std::string backgroundName_;
    Engine::Color carouselBackground_;
    Engine::SpritePtr disabled_;
    StateSpriteConfig rightShadow_;
    StateSpriteConfig leftShadow_;
    // Run-time state, not a setting: replacing the tab list replaces these flags too, so they have
    // to be set again afterwards.
    bool available_ = false;
};

// The tabs' looks and the game's tuning numbers.
class VisualSettings {
  public:
    // The name under which Load opens the settings.
    static constexpr std::string_view NAME = "VisualSettings";

    // A default object has no tabs and no atlas: GetTabSettings throws for any tab until
    // SetTabSettings is called, while the tuning numbers already have usable defaults.
    VisualSettings() = default;

    // Reads settings/VisualSettings.json and builds the tab map. Throws SettingsError on a missing
    // or malformed file, a tab listed twice or a tab missing.
    static std::shared_ptr<VisualSettings> Load(Engine::Assets& assets);
    // Works on a tree that is already open. The same checks apply as in Load, including that no
    // tab may be missing.
    static std::shared_ptr<VisualSettings> FromJson(const Data::SettingsNode& root, Engine::Assets& assets);

    // Replaces the tab entries and rebuilds the map; throws std::invalid_argument when a tab is
    // listed twice.
    void SetTabSettings(std::vector<::TabSettings> tabs);

    // From here on the plain name TabSettings means this accessor inside the class, which is why
    // the type is written with a leading ::.
    const std::vector<::TabSettings>& TabSettings() const { return tabs_; }
    // Meant for changes inside an entry, such as SetAvailable. Adding, removing or reordering
    // entries here leaves tabMap_ with old positions; use SetTabSettings for that.
    std::vector<::TabSettings>& TabSettings() { return tabs_; }
    // May be empty when no atlas was set; GetBackgroundSprite then returns nullptr.
    const Engine::SpriteAtlasPtr& SpriteAtlas() const { return spriteAtlas_; }
    const ::IngredientPanelSetting& IngredientPanelSetting() const { return panel_; }
    float IngredientAnimationDelay() const { return ingredientAnimationDelay_; }
    float IngredientShakeDelay() const { return ingredientShakeDelay_; }
    float DropSpawnDelay() const { return dropSpawnDelay_; }
    float SpeedIncreaseDelay() const { return speedIncreaseDelay_; }
    int FreeHintLevel() const { return freeHintLevel_; }
    int TutorialLevel() const { return tutorialLevel_; }
    int FreeIngredientHintLevel() const { return freeIngredientHintLevel_; }
    float JuiceMultiplier() const { return juiceMultiplier_; }
    float SidePanelDelay() const { return sidePanelDelay_; }
    // A std::uint8_t is printed as a character by streams, so convert it to int before writing it
    // out.
    std::uint8_t RvHintReward() const { return rvHintReward_; }
    std::uint32_t BlobInGlass() const { return blobInGlass_; }
    std::uint32_t BlobDestroyedNotification() const { return blobDestroyedNotification_; }
    const HintWindowRVAvailableSetting& RvAvailableSetting() const { return rvAvailableSetting_; }
    // The type has RV and the accessor Rv, so the two names do not hide each other.
    const ::WinWindowRVAvailableSetting& WinWindowRvAvailableSetting() const {
        return winWindowRvAvailableSetting_;
    }
    const ::ShopWindowRVAvailableSetting& ShopWindowRvAvailableSetting() const {
        return shopWindowRvAvailableSetting_;
    }

    // Tuning numbers can be changed in code (tools and tests).
    void SetIngredientPanelSetting(::IngredientPanelSetting panel) { panel_ = panel; }
    // These setters store the value as it is. The limits of FromJson, such as 0 to 3600 for the
    // delays, are not applied, so the caller must keep to them.
    void SetIngredientAnimationDelay(float v) { ingredientAnimationDelay_ = v; }
    void SetIngredientShakeDelay(float v) { ingredientShakeDelay_ = v; }
    void SetDropSpawnDelay(float v) { dropSpawnDelay_ = v; }
    void SetSpeedIncreaseDelay(float v) { speedIncreaseDelay_ = v; }
    void SetFreeHintLevel(int v) { freeHintLevel_ = v; }
    void SetTutorialLevel(int v) { tutorialLevel_ = v; }
    void SetFreeIngredientHintLevel(int v) { freeIngredientHintLevel_ = v; }
    // FromJson accepts 0.001 to 1000; a value set here is not held to that range.
    void SetJuiceMultiplier(float v) { juiceMultiplier_ = v; }
    void SetSidePanelDelay(float v) { sidePanelDelay_ = v; }
    void SetRvHintReward(std::uint8_t v) { rvHintReward_ = v; }
    // A loaded file cannot give a value below 1, but 0 passes here unchecked; the same goes for
    // SetBlobDestroyedNotification.
    void SetBlobInGlass(std::uint32_t v) { blobInGlass_ = v; }
    void SetBlobDestroyedNotification(std::uint32_t v) { blobDestroyedNotification_ = v; }
    // The tabs' background names are not compared with the new atlas. A name it lacks shows up as
    // nullptr from GetBackgroundSprite.
    void SetSpriteAtlas(Engine::SpriteAtlasPtr atlas) { spriteAtlas_ = std::move(atlas); }

    // The entry of a tab; throws std::out_of_range when the asset has none for it.
    ::TabSettings& GetTabSettings(Data::TabType tab);
    // Same lookup for read-only settings; GetBackgroundSprite and GetCarouselBackgroundSprite go
    // through it, so they throw for an unlisted tab as well.
    const ::TabSettings& GetTabSettings(Data::TabType tab) const;
    // The atlas sprite named by the tab's BackgroundName; nullptr when the atlas lacks it.
    Engine::SpritePtr GetBackgroundSprite(Data::TabType tab) const;
    // The tab's carousel tint (a colour, despite the name).
    const Engine::Color& GetCarouselBackgroundSprite(Data::TabType tab) const;

  private:
    // Clears the map and fills it again from tabs_, throwing at a tab's second entry. It has to
    // run after tabs_ is filled and before the next lookup.
    void RebuildTabMap();

    // Kept in the order of the file or of the list passed in, which need not be the order of
    // TabType; find a tab through tabMap_, not by using its value as a position.
    std::vector<::TabSettings> tabs_;
    Engine::SpriteAtlasPtr spriteAtlas_;
    ::IngredientPanelSetting panel_;
    // The defaults from here to blobDestroyedNotification_ matter only for objects built in code:
    // FromJson sets each of these numbers from the file and takes no default from here.
    float ingredientAnimationDelay_ = 0.f;
    float ingredientShakeDelay_ = 0.f;
    float dropSpawnDelay_ = 0.05f;
    float speedIncreaseDelay_ = 1.f;
    int freeHintLevel_ = 3;
    int tutorialLevel_ = 3;
    int freeIngredientHintLevel_ = 3;
    float juiceMultiplier_ = 1.5f;
    float sidePanelDelay_ = 3.f;
    std::uint8_t rvHintReward_ = 2;
    std::uint32_t blobInGlass_ = 335;
    std::uint32_t blobDestroyedNotification_ = 10;
    HintWindowRVAvailableSetting rvAvailableSetting_;
    ::WinWindowRVAvailableSetting winWindowRvAvailableSetting_;
    ::ShopWindowRVAvailableSetting shopWindowRvAvailableSetting_;
    // Run time: tab -> index into tabs_.
    std::map<Data::TabType, std::size_t> tabMap_;
};

// The settings records are reachable from Data as well.
namespace Data {
using ::TabSettings;
using ::VisualSettings;
}  // namespace Data
