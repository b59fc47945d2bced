/*
 * Turns the stored shop settings into a list of lots and picks out the lots of one platform. Load
 * opens the record and passes its root to FromJson, which builds the lots in stored order and
 * hands them to a new shared ShopSettings. The platform look-ups then filter that list without
 * reading the settings again.
 */
#include "data/ShopSettings.h"

#include <array>
#include <limits>

#include "data/SettingsReader.h"
#include "platform/engine/EnumNames.h"

namespace Data {
namespace {
constexpr auto kPriceTypeNames = Engine::MakeEnumNames<PriceType>({
    {PriceType::Coins, "Coins"},
    {PriceType::RV, "RV"},
});
}  // namespace

std::string_view PriceTypeName(PriceType t) {
    return kPriceTypeNames.Name(t);
}

std::optional<PriceType> PriceTypeFromName(std::string_view name) {
    return kPriceTypeNames.FromName(name);
}

std::shared_ptr<ShopSettings> ShopSettings::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME));
}

std::shared_ptr<ShopSettings> ShopSettings::FromJson(const SettingsNode& root) {
    std::vector<ShopLot> lots;
    for (const SettingsNode& e : root["_shopLots"].Elements()) {
        const auto priceType = e["_priceType"].Enum<Data::PriceType>(PriceTypeFromName, "PriceType");
        // The lower bound keeps negative prices out, while 0 is within the range.
        const double price = e["_price"].Number(0.0, std::numeric_limits<double>::max());
        const auto count = e["_count"].Int<std::uint16_t>();
        const auto platform =
            e["_runtimePlatform"].Enum<Data::RuntimePlatform>(RuntimePlatformFromName, "RuntimePlatform");
        lots.emplace_back(priceType, price, count, platform);
    }
    return std::make_shared<ShopSettings>(std::move(lots));
}

std::vector<ShopLot> ShopSettings::ShopLots() const {
    return ShopLotsFor(PlatformExtension::GetRuntimeOrEditorPlatform());
}

// Builds a new vector of copies on each call, so changing the result does not touch the settings.
// A platform without lots gives an empty vector.
std::vector<ShopLot> ShopSettings::ShopLotsFor(Data::RuntimePlatform platform) const {
    std::vector<ShopLot> out;
    for (const ShopLot& lot : lots_)
        if (lot.RuntimePlatform() == platform) out.push_back(lot);
    return out;
}

}  // namespace Data
