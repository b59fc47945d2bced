// Feeds arbitrary text to every settings reader: each must build its record or throw the one-line
// settings error, never crash. Sprites and clips resolve against the authored asset folder (no
// art there: missing sprites are logged, as for a broken asset).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/AdNetworkSettings.h"
#include "data/AdsConfig.h"
#include "data/DailyRewardConfig.h"
#include "data/HapticConfig.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/NotificationSettings.h"
#include "data/RouletteConfig.h"
#include "data/SettingsReader.h"
#include "data/ShopSettings.h"
#include "data/SoundConfig.h"
#include "data/StoreConfig.h"
#include "data/VisualSettings.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"

namespace {

// Created on the first call and shared by all later inputs, so the asset folder is opened once per
// process.
Engine::Assets& FuzzAssets() {
    static Engine::Assets assets(BLENDORA_FUZZ_ASSETS);
    return assets;
}

// Parses the text and hands the node to one reader. Parsing sits inside the try block, so
// malformed text is held to the same one-line error rule as a badly filled record. Exceptions
// other than SettingsError are not caught and end the run as a crash.
template <class Read>
void Try(const std::string& text, Read read) {
    try {
        read(Data::SettingsNode::Parse("fuzz.json", text));
    } catch (const Data::SettingsError& e) {
        if (std::string(e.what()).find('\n') != std::string::npos) __builtin_trap();  // one line
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Log::SetEcho(false);
    // The length is passed explicitly, so zero bytes inside the input stay in the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
#include "data/AdNetworkSettings.h"
    auto& assets = FuzzAssets();
    using Data::SettingsNode;
    // Each call parses the text afresh, so a refusal by one reader does not keep the others from
    // seeing the same input.
    Try(text, [](const SettingsNode& n) { Data::LevelSettings::FromJson(n); });
    Try(text, [](const SettingsNode& n) { Data::MatchSettings::FromJson(n); });
    Try(text, [](const SettingsNode& n) { Data::HapticConfig::FromJson(n); });
    Try(text, [](const SettingsNode& n) { Data::DailyRewardConfig::FromJson(n); });
    Try(text, [](const SettingsNode& n) { Data::AdsConfig::FromJson(n); });
    Try(text, [](const SettingsNode& n) { Data::AdNetworkSettings::FromJson(n); });
    Try(text, [](const SettingsNode& n) { Data::ShopSettings::FromJson(n); });
    Try(text, [](const SettingsNode& n) { Data::NotificationSettings::FromJson(n); });
    // From here the readers also take the assets, hence the capture by reference, which is enough
    // as Try runs the lambda before it returns.
    Try(text, [&](const SettingsNode& n) { Data::SoundConfig::FromJson(n, assets); });
    Try(text, [&](const SettingsNode& n) { Data::StoreConfig::FromJson(n, assets); });
    Try(text, [&](const SettingsNode& n) { Data::RouletteConfig::FromJson(n, assets); });
    Try(text, [&](const SettingsNode& n) { Data::IngredientSettings::FromJson(n, assets); });
    Try(text, [&](const SettingsNode& n) { Data::VisualSettings::FromJson(n, assets); });
    return 0;
}
