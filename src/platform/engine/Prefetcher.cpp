#include "platform/engine/Prefetcher.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/engine/Components.h"
#include "platform/engine/GameObject.h"

namespace Engine {

Prefetcher::~Prefetcher() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
        first_ = 0;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void Prefetcher::Prefetch(const TexturePtr& texture, bool first) {
    if (!texture || texture->Decoded() || texture->SourceFile().empty()) return;
    {
        std::lock_guard lock(mutex_);
        // Jobs of pictures that have gone are dropped (the worker skips them too), and a picture waits in
        // the queue once (a scene opened again asks for the same frames again).
        const auto expired = [](const Job& j) { return j.texture.expired(); };
        first_ -= static_cast<size_t>(
            std::count_if(jobs_.begin(), jobs_.begin() + static_cast<std::ptrdiff_t>(first_), expired));
        std::erase_if(jobs_, expired);
        if (std::any_of(jobs_.begin(), jobs_.end(),
                        [&](const Job& j) { return j.texture.lock() == texture; }))
            return;
        if (!worker_.joinable()) {
            // The PNG reader sets itself up on first use; that happens here, on the main thread.
            IMG_Init(IMG_INIT_PNG);
            worker_ = std::thread([this] { Run(); });
        }
        // Pictures queued first keep their own order among themselves.
        auto job = first ? jobs_.insert(jobs_.begin() + static_cast<std::ptrdiff_t>(first_++),
                                        Job{texture, texture->SourceFile(), {}})
                         : jobs_.insert(jobs_.end(), Job{texture, texture->SourceFile(), {}});
        job->pixels.reserve(static_cast<size_t>(texture->Width()) * static_cast<size_t>(texture->Height()));
    }
    wake_.notify_one();
}

size_t Prefetcher::PrefetchPictures(const GameObject& root, bool first) {
    std::erase_if(treePictures_, [](const auto& entry) { return entry.second.expired(); });
    size_t queued = 0;
    auto visit = [&](auto& self, const GameObject& o) -> void {
        for (const auto& c : o.Components()) {
            const auto* image = GameObject::As<Image>(c.get());
            if (!image) continue;
            const TexturePtr& texture = image->texture  ? image->texture
                                        : image->sprite ? image->sprite->texture
                                                        : image->texture;
            if (!texture || texture->SourceFile().empty() ||
                !treePictures_.emplace(texture.get(), texture).second || texture->Decoded())
                continue;
            Prefetch(texture, first);
            ++queued;
        }
        for (const auto& child : o.Children()) self(self, *child);
    };
    visit(visit, root);
    return queued;
}

void Prefetcher::Run() {
    // SDL keeps per-thread data (its error text) for a thread that is not its own until that
    // thread says it is done with SDL.
    struct ReleaseSdlThreadData {
        ~ReleaseSdlThreadData() { SDL_TLSCleanup(); }
    } release;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        if (first_ > 0) --first_;
        if (job.texture.expired()) {
            if (jobs_.empty()) idle_.notify_all();
            continue;
        }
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
    }
}

size_t Prefetcher::Deliver() {
    std::vector<Result> done;
    {
        std::lock_guard lock(mutex_);
        if (results_.empty()) return 0;
        done.swap(results_);
    }
    size_t taken = 0;
    for (auto& r : done)
        if (auto texture = r.texture.lock(); texture && r.ok && texture->Adopt(std::move(r.pixels))) ++taken;
    return taken;
}

size_t Prefetcher::Pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size() + results_.size() + (busy_ ? 1 : 0);
}

void Prefetcher::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

}  // namespace Engine
