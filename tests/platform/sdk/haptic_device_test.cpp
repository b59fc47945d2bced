/*
 * Pins down the stored numbers and names of the haptic patterns, then the devices that play them.
 * What a device was asked to play is read back through Played, in call order, so no test needs
 * hardware: the headless backend hands out a recorder, and the rumble device keeps the same kind
 * of list when it has no controller. How strong a pattern feels is checked without a device,
 * through the static RumbleFor.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/backend/HeadlessBackend.h"
#include "platform/sdk/HapticDevice.h"

using Sdk::HapticPattern;

TEST(HapticPattern, StoredValuesAndNames) {
    // Settings store the pattern as its integer.
    struct Case {
        std::int32_t stored;
        HapticPattern pattern;
        const char* name;
    };
    // The numbers are written out because renumbering an entry would change what an already saved
    // setting plays.
    const Case cases[] = {
        {0, HapticPattern::Selection, "Selection"},     {1, HapticPattern::Success, "Success"},
        {2, HapticPattern::Warning, "Warning"},         {3, HapticPattern::Failure, "Failure"},
        {4, HapticPattern::LightImpact, "LightImpact"}, {5, HapticPattern::MediumImpact, "MediumImpact"},
        {6, HapticPattern::HeavyImpact, "HeavyImpact"}, {7, HapticPattern::None, "None"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<HapticPattern>(c.stored), c.pattern);
        EXPECT_EQ(Sdk::HapticPatternName(c.pattern), c.name);
    }
    // A number outside the table still gets a printable name.
    EXPECT_EQ(Sdk::HapticPatternName(static_cast<HapticPattern>(42)), "Unknown");
}

TEST(HapticDevice, RecordingDeviceKeepsThePatternsInOrder) {
    Sdk::RecordingHapticDevice device;
    // Plays through the base class, as callers that hold only a HapticDevice do.
    Sdk::HapticDevice& asDevice = device;
    for (auto p :
         {HapticPattern::Success, HapticPattern::None, HapticPattern::Success, HapticPattern::HeavyImpact})
        asDevice.Play(p);
    // Repeats are kept, and None is recorded like any other pattern.
    EXPECT_EQ(device.Played(),
              (std::vector<HapticPattern>{HapticPattern::Success, HapticPattern::None, HapticPattern::Success,
                                          HapticPattern::HeavyImpact}));
    device.Clear();
    EXPECT_TRUE(device.Played().empty());
}

TEST(HapticDevice, HeadlessBackendHandsOutARecordingDevice) {
    Engine::HeadlessBackend headless;
    auto device = headless.MakeHapticDevice();
    ASSERT_NE(device, nullptr);
    // The cast yields null if the backend hands out another kind of device. `recording` only
    // borrows the object; `device` still owns it.
    auto* recording = dynamic_cast<Sdk::RecordingHapticDevice*>(device.get());
    ASSERT_NE(recording, nullptr);
    device->Play(HapticPattern::Warning);
    EXPECT_EQ(recording->Played(), std::vector<HapticPattern>{HapticPattern::Warning});
}

TEST(HapticDevice, RumbleDeviceWithoutControllerRecords) {
    // Without the controller subsystem there is nothing to rumble.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    Sdk::SdlRumbleHapticDevice device;
    EXPECT_FALSE(device.HasController());
    device.Play(HapticPattern::Selection);
    device.Play(HapticPattern::Failure);
    EXPECT_EQ(device.Played(),
              (std::vector<HapticPattern>{HapticPattern::Selection, HapticPattern::Failure}));
}

TEST(HapticDevice, EveryPatternButNoneIsFelt) {
    // Covers the values 0 to 7, so the bound has to grow with the enum.
    for (int v = 0; v <= 7; ++v) {
        const auto pattern = static_cast<HapticPattern>(v);
        const auto rumble = Sdk::SdlRumbleHapticDevice::RumbleFor(pattern);
        if (pattern == HapticPattern::None) {
            EXPECT_EQ(rumble.milliseconds, 0u);
        } else {
            EXPECT_GT(rumble.milliseconds, 0u) << v;
            // The sum is compared because one of the two motors is enough for a pattern to be
            // felt.
            EXPECT_GT(rumble.lowFrequency + rumble.highFrequency, 0) << v;
        }
    }
}
