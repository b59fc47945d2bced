#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace Engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

// An RGBA pixel buffer. Row 0 is the bottom row. Backends upload the pixels when the texture is
// drawn and its version has changed since the last upload.
//
// A texture opened from a PNG file (OpenPng) knows its size at once and reads its pixels when they
// are first needed: drawn, read or written. Pixels decoded elsewhere (a prefetch off the main
// thread) are handed over with Adopt.
class Texture {
  public:
    Texture(int width, int height);
    // A texture of `width` x `height` whose pixels are those of the PNG file `file`.
    Texture(std::string file, int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    Color32 GetPixel32(int x, int y) const { return Pixels()[static_cast<size_t>(y) * width_ + x]; }
    void SetPixel32(int x, int y, Color32 c) { Pixels()[static_cast<size_t>(y) * width_ + x] = c; }
    Color GetPixel(int x, int y) const { return Color::FromColor32(GetPixel32(x, y)); }
    void SetPixel(int x, int y, const Color& c) { SetPixel32(x, y, c.ToColor32()); }
    std::vector<Color32>& Pixels() {
        if (pending_) Decode();
        read_ = true;
        return pixels_;
    }
    const std::vector<Color32>& Pixels() const {
        if (pending_) Decode();
        read_ = true;
        return pixels_;
    }
    // The pixels for a holder that keeps a copy of its own (a renderer uploading them): unlike
    // Pixels(), this does not stop DropPixels from letting them go.
    const std::vector<Color32>& PixelsToCopy() const {
        if (pending_) Decode();
        return pixels_;
    }
    // Lets the decoded pixels of a file go when no code has read or written them through
    // Pixels(); they are decoded from the file again when next needed. False when kept.
    bool DropPixels();

    // False while the pixels of a file are still unread.
    bool Decoded() const { return !pending_; }
    // Renderers holding an uploaded copy of the pixels: such a picture can be drawn as it is, so
    // there is nothing to decode ahead for it.
    void AddUploadedCopy() { ++uploadedCopies_; }
    void RemoveUploadedCopy() {
        if (uploadedCopies_ > 0) --uploadedCopies_;
    }
    bool HasUploadedCopy() const { return uploadedCopies_ > 0; }
    // Set by a prefetcher (main thread) while the picture waits in its queue, is decoded or waits
    // to be handed over, so that it is not queued twice.
    bool prefetchQueued = false;
    // The PNG file the pixels come from; empty for textures made in memory.
    const std::string& SourceFile() const { return file_; }
    // Takes pixels decoded from SourceFile() elsewhere, when they are still unread here and have
    // the texture's size; false otherwise (the pixels are then left alone).
    bool Adopt(std::vector<Color32>&& pixels);

    // Marks the pixels as changed so the next draw uploads them.
    void Apply() { ++version_; }
    std::uint64_t Version() const { return version_; }

    // A released texture keeps its size but must not be drawn; holders reload their frames.
    void Release() { released_ = true; }
    bool Released() const { return released_; }

    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;
    std::string name;

    // The engine's plain white 4x4 texture.
    static std::shared_ptr<Texture> White();

  private:
    void Decode() const;

    int width_;
    int height_;
    mutable std::vector<Color32> pixels_;
    mutable bool pending_ = false;
    mutable bool read_ = false;  // Pixels() was called: code may hold or have changed them
    std::string file_;
    std::uint64_t version_ = 1;
    bool released_ = false;
    int uploadedCopies_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

// PNG files to and from textures (row 0 at the bottom in memory, top row first in the file).
TexturePtr LoadPng(const std::string& path);  // nullptr when the file is missing or unreadable
// A texture of a PNG file decoded when its pixels are first needed; only the file's header is
// read now. nullptr when the file is missing or not a PNG.
TexturePtr OpenPng(const std::string& path);
// Decodes a whole PNG file into rows bottom first; false when it cannot be read. Safe to call
// from any thread.
bool DecodePng(const std::string& path, int& width, int& height, std::vector<Color32>& pixels);
// Writes a PNG with fast compression (screenshots are for tests and documentation).
bool SavePng(const Texture& texture, const std::string& path);
// What a PNG written from RGBA rows keeps: every channel, or the colour alone for a picture known
// to be opaque (its alpha bytes are then not read; the file decodes with alpha 255 everywhere).
enum class PngPixels { Rgba, Rgb };
// The same from RGBA rows, top row first, `stride` bytes apart.
bool WritePng(const std::string& path, int width, int height, const unsigned char* rows, size_t stride,
              PngPixels pixels = PngPixels::Rgba);

}  // namespace Engine
