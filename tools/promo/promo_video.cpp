// blendora_promo_video: encodes the cross-promotion sample videos from baked ingredient frames.
//
//   blendora_promo_video --assets DIR --out DIR --manifest promo_list.json
//
// For every app of the manifest it writes OUT/videos/<id>.mp4 (MPEG-4 Part 2 in MP4, the app's
// ingredient frames bobbing over its two-colour backdrop) and lists them in OUT/ads/ads.json with
// video links on http://127.0.0.1:<port>/, the address the promo server answers on. On any problem
// it prints one line naming it and exits non-zero.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Channels run from 0 to 1, the range Compose blends in.
struct Rgb {
    float r, g, b;
};

// Reads #rrggbb: #ff8000 becomes 1.0, 0.502, 0.0. A text of another length or without the #
// throws.
Rgb ParseHex(const std::string& s) {
    unsigned v = 0;
    if (s.size() != 7 || s[0] != '#' || std::sscanf(s.c_str() + 1, "%6x", &v) != 1)
        throw std::runtime_error("bad colour " + s);
    return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f};
}

// Loads 00.png, 01.png and so on, and stops at the first number that doesn't load, so a gap hides
// the frames after it. The result is never empty, which Encode relies on when it takes the frame
// number modulo the count.
std::vector<Engine::TexturePtr> LoadFrames(const std::string& folder) {
    std::vector<Engine::TexturePtr> frames;
    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/%02d.png", i);
        auto t = Engine::LoadPng(folder + name);
        if (!t) break;
        frames.push_back(std::move(t));
    }
    if (frames.empty()) throw std::runtime_error("no frames in " + folder);
    return frames;
}

// One picture, top row first, RGBA.
void Compose(std::vector<std::uint8_t>& rgba, int w, int h, Rgb top, Rgb bottom,
             const Engine::Texture& sprite, float t) {
    // One full sine wave over t from 0 to 1, so the motion joins up when the video loops. The
    // swing is 6% of the height each way.
    const float bob = std::sin(t * 6.2831853f) * h * 0.06f;
    // The sprite fills a centred square of 70% of the shorter edge: at 320 x 180 the side is 126
    // and, without the bob, the corner lies at 97, 27.
    const float side = std::min(w, h) * 0.7f;
    const float x0 = (w - side) / 2.f, y0 = (h - side) / 2.f + bob;
    for (int y = 0; y < h; ++y) {
        // Runs from 0 on the top row to 1 on the bottom row, so h must be at least 2.
        const float f = static_cast<float>(y) / (h - 1);
        for (int x = 0; x < w; ++x) {
            float r = top.r + (bottom.r - top.r) * f, g = top.g + (bottom.g - top.g) * f,
                  b = top.b + (bottom.b - top.b) * f;
            const float u = (x - x0) / side, v = (y - y0) / side;
            if (u >= 0 && u < 1 && v >= 0 && v < 1) {
                // Sprite rows are stored bottom first.
                const int sx = static_cast<int>(u * sprite.Width());
                // For a sprite 128 high, v = 0 reads row 127 and v just under 1 reads row 0; the v
                // < 1 test above keeps the index from going negative.
                const int sy = sprite.Height() - 1 - static_cast<int>(v * sprite.Height());
                const Engine::Color32 c = sprite.GetPixel32(sx, sy);
                const float a = c.a / 255.f;
                // Blends the sprite over the backdrop with its alpha as the weight, taking its
                // colours as not premultiplied.
                r = r * (1 - a) + c.r / 255.f * a;
                g = g * (1 - a) + c.g / 255.f * a;
                b = b * (1 - a) + c.b / 255.f * a;
            }
            std::uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Adding 0.5 rounds to the nearest value, where the cast alone would cut off the
            // fraction.
            p[0] = static_cast<std::uint8_t>(r * 255.f + 0.5f);
            p[1] = static_cast<std::uint8_t>(g * 255.f + 0.5f);
            p[2] = static_cast<std::uint8_t>(b * 255.f + 0.5f);
            p[3] = 255;
        }
    }
}

// Turns FFmpeg's negative return codes into an exception that names the step, which main prints as
// its one line. Zero and positive codes pass.
void Check(int rc, const char* what) {
    if (rc < 0) {
        char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
        av_strerror(rc, buf, sizeof buf);
        throw std::runtime_error(std::string(what) + ": " + buf);
    }
}

// Composes each picture in RGBA, converts it to the encoder's YUV 4:2:0 and passes it through the
// encoder into the MP4. The encoder is opened before the stream is described, and the header is
// written before the first packet.
void Encode(const std::string& path, int w, int h, int fps, int frames, Rgb top, Rgb bottom,
            const std::vector<Engine::TexturePtr>& sprites) {
    AVFormatContext* oc = nullptr;
    Check(avformat_alloc_output_context2(&oc, nullptr, "mp4", path.c_str()), "output");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) throw std::runtime_error("no MPEG-4 encoder");
    AVStream* st = avformat_new_stream(oc, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = w;
    c->height = h;
    // One tick is one frame, so the frame index serves directly as the timestamp below.
    c->time_base = {1, fps};
    c->framerate = {fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = fps;
    c->bit_rate = 600000;
    // MP4 keeps the codec's setup data in the file header instead of the key frames. The flag has
    // to be set before avcodec_open2, which produces that data.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(c, codec, nullptr), "encoder");
    Check(avcodec_parameters_from_context(st->codecpar, c), "stream");
    // Only a wish: avformat_write_header may choose another time base, which is why drain rescales
    // each packet's timestamps.
    st->time_base = c->time_base;
    Check(avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE), "open");
    Check(avformat_write_header(oc, nullptr), "header");

    // Source and target have the same size, so this converts the pixel format only.
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_RGBA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr);
    AVFrame* frame = av_frame_alloc();
    frame->format = c->pix_fmt;
    frame->width = w;
    frame->height = h;
    Check(av_frame_get_buffer(frame, 0), "frame");
    AVPacket* pkt = av_packet_alloc();
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);

    // Writes out what the encoder has ready. One frame may yield no packet or several: EAGAIN
    // means it wants more input, AVERROR_EOF that the flush is finished.
    const auto drain = [&] {
        for (;;) {
            const int rc = avcodec_receive_packet(c, pkt);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            Check(rc, "encode");
            av_packet_rescale_ts(pkt, c->time_base, st->time_base);
            pkt->stream_index = st->index;
            // The muxer takes over the packet's data and leaves pkt blank, so the same packet can
            // be filled again.
            Check(av_interleaved_write_frame(oc, pkt), "write");
        }
    };
    for (int i = 0; i < frames; ++i) {
        // Stays below 1: with 50 frames the last t is 0.98, so the first picture isn't repeated at
        // the end of the loop.
        const float t = static_cast<float>(i) / frames;
        // The sprite advances by one with each video frame and starts over after the last.
        Compose(rgba, w, h, top, bottom, *sprites[static_cast<size_t>(i) % sprites.size()], t);
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame a buffer of its own before sws_scale overwrites it.
        Check(av_frame_make_writable(frame), "writable");
        const std::uint8_t* src[1] = {rgba.data()};
        const int srcStride[1] = {w * 4};
        sws_scale(sws, src, srcStride, 0, h, frame->data, frame->linesize);
        frame->pts = i;
        Check(avcodec_send_frame(c, frame), "send");
        drain();
    }
    // A null frame puts the encoder into draining mode, so the next drain also gets the packets it
    // held back.
    Check(avcodec_send_frame(c, nullptr), "flush");
    drain();
    // The trailer completes the MP4's index, so it must come after the last packet and before the
    // file is closed.
    Check(av_write_trailer(oc), "trailer");
    av_packet_free(&pkt);
    av_frame_free(&frame);
    sws_freeContext(sws);
    avcodec_free_context(&c);
    avio_closep(&oc->pb);
    avformat_free_context(oc);
}

// A hostile sample: an MP4 whose stream declares 64 x 64 (its header and first frames) and whose
// later frames are w x h, each with its size in the frame's own header.
void EncodeSizeSwitch(const std::string& path, int w, int h) {
    AVFormatContext* oc = nullptr;
    Check(avformat_alloc_output_context2(&oc, nullptr, "mp4", path.c_str()), "output");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) throw std::runtime_error("no MPEG-4 encoder");
    AVStream* st = avformat_new_stream(oc, nullptr);
    // Both encoders share these settings and differ in size and in where the setup data goes. The
    // caller frees the returned context.
    const auto open = [&](int cw, int ch, bool global) {
        AVCodecContext* c = avcodec_alloc_context3(codec);
        c->width = cw;
        c->height = ch;
        c->time_base = {1, 10};
        c->framerate = {10, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        // Makes each frame a key frame, so each one can be decoded without the others.
        c->gop_size = 1;
        c->bit_rate = 400000;
        if (global) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Check(avcodec_open2(c, codec, nullptr), "encoder");
        return c;
    };
    AVCodecContext* small = open(64, 64, true);
    // The stream is described from the small encoder alone; the container's header never learns of
    // the large size.
    Check(avcodec_parameters_from_context(st->codecpar, small), "stream");
    st->time_base = small->time_base;
    Check(avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE), "open");
    Check(avformat_write_header(oc, nullptr), "header");
    AVPacket* pkt = av_packet_alloc();
    // Counts packets across both encoders. Each encoder's own timestamps start at 0, so without
    // this the large frames would go back in time: the small ones take 0-2, the large ones 3-5.
    int pts = 0;
    const auto frames = [&](AVCodecContext* c, int count) {
        AVFrame* frame = av_frame_alloc();
        frame->format = c->pix_fmt;
        frame->width = c->width;
        frame->height = c->height;
        Check(av_frame_get_buffer(frame, 0), "frame");
        // Fills a flat light grey: 200 for brightness and the neutral 128 for both colour planes,
        // which have half the height in 4:2:0. The line size is used instead of the width because
        // rows may be padded.
        for (int plane = 0; plane < 3; ++plane)
            std::memset(
                frame->data[plane], plane == 0 ? 200 : 128,
                static_cast<size_t>(frame->linesize[plane]) * (plane == 0 ? c->height : c->height / 2));
        const auto drain = [&] {
            for (;;) {
                const int rc = avcodec_receive_packet(c, pkt);
                if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
                Check(rc, "encode");
                pkt->pts = pkt->dts = pts++;
                av_packet_rescale_ts(pkt, c->time_base, st->time_base);
                pkt->stream_index = st->index;
                Check(av_interleaved_write_frame(oc, pkt), "write");
            }
        };
        for (int i = 0; i < count; ++i) {
            frame->pts = i;
            Check(avcodec_send_frame(c, frame), "send");
            drain();
        }
        // Empties this encoder before the other one starts, so all small packets precede the large
        // ones in the file.
        Check(avcodec_send_frame(c, nullptr), "flush");
        drain();
        av_frame_free(&frame);
    };
    frames(small, 3);
    // Without a global header the encoder puts the new size in each key frame.
    AVCodecContext* large = open(w, h, false);
    frames(large, 3);
    Check(av_write_trailer(oc), "trailer");
    av_packet_free(&pkt);
    avcodec_free_context(&small);
    avcodec_free_context(&large);
    avio_closep(&oc->pb);
    avformat_free_context(oc);
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets, out, manifest;
    // Options are read as name and value pairs, hence the step of two; an unknown name is skipped
    // along with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--assets") assets = argv[i + 1];
        if (a == "--out") out = argv[i + 1];
        if (a == "--manifest") manifest = argv[i + 1];
    }
    if (assets.empty() || out.empty() || manifest.empty()) {
        std::cerr << "usage: blendora_promo_video --assets DIR --out DIR --manifest FILE\n";
        return 2;
    }
    try {
        std::ifstream in(manifest);
        const json m = json::parse(in);
        // A missing key or a value of the wrong type throws here and ends in the catch below.
        const int port = m.at("port"), w = m.at("width"), h = m.at("height"), fps = m.at("fps");
        const int frames = fps * m.at("seconds").get<int>();
        fs::create_directories(out + "/videos");
        fs::create_directories(out + "/ads");
        json list = {{"ads", json::array()}};
        // Each app's video is encoded before its entry is added, and ads.json is written after the
        // loop, so a failed encode stops the run before the list is written.
        for (const auto& ad : m.at("ads")) {
            const std::string id = ad.at("id");
            const auto sprites =
                LoadFrames(assets + "/streaming/Linux/" + ad.at("frames").get<std::string>());
            // The first background colour is the top of the gradient, the second the bottom.
            Encode(out + "/videos/" + id + ".mp4", w, h, fps, frames, ParseHex(ad.at("background")[0]),
                   ParseHex(ad.at("background")[1]), sprites);
            list["ads"].push_back(
                {{"id", id},
                 {"name", ad.at("name")},
                 {"v", "http://127.0.0.1:" + std::to_string(port) + "/videos/" + id + ".mp4"},
                 {"s", ad.at("s")},
                 {"m", ad.at("m")}});
        }
        // The temporary stream is closed at the end of this statement, which flushes the list to
        // disk.
        std::ofstream(out + "/ads/ads.json") << list.dump(2) << "\n";
        // Videos a hostile server could send, for the tests.
        fs::create_directories(out + "/hostile");
        // One sample becomes 64 times wider at the same height; the other grows 48 times in both
        // directions.
        EncodeSizeSwitch(out + "/hostile/switch_wide.mp4", 4096, 64);
        EncodeSizeSwitch(out + "/hostile/switch_large.mp4", 3072, 3072);
    } catch (const std::exception& e) {
        std::cerr << "blendora_promo_video: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
