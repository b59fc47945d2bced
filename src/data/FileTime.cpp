/*
 * Converts between UTC date-times and file times. Both count 100 ns ticks, so a conversion is only
 * a shift by FILE_TIME_UNIX_EPOCH, done with saturating helpers.
 */
#include "data/FileTime.h"

#include <limits>

#include "platform/engine/Outside.h"

namespace Data {
namespace {

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which end
    // was passed.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}

std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}

}  // namespace

DateTime UtcNow() {
    return ToDateTime(Engine::WallClockNow());
}

std::int64_t FileTimeNow() {
    return ToFileTime(UtcNow());
}

DateTime FromFileTime(std::int64_t fileTime) {
    return DateTime(FileTimeTicks(SaturatingSub(fileTime, FILE_TIME_UNIX_EPOCH)));
}

std::int64_t ToFileTime(DateTime time) {
    return SaturatingAdd(time.time_since_epoch().count(), FILE_TIME_UNIX_EPOCH);
}

DateTime ToDateTime(std::chrono::system_clock::time_point time) {
    // Floor also rounds down before 1970: -50 ns becomes tick -1, where a plain cast would give 0.
    return std::chrono::floor<FileTimeTicks>(time);
}

std::int64_t WholeDaysBetween(DateTime from, DateTime to) {
    const std::int64_t ticks = SaturatingSub(to.time_since_epoch().count(), from.time_since_epoch().count());
    // 36 hours give 1, and -36 hours give -1.
    return ticks / FILE_TIME_TICKS_PER_DAY;
}

}  // namespace Data
