/*
 * Opens the game's window with an SDL renderer, turns window, key, mouse and touch events into
 * calls on a Runtime, and puts the drawn frames on screen. Init has to succeed first: until then
 * PumpEvents returns false and Present, Prepare and Screenshot return without drawing. Pointer
 * input goes from PumpEvents through HandleEvent and WindowToCanvas, so the Runtime sees canvas
 * positions only. After Init, whether it worked or not, window_, sdlRenderer_ and renderer_ are
 * either all set or all empty, which lets the other methods test just one of them.
 */
#include "platform/backend/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/backend/Renderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/Web.h"
#endif

namespace Engine {

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend() {
    Shutdown();
}

// Takes things down in the reverse order of Init. renderer_ goes first because its cached textures
// belong to sdlRenderer_ and may not be destroyed after it. Each member is cleared once released,
// so a second call, such as the destructor's after a failed Init, does nothing.
void SdlBackend::Shutdown() {
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (initFlags_) SDL_QuitSubSystem(initFlags_);
    initFlags_ = 0;
}

// Returns true at once when the window is already open. On failure `error` is filled before
// Shutdown runs, since further SDL calls may replace the text SDL_GetError returns; everything
// started so far is undone, so Init can be tried again.
bool SdlBackend::Init(std::string& error) {
    if (window_) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display available (SDL: ") + SDL_GetError() + ")";
        return false;
    }
    // Only subsystems that really started are recorded, so Shutdown quits exactly those.
    initFlags_ |= SDL_INIT_VIDEO;
    // With no screen SDL may settle for a driver that draws nowhere; unless asked for by name that
    // is no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    const std::string name = driver ? driver : "";
    // With SDL_VIDEODRIVER unset, a "dummy" driver is refused; with it set to "dummy", the names
    // match and Init goes on.
    if ((name == "offscreen" || name == "dummy") && !(requested && name == requested)) {
        error = "no display available (SDL: only the " + name + " video driver could start)";
        Shutdown();
        return false;
    }
    // Controllers are optional: a failure is logged and Init continues.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        initFlags_ |= SDL_INIT_GAMECONTROLLER;
    else
        Log::Info(std::string("No game controllers (SDL: ") + SDL_GetError() + ")");

#ifdef __EMSCRIPTEN__
    // The canvas fills the browser window (the canvas letter-boxes the portrait picture in it).
    int width = 0, height = 0;
    Web::WindowSize(width, height);
#else
    // Portrait 9:16, as tall as the usable part of the display allows.
    SDL_Rect usable{0, 0, 1280, 1024};
    // The 1280 x 1024 preset stays in force if neither call can fill in the bounds.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    // For 1280 x 1024 this gives height 921 and width 518, which fits.
    int height = std::max(160, static_cast<int>(usable.h * 0.9));
    int width = height * 9 / 16;
    // Too narrow a display makes the width decide instead: 400 x 1000 first gives 506 x 900, but
    // 506 exceeds 360, so the window becomes 360 x 640.
    if (width > usable.w * 0.9 && usable.w > 0) {
        width = std::max(90, static_cast<int>(usable.w * 0.9));
        height = width * 16 / 9;
    }
#endif
    window_ = SDL_CreateWindow("Blendora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = std::string("could not open the window (SDL: ") + SDL_GetError() + ")";
        Shutdown();
        return false;
    }
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer_) {
        Log::Info(std::string("No GPU renderer, drawing in software (SDL: ") + SDL_GetError() + ")");
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdlRenderer_) {
        error = std::string("could not make a renderer for the window (SDL: ") + SDL_GetError() + ")";
        Shutdown();
        return false;
    }
    renderer_ = std::make_unique<Renderer>(sdlRenderer_);
    // The renderer keeps a bare pointer to console_; it stays valid because the destructor resets
    // renderer_ before the members are destroyed.
    renderer_->SetConsole(&console_);
    // Starts the clock here, so the first FrameSeconds doesn't count the time spent opening the
    // window.
    lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

// Scales window coordinates to output pixels, then undoes the canvas fit, which also flips y to
// point up. With a 540 x 960 window and a 1080 x 1920 output, (270, 240) becomes pixel (540, 480)
// and canvas (540, 1440). Points on the bars land outside the canvas range; they aren't clamped.
Vec2 SdlBackend::WindowToCanvas(float x, float y) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    if (sdlRenderer_) SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
    // High-DPI windows have more output pixels than window coordinates.
    const float px = ww > 0 ? x * static_cast<float>(ow) / static_cast<float>(ww) : x;
    const float py = wh > 0 ? y * static_cast<float>(oh) / static_cast<float>(wh) : y;
    return CanvasViewport::Fit(ow, oh).ToCanvas({px, py});
}

// A finger keeps its id from first touch to release, when the id becomes free again. With ids 1
// and 3 in use, a new finger gets 2.
int SdlBackend::PointerIdForFinger(std::int64_t finger, bool release) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) {
        const int id = it->second;
        if (release) fingers_.erase(it);
        return id;
    }
    // Releasing an unknown finger must not create an entry; HandleEvent drops the event on -1.
    if (release) return -1;
    // The mouse is pointer 0; fingers take the smallest free id from 1.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
        ++id;
    fingers_[finger] = id;
    return id;
}

// Returns false only when the program should end; events it has no use for return true.
bool SdlBackend::HandleEvent(const SDL_Event& event, Runtime& runtime) {
    using Action = Runtime::PointerAction;
    switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return false;
                // Minimised or hidden is the desktop's background; shown again is back.
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    // Minimising and hiding can both be reported for one action, so the Runtime
                    // may be told the same state twice in a row.
                    runtime.SetApplicationPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    runtime.SetApplicationPaused(false);
                    break;
                default:
                    break;
            }
            break;
        // Phones: the app goes to the background and comes back.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            runtime.SetApplicationPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            runtime.SetApplicationPaused(false);
            break;
        case SDL_KEYDOWN:
#ifndef __EMSCRIPTEN__
            // A page is closed by the browser, not by a key.
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                return false;
#endif
            // A held key repeats; the console flips once per press.
            if (!event.key.repeat &&
                (event.key.keysym.sym == SDLK_F1 || event.key.keysym.sym == SDLK_BACKQUOTE ||
                 event.key.keysym.scancode == SDL_SCANCODE_GRAVE))
                console_.Toggle();
            if (!event.key.repeat && event.key.keysym.sym == SDLK_F9 && saveReplay_) saveReplay_();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches also arrive as mouse events; they are handled as fingers.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            // Remembers that the press was passed on, so that moves and releases without one are
            // ignored and the Runtime gets no Move or Up for pointer 0 before its Down.
            mouseDown_ = true;
            runtime.QueuePointer(
                Action::Down,
                WindowToCanvas(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), 0);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            runtime.QueuePointer(
                Action::Up,
                WindowToCanvas(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), 0);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            runtime.QueuePointer(
                Action::Move,
                WindowToCanvas(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)), 0);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Mouse-made touches (phones) are taken as the mouse already.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            const bool up = event.type == SDL_FINGERUP;
            // A motion from an unknown finger would otherwise be given a fresh id and start with a
            // Move instead of a Down.
            if (event.type == SDL_FINGERMOTION && fingers_.count(event.tfinger.fingerId) == 0) break;
            // On release this already frees the id, but the local copy still labels the Up queued
            // below.
            const int id = PointerIdForFinger(event.tfinger.fingerId, up);
            if (id < 0) break;
            // Finger positions are fractions of the window, so they become window coordinates
            // first: 0.5 across a 540 wide window is 270.
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            const Vec2 canvas = WindowToCanvas(event.tfinger.x * static_cast<float>(ww),
                                               event.tfinger.y * static_cast<float>(wh));
            const Action action = event.type == SDL_FINGERDOWN ? Action::Down
                                  : up                         ? Action::Up
                                                               : Action::Move;
            runtime.QueuePointer(action, canvas, id);
            break;
        }
        default:
            break;
    }
    return true;
}

void SdlBackend::ShowNote(const std::string& note) {
    if (window_) SDL_SetWindowTitle(window_, ("Blendora - " + note).c_str());
}

bool SdlBackend::PumpEvents(Runtime& runtime) {
    if (!window_) return false;
#ifdef __EMSCRIPTEN__
    // A resized browser window or a turned phone: the canvas follows, at the device's pixel ratio.
    int width = 0, height = 0, shownWidth = 0, shownHeight = 0;
    Web::WindowSize(width, height);
    SDL_GetWindowSize(window_, &shownWidth, &shownHeight);
    // Resizes only on a difference, so an unchanged page doesn't cause a resize on every call.
    if (width != shownWidth || height != shownHeight) SDL_SetWindowSize(window_, width, height);
#endif
    bool keepGoing = true;
    SDL_Event event;
    // The queue is emptied even after a quit request, so later events still reach the Runtime
    // before false is returned.
    while (SDL_PollEvent(&event))
        if (!HandleEvent(event, runtime)) keepGoing = false;
    return keepGoing;
}

// Time since the previous call, or since Init for the first. Every call restarts the measurement,
// so a second call within a frame would take part of that frame's time away from the first
// caller's next reading.
double SdlBackend::FrameSeconds() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double seconds =
        static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    // Time beyond the limit is dropped, not carried over, because lastCounter_ has already moved
    // to now.
    return std::clamp(seconds, 0.0, MAX_FRAME_SECONDS);
}

void SdlBackend::Present(Runtime& runtime) {
    if (!sdlRenderer_) return;
    int w = 0, h = 0;
    // The size is read anew for each frame, so a resized window needs no handling elsewhere.
    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    // A display faster than the simulation shows what moves between the steps.
    renderer_->Draw(runtime, w, h, runtime.StepShare());
    SDL_RenderPresent(sdlRenderer_);
}

// Uses the same output size and step share as Present, so what gets readied matches what Present
// would draw at that moment. Nothing is shown.
void SdlBackend::Prepare(Runtime& runtime) {
    if (!sdlRenderer_) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    renderer_->Prepare(runtime, w, h, runtime.StepShare());
}

bool SdlBackend::Screenshot(Runtime& runtime, const std::string& pngPath) {
    if (!sdlRenderer_) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
    // Draws with the default step share of 1, so moving things appear where the last step left
    // them. The pixels are read back before any present, after which SDL no longer guarantees the
    // back buffer's contents.
    renderer_->Draw(runtime, w, h);
    return SaveRenderTargetPng(sdlRenderer_, w, h, pngPath);
}

// The caller owns the device; the backend keeps no pointer to it.
std::unique_ptr<Sdk::HapticDevice> SdlBackend::MakeHapticDevice() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<Web::VibrationHapticDevice>();
#else
    return std::make_unique<Sdk::SdlRumbleHapticDevice>();
#endif
}

// Init starts only video and controllers, so sound isn't covered by initFlags_ or ended by
// Shutdown.
std::unique_ptr<Media::AudioPlayer> SdlBackend::MakeAudioPlayer(const Assets& assets, const TimeState& time) {
    return std::make_unique<Media::MixerAudioPlayer>(assets, time);
}

}  // namespace Engine
