#include "platform/media/VideoPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace Media {

struct VideoPlayer::Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    double timeBase = 0.0;
    bool flushing = false;
    std::vector<std::uint8_t> rgba;

    ~Decoder() {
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

}  // namespace

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Close() {
    decoder_.reset();
    playing_ = false;
    announcePrepared_ = false;
}

void VideoPlayer::OnDestroy() {
    Close();
}

bool VideoPlayer::IsPrepared() const {
    return decoder_ != nullptr;
}
int VideoPlayer::Width() const {
    return decoder_ ? decoder_->codec->width : 0;
}
int VideoPlayer::Height() const {
    return decoder_ ? decoder_->codec->height : 0;
}

void VideoPlayer::Prepare() {
    Close();
    framesDrawn_ = 0;
    clock_ = shownTime_ = 0.0;
    auto d = std::make_unique<Decoder>();
    const auto fail = [&](const std::string& why) { Engine::Log::Error("Video " + url + ": " + why); };

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
    const AVInputFormat* mp4 = av_find_input_format("mp4");
    int rc = avformat_open_input(&d->format, url.c_str(), mp4, &options);
    av_dict_free(&options);
    if (rc < 0) return fail("cannot be opened (" + AvError(rc) + ")");
    if ((rc = avformat_find_stream_info(d->format, nullptr)) < 0)
        return fail("no stream info (" + AvError(rc) + ")");
    d->stream = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (d->stream < 0) return fail("no video stream");
    AVStream* st = d->format->streams[d->stream];
    const AVCodecParameters* par = st->codecpar;
    if (!AllowedCodec(par->codec_id)) return fail("unsupported codec");
    if (par->width <= 0 || par->height <= 0 || par->width > MAX_SIDE || par->height > MAX_SIDE)
        return fail("unsupported size " + std::to_string(par->width) + "x" + std::to_string(par->height));
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return fail("no decoder");
    d->codec = avcodec_alloc_context3(codec);
    if (!d->codec || avcodec_parameters_to_context(d->codec, par) < 0) return fail("decoder set-up failed");
    d->codec->thread_count = 1;  // decoding stays on the main thread
    if ((rc = avcodec_open2(d->codec, codec, nullptr)) < 0)
        return fail("decoder cannot open (" + AvError(rc) + ")");
    d->timeBase = av_q2d(st->time_base);
    d->frame = av_frame_alloc();
    d->packet = av_packet_alloc();
    if (!d->frame || !d->packet) return fail("out of memory");
    // Discard the other streams (sound) at the demuxer.
    for (unsigned i = 0; i < d->format->nb_streams; ++i)
        if (static_cast<int>(i) != d->stream) d->format->streams[i]->discard = AVDISCARD_ALL;

    if (!targetTexture) targetTexture = std::make_shared<Engine::Texture>(par->width, par->height);
    decoder_ = std::move(d);
    if (!DecodeNext()) {
        Close();
        return fail("no frame could be decoded");
    }
    announcePrepared_ = true;
}

bool VideoPlayer::DecodeNext() {
    Decoder& d = *decoder_;
    for (int guard = 0; guard < 4096; ++guard) {
        int rc = avcodec_receive_frame(d.codec, d.frame);
        if (rc == 0) {
            const int tw = targetTexture->Width(), th = targetTexture->Height();
            d.sws = sws_getCachedContext(d.sws, d.frame->width, d.frame->height,
                                         static_cast<AVPixelFormat>(d.frame->format), tw, th, AV_PIX_FMT_RGBA,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!d.sws) return false;
            d.rgba.resize(static_cast<size_t>(tw) * th * 4);
            uint8_t* dst[4] = {d.rgba.data(), nullptr, nullptr, nullptr};
            int dstStride[4] = {tw * 4, 0, 0, 0};
            sws_scale(d.sws, d.frame->data, d.frame->linesize, 0, d.frame->height, dst, dstStride);
            // Texture row 0 is the bottom row; the frame's first row is its top.
            auto& px = targetTexture->Pixels();
            for (int y = 0; y < th; ++y)
                std::memcpy(&px[static_cast<size_t>(th - 1 - y) * tw],
                            &d.rgba[static_cast<size_t>(y) * tw * 4], static_cast<size_t>(tw) * 4);
            targetTexture->Apply();
            const int64_t pts = d.frame->best_effort_timestamp;
            shownTime_ = pts == AV_NOPTS_VALUE ? shownTime_ : std::max(0.0, pts * d.timeBase);
            av_frame_unref(d.frame);
            ++framesDrawn_;
            return true;
        }
        if (rc == AVERROR_EOF) return false;
        if (rc != AVERROR(EAGAIN)) return false;
        if (d.flushing) return false;
        rc = av_read_frame(d.format, d.packet);
        if (rc < 0) {
            d.flushing = true;
            avcodec_send_packet(d.codec, nullptr);
            continue;
        }
        if (d.packet->stream_index == d.stream) avcodec_send_packet(d.codec, d.packet);
        av_packet_unref(d.packet);
    }
    return false;
}

void VideoPlayer::Play() {
    if (!decoder_) return;
    playing_ = true;
}

void VideoPlayer::Stop() {
    playing_ = false;
    if (!decoder_) return;
    av_seek_frame(decoder_->format, decoder_->stream, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(decoder_->codec);
    decoder_->flushing = false;
    clock_ = shownTime_ = 0.0;
}

void VideoPlayer::Update() {
    if (announcePrepared_) {
        announcePrepared_ = false;
        if (playOnAwake) playing_ = true;
        prepareCompleted(this);
    }
    if (!playing_ || !decoder_) return;
    clock_ += GetRuntime().Time().UnscaledDeltaTime();
    // Catch up with the clock, a few frames at most per update.
    for (int i = 0; i < 4 && shownTime_ + 1e-6 < clock_; ++i) {
        if (DecodeNext()) continue;
        if (!isLooping) {
            playing_ = false;
            return;
        }
        Stop();
        playing_ = true;
        if (!DecodeNext()) {
            playing_ = false;
            return;
        }
        break;
    }
}

void VideoPlayer::Load(const nlohmann::ordered_json& fields, Engine::SceneReader&) {
    if (fields.contains("isLooping") && fields["isLooping"].is_boolean()) isLooping = fields["isLooping"];
    if (fields.contains("playOnAwake") && fields["playOnAwake"].is_boolean())
        playOnAwake = fields["playOnAwake"];
}

}  // namespace Media
