/*
 * Turns the machine's clock into a plain local date and time, moves such dates by whole days, and
 * converts them to and from sortable text. AddDays goes through a count of days since 1970-01-01,
 * so month ends and leap years need no special cases. The clock's reading travels as text too: Now
 * formats it inside OutsideReads::Take and parses the text that comes back.
 */
#include "platform/sdk/LocalTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/engine/Outside.h"

namespace Sdk {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last: 1970-01-01 becomes day 306 (from
    // 0) of year 1969 and comes out as 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

}  // namespace

LocalDateTime LocalDateTime::AddDays(int days) const {
    LocalDateTime r = *this;
    // Days past the month's end roll over: 2024-02-28 plus 2 gives 2024-03-01.
    CivilFromDays(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + days,
                  r.year, r.month, r.day);
    return r;
}

std::string LocalDateTime::ToString() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::optional<LocalDateTime> LocalDateTime::Parse(const std::string& text) {
    LocalDateTime t;
    int consumed = 0;
    // %n is reached only after all six numbers and is not counted in the result; comparing it with
    // the size rejects trailing text.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                    &t.second, &consumed) != 6 ||
        static_cast<size_t>(consumed) != text.size())
        return std::nullopt;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
        t.second > 60)
        return std::nullopt;
    return t;
}

LocalDateTime SystemLocalClock::Now() const {
    // The local date depends on the machine's zone as well as its clock: a replay takes it as read.
    const std::string text = Engine::OutsideReads::Take("local", [] {
        const std::time_t now = std::chrono::system_clock::to_time_t(Engine::WallClockNow());
        std::tm tm{};
        localtime_r(&now, &tm);
        return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec}
            .ToString();
    });
    // Text that does not parse gives 1970-01-01 00:00:00.
    return LocalDateTime::Parse(text).value_or(LocalDateTime{});
}

}  // namespace Sdk
