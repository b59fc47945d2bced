#pragma once
#include <type_traits>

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

// Dispatches `e`, chosen at run time, with a sample payload when the event carries one.
inline void DispatchWithSample(Core::EventDispatcher& d, Data::GameEvent e) {
    Core::WithEvent(e, [&]<Data::GameEvent E>() {
        if constexpr (Core::HasPayload<E>)
            d.Dispatch<E>(SamplePayload<Core::PayloadOf<E>>());
        else
            d.Dispatch<E>();
    });
}

}  // namespace TestSupport
