#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/events/GameEvent.h"
#include "core/events/Identifiers.h"

// Payload types are declared here only; the events that carry them are dispatched and heard where
// the full types are known.
namespace Data {
class IngredientClick;
class Ingredient;
class LevelComplete;
class GoalConfig;
class HintConfig;
enum class StoreType : std::int32_t;
}  // namespace Data

namespace DefaultNamespace {
class IngredientItem;
}

namespace Core {

using Data::GameEvent;

// The one payload type of each event; `void` for events that carry none.
template <GameEvent E>
struct EventPayload {
    using type = void;
};

#define BLENDORA_EVENT_PAYLOAD(event, ...)  \
    template <>                             \
    struct EventPayload<GameEvent::event> { \
        using type = __VA_ARGS__;           \
    }

BLENDORA_EVENT_PAYLOAD(GameStart, bool);
BLENDORA_EVENT_PAYLOAD(IngredientClick, Data::IngredientClick);
BLENDORA_EVENT_PAYLOAD(JuiceSqueezed, float);
BLENDORA_EVENT_PAYLOAD(IngredientChange, std::shared_ptr<Data::Ingredient>);
BLENDORA_EVENT_PAYLOAD(IngredientBought, Data::IngredientType);
// The carousel item that now carries the hint marker; null when none does.
BLENDORA_EVENT_PAYLOAD(IngredientHint, DefaultNamespace::IngredientItem*);
BLENDORA_EVENT_PAYLOAD(GoalsGenerated, std::vector<Data::GoalConfig>);
BLENDORA_EVENT_PAYLOAD(ShowHint, Data::HintConfig);
BLENDORA_EVENT_PAYLOAD(TabClick, Data::TabType);
BLENDORA_EVENT_PAYLOAD(LevelComplete, Data::LevelComplete);
// Match percent, 0 to 100.
BLENDORA_EVENT_PAYLOAD(LevelWin, std::uint8_t);
// True when the rewarded video earned its reward.
BLENDORA_EVENT_PAYLOAD(RVShown, bool);
// Matched share of the goal, 1 = full match.
BLENDORA_EVENT_PAYLOAD(ProgressUpdate, float);
BLENDORA_EVENT_PAYLOAD(StoreOpen, Data::StoreType);
// Id of the glass now in use.
BLENDORA_EVENT_PAYLOAD(GlassUpdate, std::string);
// Id of the background now in use.
BLENDORA_EVENT_PAYLOAD(BackgroundUpdate, std::string);
BLENDORA_EVENT_PAYLOAD(WrongIngredientUpdate, Data::IngredientType);
BLENDORA_EVENT_PAYLOAD(RightIngredientUpdate, Data::IngredientType);

#undef BLENDORA_EVENT_PAYLOAD

template <GameEvent E>
using PayloadOf = typename EventPayload<E>::type;

template <GameEvent E>
inline constexpr bool HasPayload = !std::is_void_v<PayloadOf<E>>;

}  // namespace Core
