#include "platform/engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/engine/FrameWork.h"
#include "platform/engine/Log.h"

namespace Engine {

Texture::Texture(int width, int height)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {}

Texture::Texture(std::string file, int width, int height)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pending_(true),
      file_(std::move(file)) {}

void Texture::Decode() const {
    const FrameWork::Timer timer(FrameWork::LateDecode);
    pending_ = false;
    int w = 0, h = 0;
    std::vector<Color32> decoded;
    if (DecodePng(file_, w, h, decoded) && w == width_ && h == height_) {
        pixels_ = std::move(decoded);
        return;
    }
    // The file changed or broke since it was opened: a transparent picture of the promised size.
    Log::Error("Unreadable image " + file_);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Color32{0, 0, 0, 0});
}

bool Texture::Adopt(std::vector<Color32>&& pixels) {
    if (!pending_ || pixels.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_))
        return false;
    pixels_ = std::move(pixels);
    pending_ = false;
    return true;
}

bool Texture::DropPixels() {
    if (pending_ || read_ || file_.empty()) return false;
    std::vector<Color32>().swap(pixels_);
    pending_ = true;
    return true;
}

std::shared_ptr<Texture> Texture::White() {
    static const std::shared_ptr<Texture> white = [] {
        auto t = std::make_shared<Texture>(4, 4);
        for (auto& p : t->Pixels()) p = Color32{255, 255, 255, 255};
        t->name = "white";
        return t;
    }();
    return white;
}

namespace {

// Rows of `surface` (RGBA32, top row first) into `pixels`, bottom row first.
void CopyRowsFlipped(SDL_Surface* surface, std::vector<Color32>& pixels) {
    const int width = surface->w, height = surface->h;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(Color32);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const auto* src = static_cast<const unsigned char*>(surface->pixels);
    for (int y = 0; y < height; ++y) {
        // The file's top row becomes the last row in memory.
        const unsigned char* row =
            src + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(surface->pitch);
        std::memcpy(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width), row, rowBytes);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

}  // namespace

bool DecodePng(const std::string& path, int& width, int& height, std::vector<Color32>& pixels) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    width = loaded->w;
    height = loaded->h;
    // A picture read as RGBA already is copied as it stands: no converted copy of the whole
    // picture beside the two there are.
    if (loaded->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_HasColorKey(loaded)) {
        CopyRowsFlipped(loaded, pixels);
        SDL_FreeSurface(loaded);
        return true;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    CopyRowsFlipped(rgba, pixels);
    SDL_FreeSurface(rgba);
    return true;
}

TexturePtr LoadPng(const std::string& path) {
    int w = 0, h = 0;
    std::vector<Color32> pixels;
    if (!DecodePng(path, w, h, pixels)) return nullptr;
    auto texture = std::make_shared<Texture>(w, h);
    texture->Pixels() = std::move(pixels);
    return texture;
}

TexturePtr OpenPng(const std::string& path) {
    // Signature, then the IHDR chunk: length, type, width and height (big-endian).
    static constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[24];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (got != sizeof head || std::memcmp(head, SIGNATURE, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return nullptr;
    auto be32 = [&](int at) {
        return static_cast<std::uint32_t>(head[at]) << 24 | static_cast<std::uint32_t>(head[at + 1]) << 16 |
               static_cast<std::uint32_t>(head[at + 2]) << 8 | static_cast<std::uint32_t>(head[at + 3]);
    };
    const std::uint32_t w = be32(16), h = be32(20);
    constexpr std::uint32_t LIMIT = 1u << 15;  // larger than any picture the game could draw
    if (w == 0 || h == 0 || w > LIMIT || h > LIMIT) return nullptr;
    return std::make_shared<Texture>(path, static_cast<int>(w), static_cast<int>(h));
}

namespace {

// libpng reports a failure by calling this, which must not return: it jumps back to WritePng.
[[noreturn]] void PngFailed(png_structp png, png_const_charp message) {
    Log::Error(std::string("PNG write failed: ") + message);
    png_longjmp(png, 1);
}
void PngWarned(png_structp, png_const_charp) {}

}  // namespace

namespace {

// The libpng calls of WritePng. A failure leaves by longjmp, so nothing here may own memory or need a
// destructor; a function of its own, as setjmp may not share a function with exception cleanup
// (the browser build's wasm exceptions refuse it).
bool WriteRows(png_structp png, png_infop info, std::FILE* f, int width, int height,
               const png_const_bytep* rowPointers, bool rgb) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    // Every pixel is four bytes in the rows; an RGB file drops the fourth.
    if (rgb) png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_write_rows(png, const_cast<png_bytepp>(rowPointers), static_cast<png_uint_32>(height));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

// libpng at zlib's fastest level with the "up" filter alone (a byte minus the same byte of the row
// above), which turns the game's flat colours and vertical gradients into runs of zeros. The file
// depends only on the pixels and the library's version.
bool WritePng(const std::string& path, int width, int height, const unsigned char* rows, size_t stride,
              PngPixels pixels) {
    if (width <= 0 || height <= 0 || !rows) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return false;
    }
    std::vector<png_const_bytep> rowPointers(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rowPointers[static_cast<size_t>(y)] = rows + static_cast<size_t>(y) * stride;
    const bool ok = WriteRows(png, info, f, width, height, rowPointers.data(), pixels == PngPixels::Rgb);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 && ok;
}

bool SavePng(const Texture& texture, const std::string& path) {
    const int w = texture.Width();
    const int h = texture.Height();
    if (w <= 0 || h <= 0) return false;
    // Rows are kept bottom first; the file wants the top row first.
    const auto& src = texture.Pixels();
    const size_t stride = static_cast<size_t>(w) * sizeof(Color32);
    const auto* last = reinterpret_cast<const unsigned char*>(src.data() + static_cast<size_t>(h - 1) * w);
    std::vector<unsigned char> flipped(stride * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(y) * stride, last - y * stride, stride);
    return WritePng(path, w, h, flipped.data(), stride);
}

}  // namespace Engine
