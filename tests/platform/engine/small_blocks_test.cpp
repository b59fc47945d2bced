// The program's operator new and delete: small blocks a thread frees are handed out again to it,
// always with room for the request, within a cap per size, and go back to malloc when it ends.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <new>
#include <thread>

#include "platform/engine/SmallBlocks.h"

namespace SmallBlocks = Engine::SmallBlocks;

namespace {

// Each case runs on a thread of its own, so that the lists are only the case's (and nothing the
// test framework frees in between is counted). Measures are taken without allocating.
template <class F>
void OnFreshThread(F&& body) {
    std::thread(std::forward<F>(body)).join();
}

void* blocks[SmallBlocks::PER_CLASS + 10];

}  // namespace

TEST(SmallBlocks, AFreedBlockServesTheNextRequestOfItsSizeAndEachSizeIsCapped) {
    if (!SmallBlocks::Enabled()) GTEST_SKIP() << "sanitizer build: the library's own operators";
    size_t held[6] = {};
    bool reused = false;
    OnFreshThread([&] {
        held[0] = SmallBlocks::HeldByThisThread();
        void* a = ::operator new(40);
        ::operator delete(a);
        held[1] = SmallBlocks::HeldByThisThread();
        void* b = ::operator new(36);  // the same size class
        reused = a == b;
        held[2] = SmallBlocks::HeldByThisThread();
        ::operator delete(b);
        // Past the largest class blocks go straight back to malloc.
        void* big = ::operator new(SmallBlocks::MAX_BYTES + 100);
        ::operator delete(big);
        held[3] = SmallBlocks::HeldByThisThread();
        ::operator delete(::operator new(SmallBlocks::MAX_BYTES + 100));
        held[4] = SmallBlocks::HeldByThisThread();
        for (void*& p : blocks) p = ::operator new(64);
        for (void* p : blocks) ::operator delete(p);
        held[5] = SmallBlocks::HeldByThisThread();
    });
    EXPECT_EQ(held[1], held[0] + 1);
    EXPECT_TRUE(reused);
    EXPECT_EQ(held[2], held[0]);
    EXPECT_EQ(held[3], held[0] + 1) << "a large block is not kept";
    EXPECT_EQ(held[4], held[3]);
    EXPECT_EQ(held[5], held[4] + SmallBlocks::PER_CLASS) << "one size keeps at most its cap";
}

// Whatever sizes were freed before, a block handed out holds every byte asked for.
TEST(SmallBlocks, EveryBlockHandedOutHasRoomForTheRequest) {
    if (!SmallBlocks::Enabled()) GTEST_SKIP() << "sanitizer build: the library's own operators";
    size_t shortBlocks = 0;
    OnFreshThread([&] {
        for (size_t round = 0; round < 3; ++round)
            for (size_t n = 1; n <= SmallBlocks::MAX_BYTES + 40; ++n) {
                // Free one size, then ask for every size around it.
                ::operator delete(::operator new(n));
                for (size_t m = n > 20 ? n - 20 : 1; m <= n + 20; ++m) {
                    void* p = m % 2 ? ::operator new(m) : ::operator new[](m);
                    if (malloc_usable_size(p) < m) ++shortBlocks;
                    std::memset(p, 0xA5, m);
                    if (m % 2)
                        ::operator delete(p, m);
                    else
                        ::operator delete[](p);
                }
            }
    });
    EXPECT_EQ(shortBlocks, 0u);
}

TEST(SmallBlocks, AThreadsBlocksGoBackToMallocWhenItEnds) {
    if (!SmallBlocks::Enabled()) GTEST_SKIP() << "sanitizer build: the library's own operators";
    // A thread-local object made before the thread's first freed block is destroyed after the
    // lists were emptied (thread-local objects end in the reverse order they were made).
    struct Probe {
        size_t* out = nullptr;
        ~Probe() {
            if (out) *out = SmallBlocks::HeldByThisThread();
        }
    };
    size_t heldWhileRunning = 0, heldAtTheEnd = 99;
    OnFreshThread([&] {
        thread_local Probe probe;
        probe.out = &heldAtTheEnd;
        for (int i = 0; i < 10; ++i) ::operator delete(::operator new(24 + 16 * static_cast<size_t>(i)));
        heldWhileRunning = SmallBlocks::HeldByThisThread();
    });
    EXPECT_EQ(heldWhileRunning, 10u);
    EXPECT_EQ(heldAtTheEnd, 0u);
}
