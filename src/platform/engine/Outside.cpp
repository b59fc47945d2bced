/*
 * Two file-level variables decide where a value comes from: the attached reader and the count of
 * live Aside objects. Values pass through a reader as decimal text, which the functions at the end
 * turn back into numbers.
 */
#include "platform/engine/Outside.h"

#include <charconv>
#include <random>

namespace Engine {
namespace {

OutsideReads* attached = nullptr;
// A count rather than a flag, so Asides can nest: when the inner one ends, 2 drops to 1 and the
// reader stays bypassed.
int asideDepth = 0;

OutsideReads* Reader() {
    return asideDepth > 0 ? nullptr : attached;
}

template <class T>
T Parse(const std::string& text, T fallback) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number: "12x", empty text and an out-of-range value all give the
    // fallback.
    return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

}  // namespace

void OutsideReads::Attach(OutsideReads* reads) {
    attached = reads;
}

std::string OutsideReads::Take(std::string_view kind, const std::function<std::string()>& read) {
    OutsideReads* reader = Reader();
    return reader ? reader->Read(kind, read) : read();
}

OutsideReads::Aside::Aside() {
    ++asideDepth;
}

OutsideReads::Aside::~Aside() {
    --asideDepth;
}

std::chrono::system_clock::time_point WallClockNow() {
    using namespace std::chrono;
    const auto real = [] { return std::to_string(system_clock::now().time_since_epoch().count()); };
    OutsideReads* reader = Reader();
    if (!reader) return system_clock::now();
    const auto ticks = Parse<system_clock::rep>(reader->Read("utc", real), 0);
    return system_clock::time_point(system_clock::duration(ticks));
}

std::uint64_t FreshEntropy() {
    const auto real = [] {
        std::random_device device;
        return std::to_string((static_cast<std::uint64_t>(device()) << 32) ^ device());
    };
    return Parse<std::uint64_t>(OutsideReads::Take("entropy", real), 0);
}

}  // namespace Engine
