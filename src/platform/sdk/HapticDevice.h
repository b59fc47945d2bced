#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct _SDL_GameController;

namespace Sdk {

// The device's haptic patterns, stored as a 32-bit integer in the settings.
enum class HapticPattern : std::int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    None = 7,
};

// "Selection", "LightImpact", ...; "Unknown" for values outside the enumeration.
std::string_view HapticPatternName(HapticPattern pattern);
std::optional<HapticPattern> HapticPatternFromName(std::string_view name);

// The device haptic service. Devices without haptic hardware fall back to a plain vibration.
class HapticDevice {
  public:
    virtual ~HapticDevice() = default;
    virtual void Play(HapticPattern pattern) = 0;
};

// Keeps every played pattern in order (headless runs and tests).
class RecordingHapticDevice : public HapticDevice {
  public:
    void Play(HapticPattern pattern) override { played_.push_back(pattern); }
    const std::vector<HapticPattern>& Played() const { return played_; }
    void Clear() { played_.clear(); }

  private:
    std::vector<HapticPattern> played_;
};

// Rumbles the first connected game controller; without one it records the patterns like
// RecordingHapticDevice. Needs SDL's game controller subsystem for the rumble; a controller that
// is plugged in later is picked up at the next Play.
class SdlRumbleHapticDevice : public HapticDevice {
  public:
    struct Rumble {
        std::uint16_t lowFrequency;   // 0..0xFFFF
        std::uint16_t highFrequency;  // 0..0xFFFF
        std::uint32_t milliseconds;
    };
    // The rumble played for a pattern (zero strength for None).
    static Rumble RumbleFor(HapticPattern pattern);

    SdlRumbleHapticDevice();
    ~SdlRumbleHapticDevice() override;
    SdlRumbleHapticDevice(const SdlRumbleHapticDevice&) = delete;
    SdlRumbleHapticDevice& operator=(const SdlRumbleHapticDevice&) = delete;

    void Play(HapticPattern pattern) override;
    bool HasController() const;
    // Patterns played while no controller was connected.
    const std::vector<HapticPattern>& Played() const { return played_; }

  private:
    bool EnsureController();
    void CloseController();
    _SDL_GameController* Controller() const;

    // The open controller by its joystick instance id (-1: none). The id, unlike a pointer, stays
    // safe to look up after SDL closed its controllers.
    std::int32_t instance_ = -1;
    std::vector<HapticPattern> played_;
};

}  // namespace Sdk
