#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "data/IngredientSettings.h"
#include "platform/engine/Assets.h"

namespace Data {

class SettingsNode;

// How a lot is paid. The shop's lots are paid with a rewarded video.
enum class PriceType : std::int32_t { Coins = 0, RV = 1 };

std::string_view PriceTypeName(PriceType t);  // "" when not a member
std::optional<PriceType> PriceTypeFromName(std::string_view name);

class ShopLot {
  public:
    ShopLot() = default;
    ShopLot(Data::PriceType priceType, double price, std::uint16_t count, Data::RuntimePlatform platform)
        : priceType_(priceType), price_(price), count_(count), runtimePlatform_(platform) {}

    Data::PriceType PriceType() const { return priceType_; }
    // Sent along with RVRequest.
    double Price() const { return price_; }
    // Coins the lot grants.
    std::uint16_t Count() const { return count_; }
    // The platform the lot is listed on.
    Data::RuntimePlatform RuntimePlatform() const { return runtimePlatform_; }

  private:
    Data::PriceType priceType_ = Data::PriceType::RV;
    double price_ = 0.0;
    std::uint16_t count_ = 0;
    Data::RuntimePlatform runtimePlatform_ = Data::RuntimePlatform::Android;
};

class ShopSettings {
  public:
    static constexpr std::string_view NAME = "ShopSettings";

    ShopSettings() = default;
    explicit ShopSettings(std::vector<ShopLot> lots) : lots_(std::move(lots)) {}

    // Reads settings/ShopSettings.json; throws SettingsError on a missing or malformed file.
    static std::shared_ptr<ShopSettings> Load(Engine::Assets& assets);
    static std::shared_ptr<ShopSettings> FromJson(const SettingsNode& root);

    // Every authored lot, in stored order.
    const std::vector<ShopLot>& AllShopLots() const { return lots_; }
    // The lots listed on the running platform (an editor counts as Android), in stored order.
    std::vector<ShopLot> ShopLots() const;
    std::vector<ShopLot> ShopLotsFor(Data::RuntimePlatform platform) const;

  private:
    std::vector<ShopLot> lots_;
};

}  // namespace Data
