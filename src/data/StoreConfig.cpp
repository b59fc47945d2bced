/*
 * Builds the store's kinds, lots and pictures from the settings and finds them again by kind or
 * id. FromJson reads the lots of a kind first, then its two sprite storages, and then checks each
 * lot id against both. A repeated id goes to Fail, while a missing picture is only logged and the
 * lot stays in the list.
 */
#include "data/StoreConfig.h"

#include <array>
#include <limits>
#include <map>

#include "data/SettingsReader.h"
#include "platform/engine/EnumNames.h"

namespace Data {
namespace {
constexpr auto kStoreTypeNames = Engine::MakeEnumNames<StoreType>({
    {StoreType::Backgrounds, "Backgrounds"},
    {StoreType::Glasses, "Glasses"},
});
}  // namespace

std::string_view StoreTypeName(StoreType t) {
    return kStoreTypeNames.Name(t);
}

std::optional<StoreType> StoreTypeFromName(std::string_view name) {
    return kStoreTypeNames.FromName(name);
}

// The pointer leads into this Config's own vector, so it must not outlive the Config.
const StoreLot* Config::operator[](std::string_view id) const {
    for (const StoreLot& lot : lots_)
        if (lot.Id() == id) return &lot;
    return nullptr;
}

std::shared_ptr<StoreConfig> StoreConfig::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME), assets);
}

std::shared_ptr<StoreConfig> StoreConfig::FromJson(const SettingsNode& root, Engine::Assets& assets) {
    std::vector<Config> configs;
    // Ownership and selection are saved by id alone, so an id names one lot of one kind.
    std::map<std::string, SettingsNode, std::less<>> idAt;
    for (const SettingsNode& c : root["_configs"].Elements()) {
        const auto type = c["_storeType"].Enum<Data::StoreType>(StoreTypeFromName, "StoreType");
        std::vector<StoreLot> lots;
        // Runs parallel to lots: entry i is the id node of lot i, so a picture error found later
        // can still be reported at that id.
        std::vector<SettingsNode> lotIdNodes;
        for (const SettingsNode& l : c["_storeLots"].Elements()) {
            const SettingsNode idNode = l["_id"];
            std::string id = idNode.NonEmptyString();
            // emplace leaves an existing entry alone, so on a repeat `it` holds the node of the
            // first use. The map outlives the loop over kinds, so an id used under Backgrounds is
            // also refused under Glasses.
            const auto [it, fresh] = idAt.emplace(id, idNode);
            if (!fresh) idNode.Fail("id \"" + id + "\" is already used at " + it->second.Path());
            lots.emplace_back(std::move(id), l["_price"].Int<std::uint16_t>());
            lotIdNodes.push_back(idNode);
        }
        auto mainSprites = SpriteStorage::FromJson(c["_mainSprites"], assets);
        auto lotSprites = SpriteStorage::FromJson(c["_lotSprites"], assets);
        for (std::size_t i = 0; i < lots.size(); ++i) {
            if (!(*mainSprites)[lots[i].Id()])
                lotIdNodes[i].LogError("no main sprite \"" + lots[i].Id() + "\"");
            if (!(*lotSprites)[lots[i].Id()])
                lotIdNodes[i].LogError("no lot sprite \"" + lots[i].Id() + "\"");
        }
        configs.emplace_back(type, std::move(lots), std::move(mainSprites), std::move(lotSprites));
    }
    // The bounds 1 to the largest int make the cast lossless.
    const int items = static_cast<int>(root["_items"].Integer(1, std::numeric_limits<int>::max()));
    return std::make_shared<StoreConfig>(std::move(configs), items);
}

const Config* StoreConfig::operator[](Data::StoreType type) const {
    for (const Config& config : configs_)
        if (config.StoreType() == type) return &config;
    return nullptr;
}

}  // namespace Data
