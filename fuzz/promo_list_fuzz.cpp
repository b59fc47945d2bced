// Feeds arbitrary text to the cross-promotion list reader as a hostile server would: it must
// either refuse the text or keep only entries whose id is a plain file name, never more than the
// cap, and never crash however the text is nested.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/Log.h"
#include "services/ConfigController.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Log::SetEcho(false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    Data::CrossPromotionConfig config;
    config.maxListBytes = 65536;
    config.maxListDepth = 8;
    config.maxAds = 16;
    std::string error;
    const auto ads = DefaultNamespace::ConfigController::ParseVideoAds(text, config, error);
    if (!ads) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (static_cast<int>(ads->ads.size()) > config.maxAds) __builtin_trap();
    for (const auto& entry : ads->ads) {
        if (!DefaultNamespace::ConfigController::IsPlainFileName(entry.id)) __builtin_trap();
        // Schemes are case-insensitive: "httPs://" is as good as "https://".
        std::string scheme = entry.v.substr(0, entry.v.find(':'));
        for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (scheme != "https" && scheme != "http") __builtin_trap();
    }
    return 0;
}
