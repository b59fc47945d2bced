#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Assets.h"

namespace Data {

class SettingsNode;

class AdsConfig {
  public:
    static constexpr std::string_view NAME = "AdsConfig";

    AdsConfig() = default;
    AdsConfig(std::string keyAndroid, std::string keyIOS, std::uint16_t bannerMinLevel)
        : keyAndroid_(std::move(keyAndroid)), keyIOS_(std::move(keyIOS)), bannerMinLevel_(bannerMinLevel) {}

    // Reads settings/AdsConfig.json. The Android key must be 8 hexadecimal characters; throws
    // SettingsError otherwise or on a missing or malformed file.
    static std::shared_ptr<AdsConfig> Load(Engine::Assets& assets);
    static std::shared_ptr<AdsConfig> FromJson(const SettingsNode& root);

    // The ad SDK's application keys.
    const std::string& KeyAndroid() const { return keyAndroid_; }
    const std::string& KeyIOS() const { return keyIOS_; }
    // Read by the review prompt.
    std::uint16_t BannerMinLevel() const { return bannerMinLevel_; }

  private:
    std::string keyAndroid_;
    std::string keyIOS_;
    std::uint16_t bannerMinLevel_ = 3;
};

}  // namespace Data
