#pragma once
// Shim for std::make_unique_for_overwrite of an array, which clang 14's libc++ lacks: the elements
// are default-initialised (left as they are), not zeroed.
#include <cstddef>
#include <memory>

namespace Shim {

template <class T>
std::unique_ptr<T[]> MakeUniqueArrayForOverwrite(std::size_t size) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
    return std::make_unique_for_overwrite<T[]>(size);
#else
    return std::unique_ptr<T[]>(new T[size]);
#endif
}

}  // namespace Shim
