#pragma once
#include <string_view>

#include "platform/engine/Assets.h"
#include "platform/sdk/LocalAdNetwork.h"

namespace Data {

class SettingsNode;

// The tuning of the local ad network: fill and failure rates, delays, the rewarded video's length
// and countdown label.
class AdNetworkSettings {
  public:
    static constexpr std::string_view NAME = "AdNetworkSettings";

    // Reads settings/AdNetworkSettings.json. Rates are 0 to 1, times 0 to 600 seconds, the
    // interstitial pacing times 0 to a day and its cap per hour 0 to 3600; throws
    // SettingsError naming the file and field otherwise.
    static Sdk::LocalAdNetworkSettings Load(const Engine::Assets& assets);
    static Sdk::LocalAdNetworkSettings FromJson(const SettingsNode& root);
};

}  // namespace Data
