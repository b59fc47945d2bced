#pragma once
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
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

    // Queues a texture that still waits for its file's pixels; others are left alone. `first`
    // puts it ahead of everything queued without `first`, after what was queued with it.
    void Prefetch(const TexturePtr& texture, bool first = false);
    // Queues the pictures of every image in the tree of `root` that still wait for their pixels,
    // each once; `first` as for Prefetch. A picture it queued before is not queued again by it
    // (once shown, its pixels may have been let go after the upload; a draw decodes them again if
    // it must). Returns how many were queued.
    size_t PrefetchPictures(const GameObject& root, bool first);
    // Hands decoded pixels to their textures (main thread); returns how many were taken.
    size_t Deliver();
    // Pictures queued or decoded and not yet delivered.
    size_t Pending() const;
    // Waits until everything queued has been decoded (tests and benchmarks).
    void WaitIdle();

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

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    // Pictures PrefetchPictures has queued (main thread only).
    std::unordered_map<const Texture*, std::weak_ptr<Texture>> treePictures_;
    std::deque<Job> jobs_;
    size_t first_ = 0;  // jobs at the front of jobs_ queued with `first`
    std::vector<Result> results_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace Engine
