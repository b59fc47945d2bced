#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace Engine {

// An enum's members with the names its data files and logs use, written once:
//   constexpr auto kStoreTypes = Engine::MakeEnumNames<StoreType>({{StoreType::Backgrounds, "Backgrounds"},
//   ...}); kStoreTypes.Name(t), kStoreTypes.FromName("Glasses"), kStoreTypes.FromInt(1)
// A value that is not in the table has the name "" and no name or number finds it.
template <class E, std::size_t N>
class EnumNames {
  public:
    using Entry = std::pair<E, std::string_view>;
    constexpr explicit EnumNames(const std::array<Entry, N>& entries) : entries_(entries) {}

    constexpr std::string_view Name(E e) const {
        for (const auto& [value, name] : entries_)
            if (value == e) return name;
        return "";
    }
    constexpr std::optional<E> FromName(std::string_view name) const {
        for (const auto& [value, n] : entries_)
            if (n == name) return value;
        return std::nullopt;
    }
    constexpr std::optional<E> FromInt(std::int64_t number) const {
        for (const auto& [value, n] : entries_)
            if (static_cast<std::int64_t>(value) == number) return value;
        return std::nullopt;
    }
    constexpr const std::array<Entry, N>& Entries() const { return entries_; }

  private:
    std::array<Entry, N> entries_;
};

template <class E, std::size_t N>
constexpr EnumNames<E, N> MakeEnumNames(const std::pair<E, std::string_view> (&entries)[N]) {
    std::array<std::pair<E, std::string_view>, N> a{};
    for (std::size_t i = 0; i < N; ++i) a[i] = entries[i];
    return EnumNames<E, N>(a);
}

// An enum numbered 0, 1, 2, ... in the order of `names`.
template <class E, std::size_t N>
constexpr EnumNames<E, N> MakeEnumNamesInOrder(const std::string_view (&names)[N]) {
    std::array<std::pair<E, std::string_view>, N> a{};
    for (std::size_t i = 0; i < N; ++i) a[i] = {static_cast<E>(i), names[i]};
    return EnumNames<E, N>(a);
}

}  // namespace Engine
