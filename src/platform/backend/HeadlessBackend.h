#pragma once
#include <memory>

#include "platform/backend/Backend.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace Engine {

class Renderer;

// No window: a virtual clock that advances by a fixed frame time, no input of its own, devices
// that record what they were asked. Screenshots are drawn by SDL's software renderer.
class HeadlessBackend : public Backend {
  public:
    static constexpr double DEFAULT_FRAME_SECONDS = 1.0 / 60.0;

    explicit HeadlessBackend(double frameSeconds = DEFAULT_FRAME_SECONDS, int screenshotWidth = 1080,
                             int screenshotHeight = 1920);
    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    bool Init(std::string& error) override;
    bool PumpEvents(Runtime& runtime) override;
    double FrameSeconds() override { return frameSeconds_; }
    void Present(Runtime& runtime) override;
    bool Screenshot(Runtime& runtime, const std::string& pngPath) override;
    std::unique_ptr<Sdk::HapticDevice> MakeHapticDevice() override;
    std::unique_ptr<Media::AudioPlayer> MakeAudioPlayer(const Assets& assets, const TimeState& time) override;

    // The software renderer behind the screenshots (made on first use); nullptr if it cannot be made.
    Renderer* GetRenderer();

  private:
    bool EnsureRenderer();

    double frameSeconds_;
    int width_;
    int height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace Engine
