#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace Sdk {

// A local calendar date and time of day (no time zone), as notification schedulers take it.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    auto operator<=>(const LocalDateTime&) const = default;

    // The same time of day `days` calendar days later (earlier for negative days).
    LocalDateTime AddDays(int days) const;
    // This date at the given time of day.
    LocalDateTime At(int h, int m, int s) const { return {year, month, day, h, m, s}; }
    // "YYYY-MM-DD HH:MM:SS", which sorts as the times do.
    std::string ToString() const;
    // Parses ToString's form; nothing for anything else.
    static std::optional<LocalDateTime> Parse(const std::string& text);
};

// The local wall clock.
class LocalClock {
  public:
    virtual ~LocalClock() = default;
    virtual LocalDateTime Now() const = 0;
};

class SystemLocalClock : public LocalClock {
  public:
    LocalDateTime Now() const override;
};

// A clock that shows what it is set to (headless runs on a fixed day, tests).
class FixedLocalClock : public LocalClock {
  public:
    explicit FixedLocalClock(LocalDateTime now) : now_(now) {}
    LocalDateTime Now() const override { return now_; }
    void Set(LocalDateTime now) { now_ = now; }

  private:
    LocalDateTime now_;
};

}  // namespace Sdk
