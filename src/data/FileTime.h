#pragma once
#include <chrono>
#include <cstdint>
#include <ratio>

namespace Data {

// Claim clocks are saved as file times: 100-nanosecond ticks since 1601-01-01 00:00 UTC.
// Date-times are system_clock points (UTC) with the same 100 ns tick, so every stored value,
// 0 (1601) included, has a date-time; nanosecond system_clock points only reach back to 1677.
using FileTimeTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using DateTime = std::chrono::time_point<std::chrono::system_clock, FileTimeTicks>;

inline constexpr std::int64_t FILE_TIME_TICKS_PER_SECOND = 10'000'000;
inline constexpr std::int64_t FILE_TIME_TICKS_PER_DAY = 86'400 * FILE_TIME_TICKS_PER_SECOND;
// File time of 1970-01-01 00:00 UTC, the system_clock epoch.
inline constexpr std::int64_t FILE_TIME_UNIX_EPOCH = 116'444'736'000'000'000;

// The current UTC time.
DateTime UtcNow();
// The current UTC time as a file time.
std::int64_t FileTimeNow();

// Conversions; values beyond the 64-bit range saturate instead of wrapping.
DateTime FromFileTime(std::int64_t fileTime);
std::int64_t ToFileTime(DateTime time);
// Any system_clock point (nanoseconds on this platform), rounded down to whole ticks.
DateTime ToDateTime(std::chrono::system_clock::time_point time);

// Whole days from `from` to `to`, the fraction dropped (towards zero): negative when `to` lies
// more than a day before `from`.
std::int64_t WholeDaysBetween(DateTime from, DateTime to);

}  // namespace Data
