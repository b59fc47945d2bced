#include "platform/engine/Prefetcher.h"

#include <SDL.h>
#include <SDL_image.h>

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
        if (!worker_.joinable()) {
            // The PNG reader sets itself up on first use; that happens here, on the main thread.
            IMG_Init(IMG_INIT_PNG);
            worker_ = std::thread([this] { Run(); });
        }
        // Pictures queued first keep their own order among themselves.
        if (first)
            jobs_.insert(jobs_.begin() + static_cast<std::ptrdiff_t>(first_++),
                         {texture, texture->SourceFile()});
        else
            jobs_.push_back({texture, texture->SourceFile()});
    }
    wake_.notify_one();
}

size_t Prefetcher::PrefetchPictures(const GameObject& root, bool first) {
    std::erase_if(treePictures_, [](const auto& entry) { return entry.second.expired(); });
    size_t queued = 0;
    auto visit = [&](auto& self, const GameObject& o) -> void {
        for (const auto& c : o.Components()) {
            const auto* image = dynamic_cast<const Image*>(c.get());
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
        busy_ = true;
        lock.unlock();
        Result result;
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
