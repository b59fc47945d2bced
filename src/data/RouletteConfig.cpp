/*
 * Builds the prize wheel's configuration from its JSON document. Load opens the document and
 * FromJson copies the fields, with the sectors read last. LoadBackgrounds then derives each
 * sector's background from its colour name, so it has to run after the sector list is filled, and
 * again if that list is replaced. Malformed fields throw, while absent images are logged and leave
 * null sprites.
 */
#include "data/RouletteConfig.h"

#include "data/SettingsReader.h"
#include "platform/engine/Log.h"

namespace Data {

std::shared_ptr<RouletteConfig> RouletteConfig::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME), assets);
}

std::shared_ptr<RouletteConfig> RouletteConfig::FromJson(const SettingsNode& root, Engine::Assets& assets) {
    auto c = std::make_shared<RouletteConfig>();
    const auto backgrounds = root["_backgrounds"].Atlas(assets);
    c->buttonTextColor_ = StateColorConfig::FromJson(root["_buttonTextColor"]);
    c->spinButtonState_ = StateSpriteConfig::FromJson(root["_spinButtonState"], assets);
    c->watchStateSpriteConfig_ = StateSpriteConfig::FromJson(root["_watchStateSpriteConfig"], assets);
    c->clapperSpriteConfig_ = StateSpriteConfig::FromJson(root["_clapperSpriteConfig"], assets);
    c->rotationDuration_ = root["_rotationDuration"].Float(0.01f, 600.f);
    c->showRewardDelay_ = root["_showRewardDelay"].Float(0.f, 600.f);
    c->rotate_ = root["_rotate"].Int<std::uint8_t>();
    // Kept in a variable so that an empty list can be reported under this field's own path.
    const SettingsNode itemsNode = root["_rouletteItems"];
    for (const SettingsNode& e : itemsNode.Elements()) {
        auto color = e["_color"].NonEmptyString();
        const auto price = e["_price"].Int<std::uint16_t>();
        auto currency = e["_currency"].Sprite(assets);
        auto coinsBackground = e["_coinsBackground"].Sprite(assets);
        c->items_.emplace_back(std::move(color), price, std::move(currency), std::move(coinsBackground));
    }
    // Each sector spans 360 / count degrees.
    if (c->items_.empty()) itemsNode.Fail("the wheel needs at least one sector");
    c->LoadBackgrounds(backgrounds);
    return c;
}

void RouletteConfig::LoadBackgrounds(const Engine::SpriteAtlasPtr& backgrounds) {
    backgrounds_ = backgrounds;
    for (RouletteItem& item : items_) {
        // Colour "Red" looks up "Red sector". With a null atlas every item logs the error and has
        // its earlier background cleared.
        auto sprite =
            backgrounds_ ? backgrounds_->GetSprite(item.Color() + std::string(SECTOR_SUFFIX)) : nullptr;
        if (!sprite) Engine::Log::Error("Null background: ");
        item.SetBackground(std::move(sprite));
    }
}

}  // namespace Data
