#pragma once
// The program's operator new and delete keep small blocks (up to MAX_BYTES) that a thread frees in
// lists of their own, per size class, and hand them out again to the same thread. A scene load
// makes and frees thousands of small objects in bursts; malloc's own per-thread cache holds seven
// blocks per size, and the rest went through its shared bins (about a third of a reload's work).
// Blocks are malloc's: each list is capped, and a thread's lists go back to malloc when it ends.
// Under the address and thread sanitizers the plain operators stay, so every block is checked.
#include <cstddef>

namespace Engine::SmallBlocks {

inline constexpr std::size_t MAX_BYTES = 256;
inline constexpr std::size_t CLASS_BYTES = 16;
inline constexpr std::size_t PER_CLASS = 1024;

// False in sanitizer builds, where the operators are not replaced.
bool Enabled();
// Blocks the calling thread holds in its lists.
std::size_t HeldByThisThread();

}  // namespace Engine::SmallBlocks
