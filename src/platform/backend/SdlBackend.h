#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/backend/LogConsole.h"
#include "platform/engine/Math.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace Engine {

class Renderer;

// The desktop (and phone) backend: a resizable portrait window, a GPU renderer with vsync (or
// SDL's software renderer), mouse and touch input mapped onto the canvas, game controller rumble,
// and the log console over the canvas (F1 or the backquote key shows and hides it).
class SdlBackend : public Backend {
  public:
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool Init(std::string& error) override;
    bool PumpEvents(Runtime& runtime) override;
    double FrameSeconds() override;
    void Present(Runtime& runtime) override;
    // Uploads the pictures and renders the texts of the frame without drawing it.
    void Prepare(Runtime& runtime) override;
    bool Screenshot(Runtime& runtime, const std::string& pngPath) override;
    std::unique_ptr<Sdk::HapticDevice> MakeHapticDevice() override;
    std::unique_ptr<Media::AudioPlayer> MakeAudioPlayer(const Assets& assets, const TimeState& time) override;

    // Longest frame time handed to the game (a stalled window must not make time jump).
    static constexpr double MAX_FRAME_SECONDS = 0.1;

    SDL_Window* Window() const { return window_; }
    // What draws into the window (null before Init).
    const Renderer* WindowRenderer() const { return renderer_.get(); }
    // Keeps the log from the backend's making on.
    LogConsole& Console() { return console_; }
    // A point in window coordinates on the canvas.
    Vec2 WindowToCanvas(float x, float y) const;
    // F9 runs this (the window build saves the replay buffer with it).
    void SetSaveReplayAction(std::function<void()> action) { saveReplay_ = std::move(action); }
    // A short note for the player in the window's title ("Replay saved to ...").
    void ShowNote(const std::string& note);
    // Handles one event; false when it asks to quit.
    bool HandleEvent(const SDL_Event& event, Runtime& runtime);

  private:
    void Shutdown();
    int PointerIdForFinger(std::int64_t finger, bool release);

    LogConsole console_;
    std::uint32_t initFlags_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::uint64_t lastCounter_ = 0;
    bool mouseDown_ = false;
    std::map<std::int64_t, int> fingers_;
    std::function<void()> saveReplay_;
};

}  // namespace Engine
