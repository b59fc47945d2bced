#include "platform/engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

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

void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// Appends a chunk: length, type, data, CRC of type and data.
void Chunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, size_t size) {
    Put32(out, static_cast<std::uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    const auto crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
    Put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const unsigned char* rows, size_t stride) {
    if (width <= 0 || height <= 0 || !rows) return false;
    std::vector<unsigned char> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char ihdr[13] = {};
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
        ihdr[4 + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
    }
    ihdr[8] = 8;  // bits per channel
    ihdr[9] = 6;  // RGBA
    Chunk(file, "IHDR", ihdr, sizeof ihdr);

    // Each row with the "sub" filter (a byte minus the same byte of the pixel on its left), which
    // turns the flat colours of the game's screens into runs of zeros; deflate at its fastest level.
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> filtered(rowBytes + 1);
    std::vector<unsigned char> idat;
    std::vector<unsigned char> buffer(1 << 16);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        const unsigned char* row = rows + static_cast<size_t>(y) * stride;
        filtered[0] = 1;
        for (size_t i = 0; i < 4 && i < rowBytes; ++i) filtered[1 + i] = row[i];
        for (size_t i = 4; i < rowBytes; ++i)
            filtered[1 + i] = static_cast<unsigned char>(row[i] - row[i - 4]);
        z.next_in = filtered.data();
        z.avail_in = static_cast<uInt>(filtered.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        int rc = Z_OK;
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            idat.insert(idat.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }
    deflateEnd(&z);
    if (!ok) return false;
    Chunk(file, "IDAT", idat.data(), idat.size());
    Chunk(file, "IEND", nullptr, 0);

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && written;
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
