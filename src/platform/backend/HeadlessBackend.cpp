/*
 * Runs the engine without a window: there is no input to hand over, every frame reports the same
 * length and presenting does nothing. Pixels are made only on request, through Screenshot or
 * GetRenderer. Both go through EnsureRenderer, which builds the surface, then SDL's software
 * renderer on top of it, then the Renderer that draws the scenes, and keeps all three for later
 * calls.
 */
#include "platform/backend/HeadlessBackend.h"

#include <SDL.h>

#include "platform/backend/Renderer.h"
#include "platform/engine/Log.h"

namespace Engine {

// Sizes and frame times of zero or less, and a frame time that is not a number, fall back to the
// defaults.
HeadlessBackend::HeadlessBackend(double frameSeconds, int screenshotWidth, int screenshotHeight)
    : frameSeconds_(frameSeconds > 0.0 ? frameSeconds : DEFAULT_FRAME_SECONDS),
      width_(screenshotWidth > 0 ? screenshotWidth : static_cast<int>(CANVAS_WIDTH)),
      height_(screenshotHeight > 0 ? screenshotHeight : static_cast<int>(CANVAS_HEIGHT)) {}

HeadlessBackend::~HeadlessBackend() {
    // The order matters: renderer_ holds textures made by sdlRenderer_, and sdlRenderer_ draws
    // into surface_, so each goes before what it depends on.
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool HeadlessBackend::Init(std::string& /*error*/) {
    return true;
}

bool HeadlessBackend::PumpEvents(Runtime& /*runtime*/) {
    return true;
}

void HeadlessBackend::Present(Runtime& /*runtime*/) {}

bool HeadlessBackend::EnsureRenderer() {
    if (renderer_) return true;
    // The software renderer draws straight into a surface; no video subsystem is involved.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
        Log::Error(std::string("Could not make the screenshot surface (SDL: ") + SDL_GetError() + ")");
        return false;
    }
    sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) {
        Log::Error(std::string("Could not make the software renderer (SDL: ") + SDL_GetError() + ")");
        // Clearing the pointer as well lets a later call start afresh and keeps the destructor
        // from freeing the surface twice.
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    renderer_ = std::make_unique<Renderer>(sdlRenderer_, surface_);
    return true;
}

Renderer* HeadlessBackend::GetRenderer() {
    return EnsureRenderer() ? renderer_.get() : nullptr;
}

bool HeadlessBackend::Screenshot(Runtime& runtime, const std::string& pngPath) {
    if (!EnsureRenderer()) return false;
    renderer_->Draw(runtime, width_, height_);
    // SDL may still hold queued draw commands; they must reach the surface before its pixels are
    // read directly.
    SDL_RenderFlush(sdlRenderer_);
    // The software renderer has drawn into our own surface: its rows are written as they stand
    // (opaque, so the colour alone), with no read-back copy.
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return false;
    const bool ok =
        WritePng(pngPath, surface_->w, surface_->h, static_cast<const unsigned char*>(surface_->pixels),
                 static_cast<size_t>(surface_->pitch), PngPixels::Rgb);
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    return ok;
}

std::unique_ptr<Sdk::HapticDevice> HeadlessBackend::MakeHapticDevice() {
    return std::make_unique<Sdk::RecordingHapticDevice>();
}

std::unique_ptr<Media::AudioPlayer> HeadlessBackend::MakeAudioPlayer(const Assets& assets,
                                                                     const TimeState& time) {
    return std::make_unique<Media::RecordingAudioPlayer>(assets, time);
}

}  // namespace Engine
