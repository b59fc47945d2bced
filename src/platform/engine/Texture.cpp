#include "platform/engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace Engine {

Texture::Texture(int width, int height)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {}

std::shared_ptr<Texture> Texture::White() {
    static const std::shared_ptr<Texture> white = [] {
        auto t = std::make_shared<Texture>(4, 4);
        for (auto& p : t->Pixels()) p = Color32{255, 255, 255, 255};
        t->name = "white";
        return t;
    }();
    return white;
}

TexturePtr LoadPng(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return nullptr;
    auto texture = std::make_shared<Texture>(rgba->w, rgba->h);
    const int h = rgba->h;
    const size_t rowBytes = static_cast<size_t>(rgba->w) * sizeof(Color32);
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    const auto* src = static_cast<const unsigned char*>(rgba->pixels);
    auto& dst = texture->Pixels();
    for (int y = 0; y < h; ++y) {
        // The file's top row becomes the last row in memory.
        const unsigned char* row = src + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(rgba->pitch);
        std::memcpy(dst.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w), row, rowBytes);
    }
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return texture;
}

bool SavePng(const Texture& texture, const std::string& path) {
    const int w = texture.Width();
    const int h = texture.Height();
    if (w <= 0 || h <= 0) return false;
    std::vector<Color32> flipped(static_cast<size_t>(w) * static_cast<size_t>(h));
    const auto& src = texture.Pixels();
    for (int y = 0; y < h; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w),
                    src.data() + static_cast<size_t>(y) * static_cast<size_t>(w),
                    static_cast<size_t>(w) * sizeof(Color32));
    return stbi_write_png(path.c_str(), w, h, 4, flipped.data(), w * 4) != 0;
}

}  // namespace Engine
