#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Texture.h"

namespace Engine {

class GameObject;

// Decodes the PNG files of pictures that will soon be shown on a worker thread of its own. The
// worker only reads files; the pixels reach their textures on the main thread, between frames
// (Deliver). A picture drawn before its turn is decoded by the draw as usual, and the late pixels
// are then dropped.
class Prefetcher {
  public:
    Prefetcher() = default;
    ~Prefetcher();
    Prefetcher(const Prefetcher&) = delete;
    Prefetcher& operator=(const Prefetcher&) = delete;

    // Queues a texture that still waits for its file's pixels and has no uploaded copy a
    // renderer could draw instead; others are left alone. `first` puts it ahead of everything
    // queued without `first`, after what was queued with it. True when queued.
    bool Prefetch(const TexturePtr& texture, bool first = false);
    // Queues the pictures of every image in the tree of `root` as Prefetch would (a picture shown
    // before whose upload the renderer has let go since is queued again). Returns how many were
    // queued.
    size_t PrefetchPictures(const GameObject& root, bool first);
    // Keeps the pictures of every image under `roots` ready until the next call: queued now as
    // PrefetchPictures would, and queued again whenever one has lost both its pixels and its
    // uploaded copy (a window shown at every level's end, out of sight in between). Returns how
    // many were queued now.
    size_t KeepReady(const std::vector<GameObject*>& roots);
    // The same for pictures named one by one (those a scene about to open will show first).
    size_t KeepPicturesReady(const std::vector<TexturePtr>& pictures);
    // The pictures kept ready (main thread); a renderer keeps their uploads too.
    const std::vector<std::weak_ptr<Texture>>& Kept() const { return kept_; }
    // Hands decoded pixels to their textures and queues the kept pictures that need it again (main
    // thread, between frames); returns how many pictures were taken.
    size_t Deliver();
    // Pictures queued or decoded and not yet delivered.
    size_t Pending() const;
    // Waits until everything queued has been decoded (tests and benchmarks).
    void WaitIdle();

#ifdef __EMSCRIPTEN__
    // The browser build runs without threads (a page that is not cross-origin isolated has none):
    // its pictures are decoded on the main thread by Deliver, a slice at a time.
    static constexpr bool HAS_WORKER = false;
#else
    static constexpr bool HAS_WORKER = true;
#endif
    // The main thread's time for decoding per frame without a worker (however many steps the
    // frame runs).
    static constexpr std::chrono::milliseconds SLICE{4};

    // Without a worker, decoding shares the frame with the rest of its work: it takes at most SLICE
    // of a frame, only while the frame's work so far leaves room under FRAME_MS, and starts a
    // picture only when the time it is expected to take (learnt from the pictures decoded so far,
    // by their size) fits what is left. A picture that does not fit any frame is decoded first
    // thing in a frame once it has waited WAIT_FRAMES frames.
    class DecodeBudget {
      public:
        static constexpr double FRAME_MS = 10.0;
        static constexpr int WAIT_FRAMES = 8;
        // Whether the next picture (`pixels`) may be decoded now, in a frame that has decoded for
        // `decodedMs` and run `frameMs` in all, after `framesWaited` frames without a decode while
        // pictures waited.
        bool Fits(size_t pixels, double decodedMs, double frameMs, int framesWaited) const;
        // Learns from a picture of `pixels` decoded in `ms`.
        void Learn(size_t pixels, double ms);
        // The time a picture of `pixels` is expected to take (0 before anything was learnt).
        double ExpectedMs(size_t pixels) const;

      private:
        double msPerMegapixel_ = 0.0;
    };

  private:
    struct Job {
        std::weak_ptr<Texture> texture;
        std::string file;
        // Room for the pixels, taken on the main thread so that they live in its heap rather than
        // in the worker's allocator arena (which keeps its pages after the main thread frees
        // them). Only reserved: the worker's decode is what touches the pages.
        std::vector<Color32> pixels;
    };
    struct Result {
        std::weak_ptr<Texture> texture;
        std::vector<Color32> pixels;
        bool ok = false;
    };
    void Run();
    // Decodes the next queued picture; false when nothing was queued.
    bool DecodeNext();
    // Decodes on the main thread within this frame's share (no worker).
    void DecodeInFrame();
    // Pixels of the next queued picture (0 when none is queued).
    size_t NextPixels();
    bool Queue(const TexturePtr& texture, bool first);
    void DropGoneJobs();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<std::weak_ptr<Texture>> kept_;  // main thread only
    std::deque<Job> jobs_;
    size_t first_ = 0;  // jobs at the front of jobs_ queued with `first`
    std::vector<Result> results_;
    bool busy_ = false;
    DecodeBudget budget_;                // main thread, no worker
    std::uint64_t lastDecodeFrame_ = 0;  // the frame that last decoded a picture
    std::uint64_t lastWaitFrame_ = 0;    // the last frame counted as waited
    int framesWaited_ = 0;
    bool stop_ = false;
    bool started_ = false;
    std::thread worker_;
};

}  // namespace Engine
