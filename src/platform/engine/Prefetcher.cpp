#include "platform/engine/Prefetcher.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>

#include "platform/engine/Components.h"
#include "platform/engine/FrameWork.h"
#include "platform/engine/GameObject.h"

namespace Engine {

Prefetcher::~Prefetcher() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Pictures that outlive the queue may be queued by another prefetcher (a job the worker had
    // taken is among the results by now).
    for (const auto& j : jobs_)
        if (auto texture = j.texture.lock()) texture->prefetchQueued = false;
    for (const auto& r : results_)
        if (auto texture = r.texture.lock()) texture->prefetchQueued = false;
}

void Prefetcher::DropGoneJobs() {
    // Jobs of pictures that have gone are dropped (the worker skips them too).
    const auto expired = [](const Job& j) { return j.texture.expired(); };
    std::lock_guard lock(mutex_);
    first_ -= static_cast<size_t>(
        std::count_if(jobs_.begin(), jobs_.begin() + static_cast<std::ptrdiff_t>(first_), expired));
    std::erase_if(jobs_, expired);
}

bool Prefetcher::Prefetch(const TexturePtr& texture, bool first) {
    DropGoneJobs();
    return Queue(texture, first);
}

bool Prefetcher::Queue(const TexturePtr& texture, bool first) {
    // A picture waits in the queue once (a scene opened again asks for the same frames again), and
    // is not queued again while it is decoded or its pixels wait to be handed over.
    if (!texture || texture->prefetchQueued || texture->Decoded() || texture->HasUploadedCopy() ||
        texture->SourceFile().empty())
        return false;
    texture->prefetchQueued = true;
    {
        std::lock_guard lock(mutex_);
        if (!worker_.joinable() && !started_) {
            // The PNG reader sets itself up on first use; that happens here, on the main thread.
            IMG_Init(IMG_INIT_PNG);
            // So does SDL's reading of what the CPU can do, without a lock: a thread that asks
            // while another is still finding out is told of fewer features, and SDL may keep that
            // answer, so its blitters take paths that round differently and the same frame comes
            // out a little different. It is asked here, before the worker can.
            SDL_SIMDGetAlignment();
            started_ = true;
            if (HAS_WORKER) worker_ = std::thread([this] { Run(); });
        }
        // Pictures queued first keep their own order among themselves.
        auto job = first ? jobs_.insert(jobs_.begin() + static_cast<std::ptrdiff_t>(first_++),
                                        Job{texture, texture->SourceFile(), {}})
                         : jobs_.insert(jobs_.end(), Job{texture, texture->SourceFile(), {}});
        job->pixels.reserve(static_cast<size_t>(texture->Width()) * static_cast<size_t>(texture->Height()));
    }
    wake_.notify_one();
    return true;
}

namespace {

// Calls `use` with the picture of every image in the tree of `root`.
template <class F>
void ForEachPicture(const GameObject& root, F&& use) {
    for (const auto& c : root.Components()) {
        const auto* image = GameObject::As<Image>(c.get());
        if (!image) continue;
        const TexturePtr& texture = image->texture  ? image->texture
                                    : image->sprite ? image->sprite->texture
                                                    : image->texture;
        if (texture) use(texture);
    }
    for (const auto& child : root.Children()) ForEachPicture(*child, use);
}

}  // namespace

size_t Prefetcher::PrefetchPictures(const GameObject& root, bool first) {
    DropGoneJobs();
    size_t queued = 0;
    ForEachPicture(root, [&](const TexturePtr& texture) {
        if (Queue(texture, first)) ++queued;
    });
    return queued;
}

size_t Prefetcher::KeepReady(const std::vector<GameObject*>& roots) {
    kept_.clear();
    DropGoneJobs();
    size_t queued = 0;
    for (const GameObject* root : roots)
        ForEachPicture(*root, [&](const TexturePtr& texture) {
            if (texture->SourceFile().empty()) return;
            kept_.push_back(texture);
            if (Queue(texture, false)) ++queued;
        });
    return queued;
}

size_t Prefetcher::KeepPicturesReady(const std::vector<TexturePtr>& pictures) {
    kept_.clear();
    DropGoneJobs();
    size_t queued = 0;
    for (const TexturePtr& texture : pictures) {
        if (!texture || texture->SourceFile().empty()) continue;
        kept_.push_back(texture);
        if (Queue(texture, true)) ++queued;
    }
    return queued;
}

bool Prefetcher::DecodeNext() {
    std::unique_lock lock(mutex_);
    while (!jobs_.empty() && jobs_.front().texture.expired()) {
        jobs_.pop_front();
        if (first_ > 0) --first_;
    }
    if (jobs_.empty()) {
        idle_.notify_all();
        return false;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    if (first_ > 0) --first_;
    busy_ = true;
    lock.unlock();
    Result result;
    result.pixels = std::move(job.pixels);
    int w = 0, h = 0;
    result.ok = DecodePng(job.file, w, h, result.pixels);
    result.texture = std::move(job.texture);
    lock.lock();
    busy_ = false;
    results_.push_back(std::move(result));
    if (jobs_.empty()) idle_.notify_all();
    return true;
}

void Prefetcher::Run() {
    // SDL keeps per-thread data (its error text) for a thread that is not its own until that
    // thread says it is done with SDL.
    struct ReleaseSdlThreadData {
        ~ReleaseSdlThreadData() { SDL_TLSCleanup(); }
    } release;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
        }
        DecodeNext();
    }
}

bool Prefetcher::DecodeBudget::Fits(size_t pixels, double decodedMs, double frameMs, int framesWaited) const {
    const double left = std::min(static_cast<double>(SLICE.count()) - decodedMs, FRAME_MS - frameMs);
    if (ExpectedMs(pixels) <= left) return true;
    // Too large for what is left: alone, first in a frame, once it has waited long enough.
    return decodedMs == 0.0 && framesWaited >= WAIT_FRAMES;
}

void Prefetcher::DecodeBudget::Learn(size_t pixels, double ms) {
    if (pixels == 0 || !(ms >= 0.0)) return;
    const double rate = ms / (static_cast<double>(pixels) / 1e6);
    // Leans to the slower of the last pictures: a frame that goes over costs more than one that
    // waits.
    msPerMegapixel_ = msPerMegapixel_ == 0.0 ? rate : std::max(rate, 0.7 * msPerMegapixel_ + 0.3 * rate);
}

double Prefetcher::DecodeBudget::ExpectedMs(size_t pixels) const {
    return msPerMegapixel_ * static_cast<double>(pixels) / 1e6;
}

size_t Prefetcher::NextPixels() {
    std::lock_guard lock(mutex_);
    for (const Job& j : jobs_)
        if (!j.texture.expired()) return std::max<size_t>(j.pixels.capacity(), 1);
    return 0;
}

void Prefetcher::DecodeInFrame() {
    FrameWork& frame = FrameWork::Current();
    for (;;) {
        const size_t pixels = NextPixels();
        if (pixels == 0) return;
        const double decoded = frame.Milliseconds(FrameWork::Decode);
        // Outside a frame loop (nothing begun) a picture that does not fit is not held back.
        const int waited = frame.Number() == 0 ? DecodeBudget::WAIT_FRAMES : framesWaited_;
        if (!budget_.Fits(pixels, decoded, frame.SinceBegin(), waited)) {
            // Counted once per frame that had to leave a picture waiting.
            if (lastWaitFrame_ != frame.Number() && lastDecodeFrame_ != frame.Number()) {
                lastWaitFrame_ = frame.Number();
                ++framesWaited_;
            }
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        if (!DecodeNext()) return;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        frame.Add(FrameWork::Decode, ms);
        budget_.Learn(pixels, ms);
        lastDecodeFrame_ = frame.Number();
        framesWaited_ = 0;
    }
}

size_t Prefetcher::Deliver() {
    if (!HAS_WORKER) DecodeInFrame();
    size_t taken = 0;
    std::vector<Result> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(results_);
    }
    for (auto& r : done) {
        auto texture = r.texture.lock();
        if (!texture) continue;
        texture->prefetchQueued = false;
        if (r.ok && texture->Adopt(std::move(r.pixels))) ++taken;
    }
    std::erase_if(kept_, [](const std::weak_ptr<Texture>& k) { return k.expired(); });
    if (!kept_.empty()) DropGoneJobs();
    for (const auto& k : kept_) Queue(k.lock(), false);
    return taken;
}

size_t Prefetcher::Pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size() + results_.size() + (busy_ ? 1 : 0);
}

void Prefetcher::WaitIdle() {
    if (!HAS_WORKER) {
        while (DecodeNext()) {
        }
        return;
    }
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

}  // namespace Engine
