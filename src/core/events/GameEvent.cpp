/*
 * Translates event identifiers between their enum value, stored number and spelled name. One
 * compile-time table pairs each member with its name, and the three public functions are lookups
 * in it that keep no other state, so they can be called in any order.
 */
#include "core/events/GameEvent.h"

#include <array>
#include <utility>

#include "platform/engine/EnumNames.h"

namespace Data {
namespace {
// Each member of the enum has a row here, and a new event needs one too, since C++ cannot list an
// enum's members by itself. The number comes from the enumerator and only the name is typed by
// hand, so renaming an event means changing both halves of its row. Being constexpr, the table is
// ready before any static initialiser runs.
constexpr auto kEvents = Engine::MakeEnumNames<GameEvent>({
    {GameEvent::LevelStart, "LevelStart"},
    {GameEvent::NextLevel, "NextLevel"},
    {GameEvent::GameStart, "GameStart"},
    {GameEvent::IngredientClick, "IngredientClick"},
    {GameEvent::SoundClick, "SoundClick"},
    {GameEvent::HapticClick, "HapticClick"},
    {GameEvent::SettingClick, "SettingClick"},
    {GameEvent::CloseSettingClick, "CloseSettingClick"},
    {GameEvent::JuiceSqueezed, "JuiceSqueezed"},
    {GameEvent::IngredientChange, "IngredientChange"},
    {GameEvent::IngredientBought, "IngredientBought"},
    {GameEvent::IngredientHint, "IngredientHint"},
    {GameEvent::UpdateCoins, "UpdateCoins"},
    {GameEvent::GoalsGenerated, "GoalsGenerated"},
    {GameEvent::UpdateStates, "UpdateStates"},
    {GameEvent::ShowHint, "ShowHint"},
    {GameEvent::TabClick, "TabClick"},
    {GameEvent::LevelComplete, "LevelComplete"},
    {GameEvent::LevelWin, "LevelWin"},
    {GameEvent::LevelFailed, "LevelFailed"},
    {GameEvent::ShowGlassMarks, "ShowGlassMarks"},
    {GameEvent::HintUpdate, "HintUpdate"},
    {GameEvent::ShowOutOfHints, "ShowOutOfHints"},
    {GameEvent::OutOfHintsHidden, "OutOfHintsHidden"},
    {GameEvent::RVRequest, "RVRequest"},
    {GameEvent::RVShown, "RVShown"},
    {GameEvent::InterstitialRequest, "InterstitialRequest"},
    {GameEvent::AdsDisabled, "AdsDisabled"},
    {GameEvent::ProgressUpdate, "ProgressUpdate"},
    {GameEvent::ShopOpen, "ShopOpen"},
    {GameEvent::ShopClosed, "ShopClosed"},
    {GameEvent::WindowBackClick, "WindowBackClick"},
    {GameEvent::StoreOpen, "StoreOpen"},
    {GameEvent::StoreClosed, "StoreClosed"},
    {GameEvent::GlassUpdate, "GlassUpdate"},
    {GameEvent::BackgroundUpdate, "BackgroundUpdate"},
    {GameEvent::BottomPanelShown, "BottomPanelShown"},
    {GameEvent::WrongIngredientUpdate, "WrongIngredientUpdate"},
    {GameEvent::RightIngredientUpdate, "RightIngredientUpdate"},
    {GameEvent::RouletteOpen, "RouletteOpen"},
    {GameEvent::RouletteWon, "RouletteWon"},
    {GameEvent::SectorReached, "SectorReached"},
    {GameEvent::FillGlass, "FillGlass"},
    {GameEvent::RouletteHidden, "RouletteHidden"},
    {GameEvent::SmoothieClick, "SmoothieClick"},
    {GameEvent::TabUnlock, "TabUnlock"},
    {GameEvent::BlobDestroyedNotification, "BlobDestroyedNotification"},
    {GameEvent::AllBlobDestroyed, "AllBlobDestroyed"},
    {GameEvent::Click, "Click"},
});
}  // namespace

// An enum variable can hold a number without a member, such as 28 after a cast; that gives "",
// while 31 gives "ProgressUpdate".
std::string_view GameEventName(GameEvent e) {
    return kEvents.Name(e);
}

// Numbers in the gaps give no event: 27 is AdsDisabled, 28 to 30 are empty, 31 is ProgressUpdate.
// The parameter is wider than the enum's 32-bit storage, so callers need not narrow a number
// first.
std::optional<GameEvent> GameEventFromInt(std::int64_t value) {
    return kEvents.FromInt(value);
}

// The reverse of GameEventName: "ShopOpen" gives the member numbered 32.
std::optional<GameEvent> GameEventFromName(std::string_view n) {
    return kEvents.FromName(n);
}

}  // namespace Data
