#pragma once
// Shim for <coroutine>: clang 14's libc++ has the coroutine library only as
// <experimental/coroutine>; its names are brought into std here so the code spells them the
// standard way everywhere.
#if __has_include(<coroutine>)
#include <coroutine>  // IWYU pragma: export
#else
#include <experimental/coroutine>  // IWYU pragma: export
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
