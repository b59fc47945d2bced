#include "platform/media/VideoPlayer.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/media/VideoDecoderModule.h"

namespace Media {

static_assert(sizeof(Engine::Color32) == 4, "the decoder writes RGBA bytes straight into texture pixels");

const char* const VideoPlayer::DECODER_MODULE = BLENDORA_VIDEO_DECODER_MODULE;

// One load of the decoder module and the video open in it. The system counts the loads of a
// module and unmaps it when the last one is let go.
struct VideoPlayer::Decoder {
    void* module = nullptr;
    const BlendoraVideoDecoderApi* api = nullptr;
    BlendoraVideoDecoder* video = nullptr;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        if (video) api->close(video);
        if (module) SDL_UnloadObject(module);
    }

    // Loads the module from folder (the program's folder when empty); the reason when it cannot.
    std::string Load(std::string folder) {
        if (folder.empty()) {
            char* base = SDL_GetBasePath();  // the program's folder, ending in a separator
            if (base) folder = base;
            SDL_free(base);
            if (folder.empty())
                return "the program's folder is unknown, so the decoder module cannot be found";
        } else if (folder.back() != '/') {
            folder += '/';
        }
        const std::string path = folder + DECODER_MODULE;
        module = SDL_LoadObject(path.c_str());
        if (!module) return std::string("the decoder module cannot be loaded (") + SDL_GetError() + ")";
        const auto entry =
            reinterpret_cast<BlendoraVideoDecoderEntry>(SDL_LoadFunction(module, VIDEO_DECODER_ENTRY));
        const BlendoraVideoDecoderApi* table = entry ? entry() : nullptr;
        if (!table) return "the decoder module " + path + " has no decoder table";
        if (table->size < sizeof(BlendoraVideoDecoderApi) || table->version != VIDEO_DECODER_VERSION)
            return "the decoder module " + path + " is of another version (" +
                   std::to_string(table->version) + ", size " + std::to_string(table->size) +
                   "; this program needs " + std::to_string(VIDEO_DECODER_VERSION) + ")";
        api = table;
        return {};
    }
};

std::string VideoPlayer::Check(const std::string& path) {
    Decoder d;
    if (std::string why = d.Load({}); !why.empty()) return why;
    char error[256] = {0};
    d.video = d.api->open(path.c_str(), MAX_SIDE, error, sizeof error);
    if (!d.video) return error[0] ? error : "it cannot be opened";
    // A small picture is enough to see that the first frame decodes.
    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    double seconds = 0.0;
    if (d.api->decodeNext(d.video, pixels.data(), 16, 16, 16 * 4, &seconds) != 1) {
        const std::string why = d.api->lastError(d.video);
        return why.empty() ? "no frame could be decoded" : "no frame could be decoded (" + why + ")";
    }
    return {};
}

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
    return decoder_ ? decoder_->api->width(decoder_->video) : 0;
}
int VideoPlayer::Height() const {
    return decoder_ ? decoder_->api->height(decoder_->video) : 0;
}

void VideoPlayer::Prepare() {
    const auto fail = [&](const std::string& why) { Engine::Log::Error("Video " + url + ": " + why); };
    // The module is loaded before the video open so far is closed, so that it stays mapped.
    auto d = std::make_unique<Decoder>();
    const std::string loadError = d->Load(decoderFolder_);
    Close();
    framesDrawn_ = 0;
    clock_ = shownTime_ = 0.0;
    if (!loadError.empty()) return fail(loadError);

    char error[256] = {0};
    d->video = d->api->open(url.c_str(), MAX_SIDE, error, sizeof error);
    if (!d->video) return fail(error);
    if (!targetTexture)
        targetTexture = std::make_shared<Engine::Texture>(d->api->width(d->video), d->api->height(d->video));
    decoder_ = std::move(d);
    if (!DecodeNext()) {
        const std::string why = decoder_->api->lastError(decoder_->video);
        Close();
        return fail(why.empty() ? "no frame could be decoded" : "no frame could be decoded (" + why + ")");
    }
    announcePrepared_ = true;
}

bool VideoPlayer::DecodeNext() {
    const Decoder& d = *decoder_;
    const int tw = targetTexture->Width(), th = targetTexture->Height();
    if (tw <= 0 || th <= 0) return false;
    // Texture row 0 is the bottom row and the frame's first row is its top: rows are written upwards.
    auto& px = targetTexture->Pixels();
    auto* top = reinterpret_cast<std::uint8_t*>(&px[static_cast<size_t>(th - 1) * tw]);
    const std::ptrdiff_t stride =
        -static_cast<std::ptrdiff_t>(tw) * static_cast<std::ptrdiff_t>(sizeof px[0]);
    if (d.api->decodeNext(d.video, top, tw, th, stride, &shownTime_) != 1) return false;
    targetTexture->Apply();
    ++framesDrawn_;
    return true;
}

void VideoPlayer::Play() {
    if (!decoder_) return;
    playing_ = true;
}

void VideoPlayer::Stop() {
    playing_ = false;
    if (!decoder_) return;
    decoder_->api->rewind(decoder_->video);  // a failed seek shows as no next frame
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
        // A frame that cannot be decoded (not the end of the video) stops it for good.
        if (const std::string why = decoder_->api->lastError(decoder_->video); !why.empty()) {
            Engine::Log::Error("Video " + url + ": " + why);
            playing_ = false;
            return;
        }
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
