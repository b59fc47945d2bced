#pragma once
#include <algorithm>
#include <iterator>
#include <ranges>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace Data {

// Collection routines shared by the screens.
class CollectionExtensions {
  public:
    // True when the collection is absent or yields no element (only the first one is looked at).
    template <std::ranges::range C>
    static bool IsNullOrEmpty(const C& collection) {
        return std::ranges::begin(collection) == std::ranges::end(collection);
    }
    template <std::ranges::range C>
    static bool IsNullOrEmpty(const C* collection) {
        return collection == nullptr || IsNullOrEmpty(*collection);
    }
    static bool IsNullOrEmpty(const char* text) { return text == nullptr || *text == '\0'; }

    // A uniformly drawn element that is not in `except`, drawn again while it is excluded.
    // An absent or empty list gives T's empty value. When every element is excluded no draw can
    // succeed: that is logged and T's empty value returned instead of drawing for ever.
    template <class T, std::ranges::range E>
    static T GetRandom(const std::vector<T>& list, const E& except) {
        if (list.empty()) return T{};
        auto excluded = [&except](const T& item) {
            return std::find(std::ranges::begin(except), std::ranges::end(except), item) !=
                   std::ranges::end(except);
        };
        if (std::all_of(list.begin(), list.end(), excluded)) {
            Engine::Log::Error("GetRandom: every element of the list is excluded");
            return T{};
        }
        const int count = static_cast<int>(list.size());
        for (;;) {
            const T& pick = list[static_cast<size_t>(Engine::Random::Range(0, count))];
            if (!excluded(pick)) return pick;
        }
    }
    template <class T, std::ranges::range E>
    static T GetRandom(const std::vector<T>* list, const E& except) {
        return list == nullptr ? T{} : GetRandom(*list, except);
    }

    // Cuts the elements into groups: with chunk = count / parts, element i goes to group
    // (i + 1) / chunk + 1, groups in order of first appearance. 10 elements in 2 parts give
    // elements 0-3, 4-8 and 9. With fewer elements than parts (chunk 0) every element is a group
    // of its own; with parts of 0 or less all elements form one group.
    template <std::ranges::input_range R>
    static std::vector<std::vector<std::ranges::range_value_t<R>>> Split(const R& sequence, int parts) {
        using T = std::ranges::range_value_t<R>;
        std::vector<T> items(std::ranges::begin(sequence), std::ranges::end(sequence));
        std::vector<std::vector<T>> groups;
        if (items.empty()) return groups;
        if (parts <= 0) {
            groups.push_back(std::move(items));
            return groups;
        }
        const long long chunk = static_cast<long long>(items.size()) / parts;
        long long currentKey = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            // Keys only grow with i, so a new key always starts a new group.
            const long long key =
                chunk == 0 ? static_cast<long long>(i) : static_cast<long long>(i + 1) / chunk + 1;
            if (groups.empty() || key != currentKey) {
                groups.emplace_back();
                currentKey = key;
            }
            groups.back().push_back(std::move(items[i]));
        }
        return groups;
    }
};

}  // namespace Data
