// The replay reader on any bytes: a replay file comes from a player's disk or a bug report.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/replay/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto file = Replay::Parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!file) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    // What was read writes back to text that reads the same.
    std::string text = Replay::HeaderText(file->header);
    for (const auto& r : file->records) text += Replay::RecordText(r);
    const auto again = Replay::Parse(text, error);
    if (!again || again->records.size() != file->records.size() || again->lastStep != file->lastStep)
        __builtin_trap();
    return 0;
}
