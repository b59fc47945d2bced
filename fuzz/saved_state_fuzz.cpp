// Feeds arbitrary text to the saved-state reader, as Load reads it: it must either give a record
// or refuse the text, never crash (deep nesting included), and a record must survive a save/load
// round trip unchanged.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "data/UserData.h"
#include "platform/engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Log::SetEcho(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto record = Data::UserData::FromText(text, &error);
    if (!record) {
        if (error.size() > 400) __builtin_trap();  // a refusal quotes a short prefix only
        return 0;
    }
    const auto saved = record->ToJson().dump();
    const auto again = Data::UserData::FromText(saved, &error);
    if (!again || again->ToJson() != record->ToJson()) __builtin_trap();
    return 0;
}
