// Feeds arbitrary text to the settings readers that need no art: each must build its record or
// throw the one-line settings error, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/AdNetworkSettings.h"
#include "data/DailyRewardConfig.h"
#include "data/HapticConfig.h"
#include "data/LevelSettings.h"
#include "data/SettingsReader.h"
#include "platform/engine/Log.h"

namespace {

template <class Asset>
void Try(const std::string& text) {
    try {
        (void)Asset::FromJson(Data::SettingsNode::Parse("fuzz.json", text));
    } catch (const Data::SettingsError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Log::SetEcho(false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    Try<Data::LevelSettings>(text);
    Try<Data::MatchSettings>(text);
    Try<Data::HapticConfig>(text);
    Try<Data::DailyRewardConfig>(text);
    Try<Data::AdNetworkSettings>(text);
    return 0;
}
