#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/SpriteStorage.h"
#include "platform/engine/Assets.h"

namespace Data {

class SettingsNode;

// Kind of store page; also the payload of StoreOpen.
enum class StoreType : std::int32_t { Backgrounds = 0, Glasses = 1 };

std::string_view StoreTypeName(StoreType t);  // "" when not a member
std::optional<StoreType> StoreTypeFromName(std::string_view name);

// One decoration for sale. The id is also the sprite name of its pictures.
class StoreLot {
  public:
    StoreLot() = default;
    StoreLot(std::string id, std::uint16_t price) : id_(std::move(id)), price_(price) {}

    const std::string& Id() const { return id_; }
    std::uint16_t Price() const { return price_; }

  private:
    std::string id_;
    std::uint16_t price_ = 0;
};

// The lots of one kind and their pictures.
class Config {
  public:
    Config() = default;
    Config(Data::StoreType type, std::vector<StoreLot> lots, std::shared_ptr<SpriteStorage> mainSprites,
           std::shared_ptr<SpriteStorage> lotSprites)
        : type_(type),
          lots_(std::move(lots)),
          mainSprites_(std::move(mainSprites)),
          lotSprites_(std::move(lotSprites)) {}

    Data::StoreType StoreType() const { return type_; }
    const std::vector<StoreLot>& StoreLots() const { return lots_; }
    // Full-size pictures and thumbnails, keyed by lot id.
    const std::shared_ptr<SpriteStorage>& MainSprites() const { return mainSprites_; }
    const std::shared_ptr<SpriteStorage>& LotSprites() const { return lotSprites_; }

    // The first lot with this id (exact comparison), or nullptr.
    const StoreLot* operator[](std::string_view id) const;

  private:
    Data::StoreType type_ = Data::StoreType::Backgrounds;
    std::vector<StoreLot> lots_;
    std::shared_ptr<SpriteStorage> mainSprites_;
    std::shared_ptr<SpriteStorage> lotSprites_;
};

class StoreConfig {
  public:
    static constexpr std::string_view NAME = "StoreConfig";

    StoreConfig() = default;
    StoreConfig(std::vector<Config> configs, int items) : configs_(std::move(configs)), items_(items) {}

    // Reads settings/StoreConfig.json. Lot ids must be unique across all kinds and _items positive;
    // throws SettingsError otherwise. A lot without a picture in either storage is logged.
    static std::shared_ptr<StoreConfig> Load(Engine::Assets& assets);
    static std::shared_ptr<StoreConfig> FromJson(const SettingsNode& root, Engine::Assets& assets);

    const std::vector<Config>& Configs() const { return configs_; }
    // Slots on each page of the store window.
    int Items() const { return items_; }

    // The first config of that kind, or nullptr.
    const Config* operator[](Data::StoreType type) const;

  private:
    std::vector<Config> configs_;
    int items_ = 0;
};

}  // namespace Data
