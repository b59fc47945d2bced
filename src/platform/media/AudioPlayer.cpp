#include "platform/media/AudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace Media {

double ClipLengths::Seconds(const std::string& clip) {
    if (clip.empty()) return 0.0;
    auto it = seconds_.find(clip);
    if (it != seconds_.end()) return it->second;
    double seconds = 0.0;
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (SDL_LoadWAV(assets_.Path(clip).c_str(), &spec, &buffer, &bytes)) {
        // Bytes of sound per second: 44100 Hz, 2 channels and 16 bits give 44100 * 2 * 2 = 176400,
        // so 88200 bytes last 0.5 s.
        const double bytesPerSecond =
            static_cast<double>(spec.freq) * spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8);
        if (bytesPerSecond > 0) seconds = bytes / bytesPerSecond;
        SDL_FreeWAV(buffer);
    } else {
        Engine::Log::Error("Sound clip " + clip + " cannot be read (SDL: " + SDL_GetError() + ")");
    }
    // A failed read is stored as 0 too, so the file is not tried again and its error is logged
    // once.
    seconds_[clip] = seconds;
    return seconds;
}

RecordingAudioPlayer::RecordingAudioPlayer(const Engine::Assets& assets, const Engine::TimeState& time)
    : time_(time), lengths_(assets) {}

// An empty or unreadable clip is still recorded and counted, but its length of 0 makes IsPlaying
// false at once.
void RecordingAudioPlayer::Play(const std::string& clip) {
    const double now = time_.RealtimeSinceStartup();
    played_.push_back({clip, now, mute_});
    if (played_.size() > RECENT) played_.pop_front();
    ++plays_[clip];
    current_ = clip;
    endsAt_ = now + lengths_.Seconds(clip);
}

long RecordingAudioPlayer::Plays(const std::string& clip) const {
    const auto it = plays_.find(clip);
    return it == plays_.end() ? 0 : it->second;
}

void RecordingAudioPlayer::Stop() {
    current_.clear();
    endsAt_ = 0.0;
}

bool RecordingAudioPlayer::IsPlaying() const {
    return !current_.empty() && time_.RealtimeSinceStartup() < endsAt_;
}

struct MixerAudioPlayer::Chunk {
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

namespace {
constexpr int CHANNEL = 0;
}

MixerAudioPlayer::MixerAudioPlayer(const Engine::Assets& assets, const Engine::TimeState& time)
    : assets_(assets) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Engine::Log::Info(std::string("No audio device: the game goes on silent (SDL: ") + SDL_GetError() +
                          ")");
    } else if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Engine::Log::Info(std::string("No audio device: the game goes on silent (SDL_mixer: ") +
                          Mix_GetError() + ")");
        // Balances the successful SDL_InitSubSystem above, since the destructor returns early when
        // open_ is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        open_ = true;
        Mix_AllocateChannels(1);
    }
    if (!open_) silent_ = std::make_unique<RecordingAudioPlayer>(assets, time);
}

MixerAudioPlayer::~MixerAudioPlayer() {
    if (!open_) return;
    Mix_HaltChannel(CHANNEL);
    // Chunks must be freed while the mixer is open; left to member destruction, they would go
    // after Mix_CloseAudio.
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerAudioPlayer::Chunk* MixerAudioPlayer::Load(const std::string& clip) {
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second.get();
    auto chunk = std::make_unique<Chunk>();
    chunk->chunk = Mix_LoadWAV(assets_.Path(clip).c_str());
    if (!chunk->chunk)
        Engine::Log::Error("Sound clip " + clip + " cannot be read (SDL_mixer: " + Mix_GetError() + ")");
    // An unreadable clip is kept as a Chunk holding null, so later plays neither reload it nor log
    // again.
    return (chunks_[clip] = std::move(chunk)).get();
}

void MixerAudioPlayer::Play(const std::string& clip) {
    if (silent_) return silent_->Play(clip);
    // Halting comes before the early returns, so an empty or unreadable clip still silences the
    // previous one.
    Mix_HaltChannel(CHANNEL);
    if (clip.empty()) return;
    Chunk* chunk = Load(clip);
    if (!chunk->chunk) return;
    Mix_Volume(CHANNEL, mute_ ? 0 : MIX_MAX_VOLUME);
    Mix_PlayChannel(CHANNEL, chunk->chunk, 0);
}

void MixerAudioPlayer::Stop() {
    if (silent_) return silent_->Stop();
    Mix_HaltChannel(CHANNEL);
}

bool MixerAudioPlayer::IsPlaying() const {
    if (silent_) return silent_->IsPlaying();
    return Mix_Playing(CHANNEL) != 0;
}

void MixerAudioPlayer::SetMute(bool mute) {
    // Set before forwarding because Mute() reads this copy, while the silent player needs its own
    // for its history.
    mute_ = mute;
    if (silent_) return silent_->SetMute(mute);
    // The channel keeps playing; only its volume changes.
    Mix_Volume(CHANNEL, mute ? 0 : MIX_MAX_VOLUME);
}

}  // namespace Media
