/*
 * Builds the ad configuration from its settings asset, refusing an Android key of the wrong form
 * before any object exists.
 */
#include "data/AdsConfig.h"

#include <algorithm>
#include <cctype>

#include "data/SettingsReader.h"

namespace Data {

std::shared_ptr<AdsConfig> AdsConfig::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME));
}

std::shared_ptr<AdsConfig> AdsConfig::FromJson(const SettingsNode& root) {
    const SettingsNode androidNode = root["_keyAndroid"];
    std::string keyAndroid = androidNode.String();
    // Both tests must hold: "12ab34cd" passes, "12ab34cg" fails on its last letter and "12ab" on
    // its length. The unsigned char parameter matters because isxdigit is undefined for negative
    // values.
    const bool hex =
        keyAndroid.size() == 8 && std::all_of(keyAndroid.begin(), keyAndroid.end(),
                                              [](unsigned char c) { return std::isxdigit(c) != 0; });
    // The key is a secret of the app: the message gives its length, never its value.
    if (!hex)
        androidNode.Fail("expected 8 hexadecimal characters, found " + std::to_string(keyAndroid.size()) +
                         " characters that are not all hexadecimal");
    std::string keyIOS = root["_keyIOS"].String();
    // The field's value replaces the header's default of 3, which only a default-constructed
    // AdsConfig keeps.
    const auto bannerMinLevel = root["_bannerMinLevel"].Int<std::uint16_t>();
    return std::make_shared<AdsConfig>(std::move(keyAndroid), std::move(keyIOS), bannerMinLevel);
}

}  // namespace Data
