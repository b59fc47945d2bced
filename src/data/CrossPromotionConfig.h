#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Assets.h"

namespace Data {

class SettingsNode;

// Where the cross-promotion list lives and the limits that apply to what it sends.
class CrossPromotionConfig {
  public:
    static constexpr std::string_view NAME = "CrossPromotionConfig";
    // The list's path on the server.
    static constexpr std::string_view LIST_PATH = "/ads/ads.json";

    std::string scheme = "https";  // "https", or "http" for a server on this machine
    std::string host;              // host with an optional port
    std::size_t maxListBytes = 65536;
    int maxListDepth = 8;
    int maxAds = 16;  // entries kept from one list (each may download a video)
    std::size_t maxVideoBytes = 16 << 20;
    // The cached videos together: those of the current list, in its order, up to this.
    std::size_t maxCacheBytes = 64 << 20;
    double listTimeoutSeconds = 20.0;
    double videoTimeoutSeconds = 120.0;
    double stallSeconds = 15.0;

    // scheme://host/ads/ads.json
    std::string URL() const { return scheme + "://" + host + std::string(LIST_PATH); }

    // Reads settings/CrossPromotionConfig.json. Plain http is accepted for loopback hosts only.
    // Throws SettingsError on a missing or malformed file.
    static std::shared_ptr<CrossPromotionConfig> Load(Engine::Assets& assets);
    static std::shared_ptr<CrossPromotionConfig> FromJson(const SettingsNode& root);
};

// The install-attribution service's settings.
class AttributionConfig {
  public:
    static constexpr std::string_view NAME = "AttributionConfig";

    // 32 upper-case letters and digits.
    const std::string& ApiKey() const { return apiKey_; }

    // Reads settings/AttributionConfig.json; errors never echo the key.
    static std::shared_ptr<AttributionConfig> Load(Engine::Assets& assets);
    static std::shared_ptr<AttributionConfig> FromJson(const SettingsNode& root);

    explicit AttributionConfig(std::string apiKey) : apiKey_(std::move(apiKey)) {}

  private:
    std::string apiKey_;
};

}  // namespace Data
