#pragma once
#include <memory>
#include <string>
#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Texture.h"

namespace Media {

// The engine's video player: prepares a local MP4 file and draws its frames into a texture while
// it plays, on the main thread. Only local files and the MP4 family of containers are opened, and
// only common video codecs up to 2048 x 2048.
//
// The decoding (FFmpeg) lives in a module of its own, DECODER_MODULE in the program's folder, so
// that FFmpeg and the libraries it pulls in are mapped only while a video is open: the first
// Prepare loads it, and it is let go when no player has a video open any more. A module that is
// missing or cannot be loaded is one error line, like a file that cannot be decoded.
class VideoPlayer : public Engine::Component {
  public:
    static constexpr int MAX_SIDE = 2048;
    static const char* const DECODER_MODULE;

    VideoPlayer();
    ~VideoPlayer() override;

    // A local file path.
    std::string url;
    // Frames are drawn here, scaled to its size; without one, Prepare makes one of the video's size.
    Engine::TexturePtr targetTexture;
    bool isLooping = true;
    bool playOnAwake = false;  // start playing once prepared

    // Opens the file and draws its first frame. The prepared notification comes at the player's
    // next update; a file that is missing or cannot be decoded leaves one error line and never
    // raises it.
    void Prepare();
    void Play();
    void Pause() { playing_ = false; }
    void Stop();
    bool IsPrepared() const;
    bool IsPlaying() const { return playing_; }
    // Video frames drawn into the texture since Prepare.
    long FramesDrawn() const { return framesDrawn_; }
    int Width() const;
    int Height() const;
    // Seconds into the video of the frame on show.
    double Time() const { return shownTime_; }

    Engine::Signal<VideoPlayer*> prepareCompleted;

    // Whether `path` opens as a video this player can show and its first frame decodes: "" when
    // it does, else the reason. Loads the decoder module for the while (main thread).
    static std::string Check(const std::string& path);

    // Tests only: the folder the decoder module is loaded from instead of the program's own.
    void UseDecoderFolder(std::string folder) { decoderFolder_ = std::move(folder); }

    void Update() override;
    void OnDestroy() override;
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    struct Decoder;
    bool DecodeNext();  // the next frame into the texture; false at the end or on an error
    void Close();

    std::unique_ptr<Decoder> decoder_;
    std::string decoderFolder_;
    bool announcePrepared_ = false;
    bool playing_ = false;
    double clock_ = 0.0;
    double shownTime_ = 0.0;
    long framesDrawn_ = 0;
};

}  // namespace Media
