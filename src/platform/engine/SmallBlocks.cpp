#include "platform/engine/SmallBlocks.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BLENDORA_PLAIN_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define BLENDORA_PLAIN_NEW 1
#endif
#endif

namespace Engine::SmallBlocks {

#ifdef BLENDORA_PLAIN_NEW

bool Enabled() { return false; }
std::size_t HeldByThisThread() { return 0; }

#else

namespace {

constexpr std::size_t CLASSES = MAX_BYTES / CLASS_BYTES;  // class c holds blocks of >= c * 16 bytes

struct Free {
    Free* next;
};

// Plain data, so that it needs no construction and is usable in every allocation of the thread.
struct Lists {
    Free* head[CLASSES + 1];
    std::size_t count[CLASSES + 1];
    bool reaperSet;
    bool ended;  // the thread is ending: blocks go straight back to malloc
};
thread_local constinit Lists lists{};

// Hands a thread's blocks back to malloc when the thread ends (after its other thread-local objects
// are gone, deletes of the thread go straight to free).
struct Reaper {
    ~Reaper() {
        lists.ended = true;
        for (std::size_t c = 1; c <= CLASSES; ++c) {
            while (Free* f = lists.head[c]) {
                lists.head[c] = f->next;
                std::free(f);
            }
            lists.count[c] = 0;
        }
    }
};
thread_local Reaper reaper;

// Registers the calling thread's reaper (its first use does).
[[gnu::noinline]] void ArmReaper() {
    Reaper* volatile armed = &reaper;
    static_cast<void>(armed);
}

void* Allocate(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    const std::size_t c = (bytes + CLASS_BYTES - 1) / CLASS_BYTES;
    if (c <= CLASSES) {
        if (Free* f = lists.head[c]) {
            lists.head[c] = f->next;
            --lists.count[c];
            return f;
        }
        bytes = c * CLASS_BYTES;  // the class's size, so that the block can serve it again
    }
    for (;;) {
        if (void* p = std::malloc(bytes)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void Release(void* p) noexcept {
    if (!p) return;
    // The class comes from the block itself (whoever allocated it), rounded down: the block holds
    // at least as many bytes as any request its class serves.
    const std::size_t c = malloc_usable_size(p) / CLASS_BYTES;
    if (c == 0 || c > CLASSES || lists.ended || lists.count[c] >= PER_CLASS) {
        std::free(p);
        return;
    }
    if (!lists.reaperSet) {
        lists.reaperSet = true;
        ArmReaper();
    }
    Free* f = static_cast<Free*>(p);
    f->next = lists.head[c];
    lists.head[c] = f;
    ++lists.count[c];
}

}  // namespace

bool Enabled() { return true; }

std::size_t HeldByThisThread() {
    std::size_t n = 0;
    for (std::size_t c = 1; c <= CLASSES; ++c) n += lists.count[c];
    return n;
}

#endif

}  // namespace Engine::SmallBlocks

#ifndef BLENDORA_PLAIN_NEW

// The replaceable forms; the array, nothrow and sized forms of the library call these.
void* operator new(std::size_t bytes) { return Engine::SmallBlocks::Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Engine::SmallBlocks::Allocate(bytes); }
void operator delete(void* p) noexcept { Engine::SmallBlocks::Release(p); }
void operator delete[](void* p) noexcept { Engine::SmallBlocks::Release(p); }
void operator delete(void* p, std::size_t) noexcept { Engine::SmallBlocks::Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Engine::SmallBlocks::Release(p); }

#endif
