/*
 * Builds VisualSettings from a settings tree and answers lookups by tab. Load opens the tree and
 * FromJson reads the tabs first, insists that each tab is listed exactly once, indexes them, then
 * reads the numbers and button looks and finally compares the background names with the atlas.
 * Each record reads its own node through its own FromJson. Lookups go through tabMap_, which
 * stores positions in tabs_, so RebuildTabMap has to run whenever the list is replaced.
 */
#include "data/VisualSettings.h"

#include <limits>
#include <stdexcept>

#include "data/SettingsReader.h"

using Data::SettingsNode;

namespace {
// Shared upper limit of the delays read in VisualSettings::FromJson.
constexpr float kMaxSeconds = 3600.f;
// Passed as the upper limit so that the cast to int that follows cannot change the value.
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
}  // namespace

StateSpriteConfig StateSpriteConfig::FromJson(const SettingsNode& node, Engine::Assets& assets) {
    // Inactive comes first, as the constructor expects. Both values have one type, so a swap would
    // compile and show the wrong sprite.
    return {node["_inactive"].Sprite(assets), node["_active"].Sprite(assets)};
}

StateColorConfig StateColorConfig::FromJson(const SettingsNode& node) {
    // Active comes first here, the reverse of the sprite pair.
    return {node["_active"].Color(), node["_inactive"].Color()};
}

HintWindowRVAvailableSetting HintWindowRVAvailableSetting::FromJson(const SettingsNode& node,
                                                                    Engine::Assets& assets) {
    // The values are matched to the constructor by position alone, and the three sprite pairs
    // share a type. A braced list is evaluated left to right, so the keys are read in the order
    // written.
    return {StateSpriteConfig::FromJson(node["_background"], assets),
            StateSpriteConfig::FromJson(node["_clapperBoard"], assets),
            StateSpriteConfig::FromJson(node["_hint"], assets),
            StateColorConfig::FromJson(node["_textColor"])};
}

WinWindowRVAvailableSetting WinWindowRVAvailableSetting::FromJson(const SettingsNode& node,
                                                                  Engine::Assets& assets) {
    return {StateSpriteConfig::FromJson(node["_background"], assets),
            StateColorConfig::FromJson(node["_textColor"])};
}

ShopWindowRVAvailableSetting ShopWindowRVAvailableSetting::FromJson(const SettingsNode& node,
                                                                    Engine::Assets& assets) {
    return {StateSpriteConfig::FromJson(node["_background"], assets),
            StateSpriteConfig::FromJson(node["_clapperBoard"], assets),
            StateSpriteConfig::FromJson(node["_coinBackground"], assets),
            StateSpriteConfig::FromJson(node["_currency"], assets),
            StateColorConfig::FromJson(node["_textColor"])};
}

// The availability flag is not part of the settings: it stays false until SetAvailable is called.
TabSettings TabSettings::FromJson(const SettingsNode& node, Engine::Assets& assets) {
    const auto tab = node["_tab"].Enum<Data::TabType>(Data::TabFromName, "TabType");
    const auto level = node["_level"].Int<std::uint32_t>();
    auto normal = node["_normal"].Sprite(assets);
    // This is the key used later to find the sprite in the atlas, so an empty name is refused
    // here.
    auto backgroundName = node["_backgroundName"].NonEmptyString();
    const auto carouselBackground = node["_carouselBackground"].Color();
    auto disabled = node["_disabled"].Sprite(assets);
    auto rightShadow = StateSpriteConfig::FromJson(node["_rightShadow"], assets);
    auto leftShadow = StateSpriteConfig::FromJson(node["_leftShadow"], assets);
    return {tab,
            level,
            std::move(normal),
            std::move(backgroundName),
            carouselBackground,
            std::move(disabled),
            std::move(rightShadow),
            std::move(leftShadow)};
}

std::shared_ptr<VisualSettings> VisualSettings::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME), assets);
}

// The object is handed out only after all reads have succeeded, so a failing key never leaves the
// caller with a half-filled one.
std::shared_ptr<VisualSettings> VisualSettings::FromJson(const SettingsNode& root, Engine::Assets& assets) {
    auto s = std::make_shared<VisualSettings>();

    const SettingsNode tabsNode = root["_tabSettings"];
    // Kept until the end: one tab is added per node in the same order, so tabs_[i] and tabNodes[i]
    // belong together in the last check.
    const auto tabNodes = tabsNode.Elements();
    std::map<Data::TabType, SettingsNode> listedAt;
    for (const SettingsNode& e : tabNodes) {
        s->tabs_.push_back(::TabSettings::FromJson(e, assets));
        // emplace leaves an existing entry alone, so `it` still leads to the first listing. If
        // elements 0 and 2 name the same tab, the error is raised on element 2 and gives the path
        // of element 0.
        const auto [it, fresh] = listedAt.emplace(s->tabs_.back().Tab(), e);
        if (!fresh)
            e["_tab"].Fail(std::string(Data::TabName(it->first)) + " is already listed at " +
                           it->second.Path());
    }
    // Casting the counter requires the TabType values to run from 0 to TAB_COUNT - 1 without gaps.
    for (int t = 0; t < Data::TAB_COUNT; ++t) {
        const auto tab = static_cast<Data::TabType>(t);
        if (!listedAt.count(tab)) tabsNode.Fail("tab " + std::string(Data::TabName(tab)) + " is missing");
    }
    // Repeats were refused above, so the exception for a tab listed twice cannot come from this
    // call.
    s->RebuildTabMap();

    s->spriteAtlas_ = root["_spriteAtlas"].Atlas(assets);
    // The leading :: is needed because inside VisualSettings the plain name means the accessor.
    // The limit of 1 rules out a page without ingredients.
    s->panel_ = ::IngredientPanelSetting(
        static_cast<int>(root["_ingredientPanelSetting"]["_ingredientPerPage"].Integer(1, kIntMax)));
    s->ingredientAnimationDelay_ = root["_ingredientAnimationDelay"].Float(0.f, kMaxSeconds);
    s->ingredientShakeDelay_ = root["_ingredientShakeDelay"].Float(0.f, kMaxSeconds);
    s->dropSpawnDelay_ = root["_dropSpawnDelay"].Float(0.f, kMaxSeconds);
    s->speedIncreaseDelay_ = root["_speedIncreaseDelay"].Float(0.f, kMaxSeconds);
    s->freeHintLevel_ = root["_freeHintLevel"].Int<int>();
    s->tutorialLevel_ = root["_tutorialLevel"].Int<int>();
    s->freeIngredientHintLevel_ = root["_freeIngredientHintLevel"].Int<int>();
    // The lower limit is above zero, so a zero or negative multiplier is refused.
    s->juiceMultiplier_ = root["_juiceMultiplier"].Float(0.001f, 1000.f);
    s->sidePanelDelay_ = root["_sidePanelDelay"].Float(0.f, kMaxSeconds);
    s->rvHintReward_ = root["_rvHintReward"].Int<std::uint8_t>();
    // The upper limit is the largest value of the target type, so the cast keeps the number
    // intact.
    s->blobInGlass_ = static_cast<std::uint32_t>(
        root["_blobInGlass"].Integer(1, std::numeric_limits<std::uint32_t>::max()));
    s->blobDestroyedNotification_ = static_cast<std::uint32_t>(
        root["_blobDestroyedNotification"].Integer(1, std::numeric_limits<std::uint32_t>::max()));
    s->rvAvailableSetting_ = HintWindowRVAvailableSetting::FromJson(root["_rvAvailableSetting"], assets);
    s->winWindowRvAvailableSetting_ =
        ::WinWindowRVAvailableSetting::FromJson(root["_winWindowRvAvailableSetting"], assets);
    s->shopWindowRvAvailableSetting_ =
        ::ShopWindowRVAvailableSetting::FromJson(root["_shopWindowRvAvailableSetting"], assets);

    // A missing sprite is only logged and loading goes on. The check is left out when there is no
    // atlas.
    for (std::size_t i = 0; i < s->tabs_.size(); ++i)
        if (s->spriteAtlas_ && !s->spriteAtlas_->GetSprite(s->tabs_[i].BackgroundName()))
            tabNodes[i]["_backgroundName"].LogError("no sprite \"" + s->tabs_[i].BackgroundName() +
                                                    "\" in atlas \"" + s->spriteAtlas_->Name() + "\"");
    return s;
}

// Pointers and references to earlier entries must not be used after this call.
void VisualSettings::SetTabSettings(std::vector<::TabSettings> tabs) {
    tabs_ = std::move(tabs);
    RebuildTabMap();
}

// Positions are stored instead of pointers, so they stay right if the vector moves its entries in
// memory.
void VisualSettings::RebuildTabMap() {
    tabMap_.clear();
    // emplace reports false for a tab already in the map, which happens at its second entry.
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (!tabMap_.emplace(tabs_[i].Tab(), i).second)
            throw std::invalid_argument("tab " + std::string(Data::TabName(tabs_[i].Tab())) +
                                        " is listed twice");
}

::TabSettings& VisualSettings::GetTabSettings(Data::TabType tab) {
    // The first at turns the tab into a position and throws for an unknown tab; the second checks
    // that position against the present list.
    return tabs_.at(tabMap_.at(tab));
}

const ::TabSettings& VisualSettings::GetTabSettings(Data::TabType tab) const {
    return tabs_.at(tabMap_.at(tab));
}

Engine::SpritePtr VisualSettings::GetBackgroundSprite(Data::TabType tab) const {
    // Without an atlas the tab is not looked up, so even an unlisted tab gives nullptr here; with
    // one it throws std::out_of_range.
    if (!spriteAtlas_) return nullptr;
    return spriteAtlas_->GetSprite(GetTabSettings(tab).BackgroundName());
}

// The reference leads into the tab's entry in tabs_ and lasts no longer than that entry.
const Engine::Color& VisualSettings::GetCarouselBackgroundSprite(Data::TabType tab) const {
    return GetTabSettings(tab).CarouselBackground();
}
