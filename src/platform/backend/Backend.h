#pragma once
#include <memory>
#include <string>

#include "platform/media/AudioPlayer.h"
#include "platform/sdk/HapticDevice.h"

namespace Engine {

class Runtime;
class Assets;
class TimeState;

// What the frame loop needs from the machine: input, a clock, a picture and the devices.
class Backend {
  public:
    virtual ~Backend() = default;

    // False (with the reason in `error`) when the backend cannot run here.
    virtual bool Init(std::string& error) = 0;
    // Hands pending input to the runtime. False when the user closed the window or asked to quit.
    virtual bool PumpEvents(Runtime& runtime) = 0;
    // Real seconds the last frame took.
    virtual double FrameSeconds() = 0;
    // Shows the current frame.
    virtual void Present(Runtime& runtime) = 0;
    // In place of Present in the frame after a new scene's start: makes ready what the scene's
    // first picture needs (uploads, texts) without showing it, so that the next frame's Present
    // has only its drawing left. Nothing by default.
    virtual void Prepare(Runtime& /*runtime*/) {}
    // Renders the current frame into a PNG file; false when it could not be written.
    virtual bool Screenshot(Runtime& runtime, const std::string& pngPath) = 0;
    virtual std::unique_ptr<Sdk::HapticDevice> MakeHapticDevice() = 0;
    // The one-clip audio player; clips are read from `assets`, lengths counted on `time`.
    virtual std::unique_ptr<Media::AudioPlayer> MakeAudioPlayer(const Assets& assets,
                                                                const TimeState& time) = 0;
};

}  // namespace Engine

// The two implementations come with the interface.
#include "platform/backend/HeadlessBackend.h"  // IWYU pragma: export
#include "platform/backend/SdlBackend.h"       // IWYU pragma: export
