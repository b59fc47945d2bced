#pragma once
// The C interface of the video decoder module, the one part of the program that links FFmpeg. The
// module exports one function, VIDEO_DECODER_ENTRY, which returns its table of functions; the
// player checks the table's version and size before it calls anything in it. All calls come from
// the main thread.
#include <cstddef>
#include <cstdint>

extern "C" {

// An open video inside the module.
struct BlendoraVideoDecoder;

struct BlendoraVideoDecoderApi {
    // sizeof the table as the module was built, and the interface version it implements.
    std::uint32_t size;
    std::uint32_t version;
    // Opens a local file of the MP4 family holding one H.264, HEVC, MPEG-4, VP9 or AV1 video of at
    // most maxSide pixels a side, and reads up to its first frame. Null when it cannot, with the
    // reason written into error (errorSize bytes, always terminated).
    BlendoraVideoDecoder* (*open)(const char* path, int maxSide, char* error, std::size_t errorSize);
    // The video's size in pixels.
    int (*width)(const BlendoraVideoDecoder* video);
    int (*height)(const BlendoraVideoDecoder* video);
    // Decodes the next frame and writes it scaled to width x height RGBA pixels: its top row at
    // pixels, each next row stride bytes further (a negative stride writes upwards). Returns 1 for
    // a frame, 0 at the end of the video, -1 on an error (a frame over maxSide a side, whatever
    // the header said, is one). *seconds becomes the frame's time in the
    // video, left as it is when the frame carries none.
    int (*decodeNext)(BlendoraVideoDecoder* video, std::uint8_t* pixels, int width, int height,
                      std::ptrdiff_t stride, double* seconds);
    // Back to the first frame; 0 on success.
    int (*rewind)(BlendoraVideoDecoder* video);
    // Why the last call on this video failed ("" when none did).
    const char* (*lastError)(const BlendoraVideoDecoder* video);
    void (*close)(BlendoraVideoDecoder* video);
};

using BlendoraVideoDecoderEntry = const BlendoraVideoDecoderApi* (*)();

}  // extern "C"

namespace Media {

constexpr std::uint32_t VIDEO_DECODER_VERSION = 1;
constexpr const char* VIDEO_DECODER_ENTRY = "BlendoraVideoDecoderTable";

}  // namespace Media
