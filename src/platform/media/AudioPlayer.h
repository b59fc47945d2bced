#pragma once
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Assets;
class TimeState;
}  // namespace Engine

namespace Media {

// The engine's audio player: one clip at a time on one channel. Clips are paths under the asset
// folder ("sounds/click.wav"); the empty path is no clip.
class AudioPlayer {
  public:
    virtual ~AudioPlayer() = default;
    // Makes `clip` the player's clip and starts it from the beginning, cutting off whatever was
    // playing. No clip (or one that cannot be read) stops the player and plays nothing.
    virtual void Play(const std::string& clip) = 0;
    virtual void Stop() = 0;
    // Also true while muted: a muted player goes on playing silently.
    virtual bool IsPlaying() const = 0;
    virtual void SetMute(bool mute) = 0;
    virtual bool Mute() const = 0;
};

// Length of a WAV clip in seconds, read from the file once and kept; 0 (with one error line per
// clip) when it cannot be read.
class ClipLengths {
  public:
    explicit ClipLengths(const Engine::Assets& assets) : assets_(assets) {}
    double Seconds(const std::string& clip);

  private:
    const Engine::Assets& assets_;
    std::map<std::string, double> seconds_;
};

// A player without a device (headless runs, tests, machines without audio): it counts what it was
// asked to play, keeps the latest RECENT plays, and counts each clip as playing for its length on
// the real-time clock. A long run's memory stays flat: counts, not clips.
class RecordingAudioPlayer : public AudioPlayer {
  public:
    struct Played {
        std::string clip;
        double at;   // real seconds since start-up
        bool muted;  // muted when it started
    };

    static constexpr std::size_t RECENT = 64;

    RecordingAudioPlayer(const Engine::Assets& assets, const Engine::TimeState& time);

    void Play(const std::string& clip) override;
    void Stop() override;
    bool IsPlaying() const override;
    void SetMute(bool mute) override { mute_ = mute; }
    bool Mute() const override { return mute_; }

    // The latest plays (up to RECENT), oldest first.
    const std::deque<Played>& History() const { return played_; }
    // How often `clip` was asked for since the start (or the last ClearHistory).
    long Plays(const std::string& clip) const;
    // The clip now playing; empty when idle.
    std::string Current() const { return IsPlaying() ? current_ : std::string(); }
    void ClearHistory() {
        played_.clear();
        plays_.clear();
    }

  private:
    const Engine::TimeState& time_;
    ClipLengths lengths_;
    std::deque<Played> played_;
    std::map<std::string, long> plays_;
    std::string current_;
    double endsAt_ = 0.0;
    bool mute_ = false;
};

// SDL2_mixer on one channel. Without an audio device the game goes on silent: the player says so
// once in the log and keeps time like RecordingAudioPlayer, so the game's rules see the same
// playing state.
class MixerAudioPlayer : public AudioPlayer {
  public:
    MixerAudioPlayer(const Engine::Assets& assets, const Engine::TimeState& time);
    ~MixerAudioPlayer() override;
    MixerAudioPlayer(const MixerAudioPlayer&) = delete;
    MixerAudioPlayer& operator=(const MixerAudioPlayer&) = delete;

    void Play(const std::string& clip) override;
    void Stop() override;
    bool IsPlaying() const override;
    void SetMute(bool mute) override;
    bool Mute() const override { return mute_; }

    // False when no audio device could be opened.
    bool HasDevice() const { return open_; }

  private:
    struct Chunk;
    Chunk* Load(const std::string& clip);

    const Engine::Assets& assets_;
    bool open_ = false;
    bool mute_ = false;
    std::map<std::string, std::unique_ptr<Chunk>> chunks_;
    std::unique_ptr<RecordingAudioPlayer> silent_;
};

}  // namespace Media
