/*
 * Translates event identifiers to and from their numbers and names, all through one constant
 * table. Each lookup walks the table from the start and stops at the first match, so the
 * directions agree as long as every event has exactly one row. No state is kept, so the functions
 * can be called in any order.
 */
#include "core/events/GameEvent.h"

#include <array>
#include <utility>

namespace Data {
namespace {
// The size has to equal the number of enum members: 28 for 0 to 27, 6 for 31 to 36 and 15 for 39
// to 53, which makes 49. A row too many does not compile, but a row too few leaves a trailing
// zeroed pair that reads as a nameless LevelStart. Row positions are not event numbers:
// ProgressUpdate is 31 but stands at index 28.
constexpr std::array<std::pair<GameEvent, std::string_view>, 49> kEvents = {{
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
}};
}  // namespace

// The returned view points at a string literal, so it stays valid for the whole run.
std::string_view GameEventName(GameEvent e) {
    for (const auto& [ev, name] : kEvents)
        if (ev == e) return name;
    return "";
}

// Searching the rows respects the gaps: 31 gives ProgressUpdate, while 28 matches no row and gives
// nullopt. The member is widened to 64 bits rather than the value narrowed, so a large number
// cannot wrap onto a member.
std::optional<GameEvent> GameEventFromInt(std::int64_t value) {
    for (const auto& [ev, name] : kEvents)
        if (static_cast<std::int64_t>(ev) == value) return ev;
    return std::nullopt;
}

// The match is exact and case-sensitive.
std::optional<GameEvent> GameEventFromName(std::string_view n) {
    for (const auto& [ev, name] : kEvents)
        if (name == n) return ev;
    return std::nullopt;
}

}  // namespace Data
