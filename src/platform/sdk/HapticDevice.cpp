/*
 * Plays haptic patterns as rumble on an SDL game controller and maps patterns to names and back.
 * Play first has EnsureController keep the attached controller or open another, then RumbleFor
 * turns the pattern into motor strengths and a duration. Only the instance id is kept between
 * calls, and Controller() looks the pointer up anew each time. While no controller can be opened,
 * patterns are collected in played_ instead.
 */
#include "platform/sdk/HapticDevice.h"

#include <SDL.h>

#include "platform/engine/EnumNames.h"

namespace Sdk {

namespace {
constexpr auto kPatternNames = Engine::MakeEnumNames<HapticPattern>({
    {HapticPattern::Selection, "Selection"},
    {HapticPattern::Success, "Success"},
    {HapticPattern::Warning, "Warning"},
    {HapticPattern::Failure, "Failure"},
    {HapticPattern::LightImpact, "LightImpact"},
    {HapticPattern::MediumImpact, "MediumImpact"},
    {HapticPattern::HeavyImpact, "HeavyImpact"},
    {HapticPattern::None, "None"},
});
}  // namespace

std::string_view HapticPatternName(HapticPattern pattern) {
    const std::string_view name = kPatternNames.Name(pattern);
    // "Unknown" is only a fallback for display and has no entry in the table.
    return name.empty() ? "Unknown" : name;
}

std::optional<HapticPattern> HapticPatternFromName(std::string_view name) {
    return kPatternNames.FromName(name);
}

SdlRumbleHapticDevice::Rumble SdlRumbleHapticDevice::RumbleFor(HapticPattern pattern) {
    // Short, light ticks for UI feedback; the notification patterns are longer and use the low motor.
    switch (pattern) {
        case HapticPattern::Selection:
            return {0x0000, 0x3000, 25};
        case HapticPattern::Success:
            return {0x5000, 0x9000, 120};
        case HapticPattern::Warning:
            return {0x7000, 0x7000, 160};
        case HapticPattern::Failure:
            return {0xB000, 0x6000, 240};
        case HapticPattern::LightImpact:
            return {0x2000, 0x4000, 35};
        case HapticPattern::MediumImpact:
            return {0x6000, 0x8000, 50};
        case HapticPattern::HeavyImpact:
            return {0xC000, 0xC000, 70};
        case HapticPattern::None:
            return {0, 0, 0};
    }
    // Reached by integers outside the enumeration; the zero duration makes Play do nothing.
    return {0, 0, 0};
}

SdlRumbleHapticDevice::SdlRumbleHapticDevice() {
    EnsureController();
}

SdlRumbleHapticDevice::~SdlRumbleHapticDevice() {
    CloseController();
}

SDL_GameController* SdlRumbleHapticDevice::Controller() const {
    if (instance_ < 0 || SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return nullptr;
    return SDL_GameControllerFromInstanceID(instance_);
}

bool SdlRumbleHapticDevice::HasController() const {
    SDL_GameController* c = Controller();
    return c && SDL_GameControllerGetAttached(c);
}

void SdlRumbleHapticDevice::CloseController() {
    if (SDL_GameController* c = Controller()) SDL_GameControllerClose(c);
    instance_ = -1;
}

bool SdlRumbleHapticDevice::EnsureController() {
    if (HasController()) return true;
    // A detached controller still has an open handle, which must be closed before instance_ is
    // overwritten.
    CloseController();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return false;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) {
            // The index i can shift when devices come and go, so the instance id is stored
            // instead.
            instance_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            return true;
        }
    }
    return false;
}

void SdlRumbleHapticDevice::Play(HapticPattern pattern) {
    if (!EnsureController()) {
        // None is recorded here too, although it causes no rumble on a controller.
        played_.push_back(pattern);
        return;
    }
    const Rumble r = RumbleFor(pattern);
    // Returning before the SDL call lets a rumble already running finish; a call with zero
    // strength would stop it.
    if (r.milliseconds == 0) return;
    // A controller without rumble motors answers -1; the pattern is then simply not felt.
    SDL_GameControllerRumble(Controller(), r.lowFrequency, r.highFrequency, r.milliseconds);
}

}  // namespace Sdk
