#pragma once
#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Signal.h"
#include "platform/engine/Texture.h"

namespace Media {

// The engine's video player: prepares a local MP4 file and draws its frames into a texture while
// it plays, on the main thread (FFmpeg: libavformat, libavcodec, libswscale). Only local files and
// the MP4 family of containers are opened, and only common video codecs up to 2048 x 2048.
class VideoPlayer : public Engine::Component {
  public:
    static constexpr int MAX_SIDE = 2048;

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

    void Update() override;
    void OnDestroy() override;
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;

  private:
    struct Decoder;
    bool DecodeNext();  // the next frame into the texture; false at the end or on an error
    void Close();

    std::unique_ptr<Decoder> decoder_;
    bool announcePrepared_ = false;
    bool playing_ = false;
    double clock_ = 0.0;
    double shownTime_ = 0.0;
    long framesDrawn_ = 0;
};

}  // namespace Media
