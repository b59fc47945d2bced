// Feeds arbitrary text to the saved-state reader: it must either load a record or refuse the text,
// never crash, and a loaded record must survive a save/load round trip unchanged.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "data/UserData.h"
#include "platform/engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Log::SetEcho(false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded()) return 0;
    std::string error;
    const auto record = Data::UserData::FromJson(json, &error);
    if (!record) return 0;
    const auto again = Data::UserData::FromJson(record->ToJson(), &error);
    if (!again || again->ToJson() != record->ToJson()) __builtin_trap();
    return 0;
}
