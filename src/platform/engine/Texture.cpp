#include "platform/engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/shim/MakeUnique.h"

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

// Rows are compressed in bands of this many rows, each band on its own (a fixed size, so the file
// does not depend on how many threads wrote it).
constexpr int PNG_BAND_ROWS = 64;
// Threads that compress bands at once, the caller's included.
constexpr unsigned PNG_MAX_THREADS = 8;

// One band of rows, filtered and deflated as a piece of the picture's zlib stream: a raw deflate
// stream that ends on a byte boundary (sync flush) so the next band follows it, or with the final
// block for the last band.
struct PngBand {
    std::unique_ptr<unsigned char[]> data;
    size_t size = 0;
    uLong adler = 1;  // of the band's filtered bytes
    bool ok = false;
};

struct PngRows {
    const unsigned char* rows;
    size_t stride;
    int width;
    int height;
    int channels;  // 3 or 4 of the 4 bytes each pixel has in `rows`
};

// A worker's own deflate state and filtered rows, kept from band to band.
class BandCompressor {
  public:
    BandCompressor() { ready_ = deflateInit2(&z_, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~BandCompressor() {
        if (ready_) deflateEnd(&z_);
    }
    BandCompressor(const BandCompressor&) = delete;
    BandCompressor& operator=(const BandCompressor&) = delete;

    void Compress(const PngRows& in, int band, PngBand& out);

  private:
    z_stream z_{};
    bool ready_ = false;
    std::vector<unsigned char> filtered_;
};

// Four bytes minus four bytes, each byte on its own (no borrow between them).
std::uint32_t ByteDifferences(std::uint32_t a, std::uint32_t b) {
    constexpr std::uint32_t HIGH = 0x80808080u;
    return ((a | HIGH) - (b & ~HIGH)) ^ ((a ^ ~b) & HIGH);
}

// Each row with the "up" filter (a byte minus the same byte of the row above), which turns the
// game's flat colours and vertical gradients into runs of zeros; deflate at its fastest level.
void BandCompressor::Compress(const PngRows& in, int band, PngBand& out) {
    if (!ready_ || deflateReset(&z_) != Z_OK) return;
    const int top = band * PNG_BAND_ROWS;
    const int rows = std::min(PNG_BAND_ROWS, in.height - top);
    const size_t channels = static_cast<size_t>(in.channels);
    const size_t rowBytes = static_cast<size_t>(in.width) * channels + 1;
    const size_t size = rowBytes * static_cast<size_t>(rows);
    // One byte to spare: a pixel's colour is stored as four bytes, the fourth overwritten next.
    filtered_.resize(size + 1);
    static constexpr unsigned char NOTHING[4] = {};
    for (int y = top; y < top + rows; ++y) {
        const unsigned char* row = in.rows + static_cast<size_t>(y) * in.stride;
        const unsigned char* above = y > 0 ? row - in.stride : nullptr;
        unsigned char* o = filtered_.data() + static_cast<size_t>(y - top) * rowBytes;
        *o++ = 2;
        for (int x = 0; x < in.width; ++x, o += channels, row += 4) {
            std::uint32_t p, q;
            std::memcpy(&p, row, 4);
            std::memcpy(&q, above ? above : NOTHING, 4);
            if (above) above += 4;
            const std::uint32_t d = ByteDifferences(p, q);
            std::memcpy(o, &d, 4);
        }
    }
    out.adler = adler32(1L, filtered_.data(), static_cast<uInt>(size));

    // Room for the worst case plus the flush's empty block; only what deflate writes is touched.
    const uLong bound = deflateBound(&z_, static_cast<uLong>(size)) + 16;
    out.data = Shim::MakeUniqueArrayForOverwrite<unsigned char>(bound);
    z_.next_in = filtered_.data();
    z_.avail_in = static_cast<uInt>(size);
    z_.next_out = out.data.get();
    z_.avail_out = static_cast<uInt>(bound);
    const bool last = top + rows == in.height;
    const int rc = deflate(&z_, last ? Z_FINISH : Z_SYNC_FLUSH);
    out.ok = last ? rc == Z_STREAM_END : rc == Z_OK && z_.avail_in == 0 && z_.avail_out > 0;
    out.size = bound - z_.avail_out;
}

// Every band of `in`, on up to PNG_MAX_THREADS threads.
std::vector<PngBand> CompressBands(const PngRows& in) {
    const int count = (in.height + PNG_BAND_ROWS - 1) / PNG_BAND_ROWS;
    std::vector<PngBand> bands(static_cast<size_t>(count));
    std::atomic<int> next{0};
    auto work = [&] {
        BandCompressor compressor;
        for (int b = next++; b < count; b = next++) compressor.Compress(in, b, bands[static_cast<size_t>(b)]);
    };
    const unsigned threads = std::min(
        {std::max(std::thread::hardware_concurrency(), 1u), PNG_MAX_THREADS, static_cast<unsigned>(count)});
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads: the ones there are (the caller at least) do the rest
        }
    }
    work();
    for (auto& t : helpers) t.join();
    return bands;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const unsigned char* rows, size_t stride,
              PngPixels pixels) {
    // A band goes to deflate in one call: its bytes must fit deflate's counts.
    constexpr size_t WIDEST = (std::numeric_limits<uInt>::max() / PNG_BAND_ROWS - 1) / 4;
    if (width <= 0 || height <= 0 || !rows || static_cast<size_t>(width) > WIDEST) return false;
    const PngRows in{rows, stride, width, height, pixels == PngPixels::Rgb ? 3 : 4};
    std::vector<unsigned char> head{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char ihdr[13] = {};
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
        ihdr[4 + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
    }
    ihdr[8] = 8;                         // bits per channel
    ihdr[9] = in.channels == 3 ? 2 : 6;  // RGB or RGBA
    Chunk(head, "IHDR", ihdr, sizeof ihdr);

    const std::vector<PngBand> bands = CompressBands(in);
    // One IDAT: the zlib header (deflate, 32 KiB window, fastest level), the bands one after the
    // other, and the Adler-32 of all the filtered bytes.
    static constexpr unsigned char ZLIB_HEADER[2] = {0x78, 0x01};
    uLong adler = 1;
    size_t size = sizeof ZLIB_HEADER + 4;
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(in.channels) + 1;
    for (size_t b = 0; b < bands.size(); ++b) {
        if (!bands[b].ok) return false;
        const int bandRows = std::min(PNG_BAND_ROWS, height - static_cast<int>(b) * PNG_BAND_ROWS);
        adler = adler32_combine(adler, bands[b].adler,
                                static_cast<z_off_t>(rowBytes * static_cast<size_t>(bandRows)));
        size += bands[b].size;
    }
    if (size > 0x7fffffffu) return false;  // more than a PNG chunk holds
    unsigned char trailer[4];
    for (int i = 0; i < 4; ++i) trailer[i] = static_cast<unsigned char>(adler >> (24 - 8 * i));
    Put32(head, static_cast<std::uint32_t>(size));
    static constexpr unsigned char IDAT[4] = {'I', 'D', 'A', 'T'};
    head.insert(head.end(), IDAT, IDAT + 4);
    uLong crc = crc32(0L, IDAT, 4);
    crc = crc32(crc, ZLIB_HEADER, sizeof ZLIB_HEADER);
    for (const PngBand& band : bands) crc = crc32(crc, band.data.get(), static_cast<uInt>(band.size));
    crc = crc32(crc, trailer, sizeof trailer);
    std::vector<unsigned char> tail;
    Put32(tail, static_cast<std::uint32_t>(crc));
    Chunk(tail, "IEND", nullptr, 0);

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool written = std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
                   std::fwrite(ZLIB_HEADER, 1, sizeof ZLIB_HEADER, f) == sizeof ZLIB_HEADER;
    for (const PngBand& band : bands)
        written = written && std::fwrite(band.data.get(), 1, band.size, f) == band.size;
    written = written && std::fwrite(trailer, 1, sizeof trailer, f) == sizeof trailer &&
              std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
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
