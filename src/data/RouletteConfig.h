#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/VisualSettings.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Sprite.h"

namespace Data {

class SettingsNode;

// One sector of the prize wheel.
class RouletteItem {
  public:
    RouletteItem() = default;
    RouletteItem(std::string color, std::uint16_t price, Engine::SpritePtr currency,
                 Engine::SpritePtr coinsBackground)
        : color_(std::move(color)),
          price_(price),
          currency_(std::move(currency)),
          coinsBackground_(std::move(coinsBackground)) {}

    // Name of the sector's colour; the background sprite is "<Color> sector".
    const std::string& Color() const { return color_; }
    // Coins the sector pays.
    std::uint16_t Price() const { return price_; }
    const Engine::SpritePtr& Currency() const { return currency_; }
    const Engine::SpritePtr& CoinsBackground() const { return coinsBackground_; }
    // Filled when the asset loads.
    const Engine::SpritePtr& Background() const { return background_; }
    void SetBackground(Engine::SpritePtr background) { background_ = std::move(background); }

  private:
    std::string color_;
    std::uint16_t price_ = 0;
    Engine::SpritePtr currency_;
    Engine::SpritePtr coinsBackground_;
    Engine::SpritePtr background_;
};

class RouletteConfig {
  public:
    static constexpr std::string_view NAME = "RouletteConfig";
    // Suffix of a sector background's sprite name after the colour name.
    static constexpr std::string_view SECTOR_SUFFIX = " sector";

    RouletteConfig() = default;

    // Reads settings/RouletteConfig.json and fills each item's background from the backgrounds
    // atlas. At least one item is required. Throws SettingsError on a missing or malformed file.
    static std::shared_ptr<RouletteConfig> Load(Engine::Assets& assets);
    static std::shared_ptr<RouletteConfig> FromJson(const SettingsNode& root, Engine::Assets& assets);

    // For every item in order: Background = the atlas sprite "<Color> sector"; when there is none
    // the error "Null background: " is logged and the item keeps no background.
    void LoadBackgrounds(const Engine::SpriteAtlasPtr& backgrounds);

    const Engine::SpriteAtlasPtr& Backgrounds() const { return backgrounds_; }
    const std::vector<RouletteItem>& RouletteItems() const { return items_; }
    std::vector<RouletteItem>& RouletteItems() { return items_; }
    const StateColorConfig& ButtonTextColor() const { return buttonTextColor_; }
    const StateSpriteConfig& SpinButtonState() const { return spinButtonState_; }
    const StateSpriteConfig& WatchStateSpriteConfig() const { return watchStateSpriteConfig_; }
    const StateSpriteConfig& ClapperSpriteConfig() const { return clapperSpriteConfig_; }
    // Length of a spin, seconds.
    float RotationDuration() const { return rotationDuration_; }
    // Pause between the wheel stopping and the reward, seconds.
    float ShowRewardDelay() const { return showRewardDelay_; }
    // Whole extra turns in a spin.
    std::uint8_t Rotate() const { return rotate_; }

    void SetRouletteItems(std::vector<RouletteItem> items) { items_ = std::move(items); }
    void SetRotationDuration(float v) { rotationDuration_ = v; }
    void SetShowRewardDelay(float v) { showRewardDelay_ = v; }
    void SetRotate(std::uint8_t v) { rotate_ = v; }

  private:
    Engine::SpriteAtlasPtr backgrounds_;
    StateColorConfig buttonTextColor_;
    StateSpriteConfig spinButtonState_;
    StateSpriteConfig watchStateSpriteConfig_;
    StateSpriteConfig clapperSpriteConfig_;
    float rotationDuration_ = 3.f;
    float showRewardDelay_ = 1.f;
    std::uint8_t rotate_ = 3;
    std::vector<RouletteItem> items_;
};

}  // namespace Data
