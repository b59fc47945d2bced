#pragma once
// A picture whose every pixel tells its place, for tests that compare decoded pixels.
#include <cstdint>

#include "platform/engine/Texture.h"

namespace TestSupport {

// A w x h picture whose pixel (x, y) encodes its place.
inline Engine::Texture PatternTexture(int w, int h) {
    Engine::Texture t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.SetPixel32(x, y,
                         {static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 5), 200,
                          static_cast<std::uint8_t>(255 - x - y)});
    return t;
}

}  // namespace TestSupport
