// The video decoder module: FFmpeg (libavformat, libavcodec, libswscale) behind the C table of
// VideoDecoderModule.h. Built as a loadable module of its own so that the program maps FFmpeg and
// its many libraries only while a video is open.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/media/VideoDecoderModule.h"

struct BlendoraVideoDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    int maxSide = 0;
    double timeBase = 0.0;
    // Set once the file has no more packets and the decoder is only giving up the frames it still
    // holds; Rewind clears it.
    bool flushing = false;
    // Tightly packed RGBA picture of the target's size, kept between frames so that its memory is
    // reused.
    std::vector<std::uint8_t> rgba;
    std::string error;

    // Each of these calls accepts null, which is what makes the early returns of OpenInto free of
    // clean-up code.
    ~BlendoraVideoDecoder() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

namespace {

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Checked against the codec id the container states, before a decoder is looked up, so a codec
// outside this list is refused even when the FFmpeg build can decode it.
bool AllowedCodec(AVCodecID id) {
    switch (id) {
        case AV_CODEC_ID_H264:
        case AV_CODEC_ID_HEVC:
        case AV_CODEC_ID_MPEG4:
        case AV_CODEC_ID_VP9:
        case AV_CODEC_ID_AV1:
            return true;
        default:
            return false;
    }
}

// Opens the file into d; the reason when it cannot.
std::string OpenInto(BlendoraVideoDecoder& d, const char* path, int maxSide) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
    const AVInputFormat* mp4 = av_find_input_format("mp4");
    int rc = avformat_open_input(&d.format, path, mp4, &options);
    av_dict_free(&options);
    if (rc < 0) return "cannot be opened (" + AvError(rc) + ")";
    if ((rc = avformat_find_stream_info(d.format, nullptr)) < 0)
        return "no stream info (" + AvError(rc) + ")";
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (d.stream < 0) return "no video stream";
    AVStream* st = d.format->streams[d.stream];
    const AVCodecParameters* par = st->codecpar;
    if (!AllowedCodec(par->codec_id)) return "unsupported codec";
    if (par->width <= 0 || par->height <= 0 || par->width > maxSide || par->height > maxSide)
        return "unsupported size " + std::to_string(par->width) + "x" + std::to_string(par->height);
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return "no decoder";
    d.codec = avcodec_alloc_context3(codec);
    if (!d.codec || avcodec_parameters_to_context(d.codec, par) < 0) return "decoder set-up failed";
    d.codec->thread_count = 1;  // decoding stays on the caller's thread
    // The header's size says nothing of later frames: the decoder itself refuses pictures of
    // more pixels than the cap, and each frame's size is checked again when it comes out.
    d.codec->max_pixels = static_cast<int64_t>(maxSide) * maxSide;
    d.maxSide = maxSide;
    if ((rc = avcodec_open2(d.codec, codec, nullptr)) < 0) return "decoder cannot open (" + AvError(rc) + ")";
    d.timeBase = av_q2d(st->time_base);
    d.frame = av_frame_alloc();
    d.packet = av_packet_alloc();
    if (!d.frame || !d.packet) return "out of memory";
    // Discard the other streams (sound) at the demuxer.
    for (unsigned i = 0; i < d.format->nb_streams; ++i)
        if (static_cast<int>(i) != d.stream) d.format->streams[i]->discard = AVDISCARD_ALL;
    return {};
}

// Returns a ready decoder, or null with the reason in the caller's buffer. Since no decoder exists
// after a failure, LastError cannot serve here. Running out of memory is caught because a C++
// exception must not cross the C table.
BlendoraVideoDecoder* Open(const char* path, int maxSide, char* error, std::size_t errorSize) {
    std::string why;
    try {
        auto d = std::make_unique<BlendoraVideoDecoder>();
        why = path ? OpenInto(*d, path, maxSide) : "no path";
        if (why.empty()) return d.release();  // owned by the caller until Close
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    }
    // Cuts a long reason to fit and still ends it with a zero byte; a null or empty buffer is
    // skipped.
    if (error && errorSize > 0) std::snprintf(error, errorSize, "%s", why.c_str());
    return nullptr;
}

// Taken from the codec context, which OpenInto filled from the stream's parameters, so it is known
// before the first frame is decoded.
int Width(const BlendoraVideoDecoder* d) {
    return d->codec->width;
}
int Height(const BlendoraVideoDecoder* d) {
    return d->codec->height;
}

// Scales the decoded frame into d.rgba and copies its rows out; false when the scaler cannot.
bool Convert(BlendoraVideoDecoder& d, std::uint8_t* pixels, int w, int h, std::ptrdiff_t stride) {
    // Returns the same context while sizes and pixel format stay equal, and otherwise frees it and
    // makes a new one, so a change of either in mid-stream or a resized target is handled. The
    // result must replace d.sws, as the old pointer may be gone.
    d.sws = sws_getCachedContext(d.sws, d.frame->width, d.frame->height,
                                 static_cast<AVPixelFormat>(d.frame->format), w, h, AV_PIX_FMT_RGBA,
                                 SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.sws) return false;
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    d.rgba.resize(row * h);
    std::uint8_t* dst[4] = {d.rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(d.sws, d.frame->data, d.frame->linesize, 0, d.frame->height, dst, dstStride);
    // The target's rows may lie further apart than the packed ones: at w = 640 each copy is 2560
    // bytes, while a stride of 4096 starts the next row 4096 bytes on and leaves the gap
    // untouched.
    for (int y = 0; y < h; ++y) std::memcpy(pixels + y * stride, &d.rgba[y * row], row);
    return true;
}

int DecodeNext(BlendoraVideoDecoder* video, std::uint8_t* pixels, int w, int h, std::ptrdiff_t stride,
               double* seconds) {
    BlendoraVideoDecoder& d = *video;
    d.error.clear();
    if (!pixels || w <= 0 || h <= 0) {
        d.error = "no picture to draw into";
        return -1;
    }
    try {
        for (int guard = 0; guard < 4096; ++guard) {
            int rc = avcodec_receive_frame(d.codec, d.frame);
            if (rc == 0) {
                if (d.frame->width <= 0 || d.frame->height <= 0 || d.frame->width > d.maxSide ||
                    d.frame->height > d.maxSide) {
                    d.error = "a frame of " + std::to_string(d.frame->width) + "x" +
                              std::to_string(d.frame->height) + " is beyond the cap of " +
                              std::to_string(d.maxSide) + " pixels a side";
                    av_frame_unref(d.frame);
                    return -1;
                }
                const bool converted = Convert(d, pixels, w, h, stride);
                const int64_t pts = d.frame->best_effort_timestamp;
                av_frame_unref(d.frame);
                if (!converted) {
                    d.error = "the frame cannot be converted";
                    return -1;
                }
                if (pts != AV_NOPTS_VALUE && seconds) *seconds = pts < 0 ? 0.0 : pts * d.timeBase;
                return 1;
            }
            if (rc == AVERROR_EOF) return 0;
            if (rc != AVERROR(EAGAIN)) {
                d.error = "decoding failed (" + AvError(rc) + ")";
                return -1;
            }
            if (d.flushing) return 0;
            rc = av_read_frame(d.format, d.packet);
            if (rc < 0) {
                d.flushing = true;
                avcodec_send_packet(d.codec, nullptr);
                continue;
            }
            const int sent = d.packet->stream_index == d.stream ? avcodec_send_packet(d.codec, d.packet) : 0;
            av_packet_unref(d.packet);
            // A packet the decoder refuses (a picture over its pixel limit) ends the video.
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                d.error = "decoding failed (" + AvError(sent) + ")";
                return -1;
            }
        }
        d.error = "no frame in 4096 reads";
    } catch (const std::bad_alloc&) {
        d.error = "out of memory";
    }
    return -1;
}

// Goes back to the start for another pass, returning 0 or -1. The seek moves only the demuxer;
// flushing the codec drops frames from the old position and ends its drained state, without which
// it would take no more packets. Both resets happen even when the seek fails.
int Rewind(BlendoraVideoDecoder* d) {
    d->error.clear();
    const int rc = av_seek_frame(d->format, d->stream, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(d->codec);
    d->flushing = false;
    if (rc < 0) d->error = "cannot seek to the start (" + AvError(rc) + ")";
    return rc < 0 ? -1 : 0;
}

// The text belongs to the decoder: it is valid until the next DecodeNext, Rewind or Close, and
// empty when the last of those calls that ran did not fail.
const char* LastError(const BlendoraVideoDecoder* d) {
    return d->error.c_str();
}

// Deletes the decoder through its destructor; null is accepted.
void Close(BlendoraVideoDecoder* d) {
    std::unique_ptr<BlendoraVideoDecoder> owned(d);
}

// Filled by position, so the entries must keep the order of the fields in VideoDecoderModule.h.
const BlendoraVideoDecoderApi TABLE = {
    sizeof(BlendoraVideoDecoderApi),
    Media::VIDEO_DECODER_VERSION,
    Open,
    Width,
    Height,
    DecodeNext,
    Rewind,
    LastError,
    Close,
};

// Libraries FFmpeg brings in whose start-up allocations are never freed: unloaded with the module,
// each load would leak them anew (pixman, through librsvg and cairo: 12 KB a load). Once loaded
// they stay, as the libraries that are marked so (glib, OpenSSL, x265, ...) do anyway.
void KeepLeakyLibrariesLoaded() {
    // RTLD_NOLOAD touches a library only if it is already mapped, and RTLD_NODELETE then pins it.
    // A null result just means it is not in use.
    for (const char* name : {"libpixman-1.so.0"}) dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

// Exported under its plain C name so that it can be looked up with dlsym. The table is static data
// of the module and is valid only while the module stays loaded.
extern "C" __attribute__((visibility("default"))) const BlendoraVideoDecoderApi* BlendoraVideoDecoderTable() {
    KeepLeakyLibrariesLoaded();
    return &TABLE;
}
