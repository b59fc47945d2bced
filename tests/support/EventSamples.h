#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>
#include <utility>

#include "core/framework/EventDispatcher.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/StoreConfig.h"

namespace TestSupport {

// A plausible payload of type P, for tests that walk tables of events whose listeners ignore it.
template <class P>
P SamplePayload() {
    if constexpr (std::is_same_v<P, Data::LevelComplete>)
        return Data::LevelComplete(true, 80);
    else if constexpr (std::is_same_v<P, Data::HintConfig>)
        return Data::HintConfig(Data::IngredientType::Apple, Data::TabType::Fruits);
    else if constexpr (std::is_same_v<P, Data::IngredientClick>)
        return Data::IngredientClick(Data::IngredientType::Apple, true);
    else if constexpr (std::is_same_v<P, std::uint8_t>)
        return std::uint8_t{80};
    else
        return P{};
}

// Calls `f.template operator()<E>()` with the event `e` as a compile-time value, so a test that walks a
// table of events can dispatch them with their payload types. Numbers 0..63 are walked; an event past
// them is a failure, not a silent skip.
template <class F>
void WithEvent(Data::GameEvent e, F&& f) {
    constexpr std::size_t WALKED = 64;
    const bool found = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return ((static_cast<Data::GameEvent>(I) == e
                     ? (f.template operator()<static_cast<Data::GameEvent>(I)>(), true)
                     : false) ||
                ...);
    }
    (std::make_index_sequence<WALKED>{});
    if (!found) ADD_FAILURE() << "event " << static_cast<int>(e) << " is past the numbers WithEvent walks";
}

// Dispatches `e`, chosen at run time, with a sample payload when the event carries one.
inline void DispatchWithSample(Core::EventDispatcher& d, Data::GameEvent e) {
    WithEvent(e, [&]<Data::GameEvent E>() {
        if constexpr (Core::HasPayload<E>)
            d.Dispatch<E>(SamplePayload<Core::PayloadOf<E>>());
        else
            d.Dispatch<E>();
    });
}

}  // namespace TestSupport
