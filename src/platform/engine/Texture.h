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
class Texture {
  public:
    Texture(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    Color32 GetPixel32(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void SetPixel32(int x, int y, Color32 c) { pixels_[static_cast<size_t>(y) * width_ + x] = c; }
    Color GetPixel(int x, int y) const { return Color::FromColor32(GetPixel32(x, y)); }
    void SetPixel(int x, int y, const Color& c) { SetPixel32(x, y, c.ToColor32()); }
    std::vector<Color32>& Pixels() { return pixels_; }
    const std::vector<Color32>& Pixels() const { return pixels_; }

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
    int width_;
    int height_;
    std::vector<Color32> pixels_;
    std::uint64_t version_ = 1;
    bool released_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

// PNG files to and from textures (row 0 at the bottom in memory, top row first in the file).
TexturePtr LoadPng(const std::string& path);  // nullptr when the file is missing or unreadable
bool SavePng(const Texture& texture, const std::string& path);

}  // namespace Engine
