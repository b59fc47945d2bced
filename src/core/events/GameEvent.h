#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace Data {

// Event identifiers of the one dispatcher. Values are stored by number in settings assets, so they
// never change; the gaps are intended.
enum class GameEvent : std::int32_t {
    LevelStart = 0,
    NextLevel = 1,
    GameStart = 2,
    IngredientClick = 3,
    SoundClick = 4,
    HapticClick = 5,
    SettingClick = 6,
    CloseSettingClick = 7,
    JuiceSqueezed = 8,
    IngredientChange = 9,
    IngredientBought = 10,
    IngredientHint = 11,
    UpdateCoins = 12,
    GoalsGenerated = 13,
    UpdateStates = 14,
    ShowHint = 15,
    TabClick = 16,
    LevelComplete = 17,
    LevelWin = 18,
    LevelFailed = 19,
    ShowGlassMarks = 20,
    HintUpdate = 21,
    ShowOutOfHints = 22,
    OutOfHintsHidden = 23,
    RVRequest = 24,
    RVShown = 25,
    InterstitialRequest = 26,
    AdsDisabled = 27,
    ProgressUpdate = 31,
    ShopOpen = 32,
    ShopClosed = 33,
    WindowBackClick = 34,
    StoreOpen = 35,
    StoreClosed = 36,
    GlassUpdate = 39,
    BackgroundUpdate = 40,
    BottomPanelShown = 41,
    WrongIngredientUpdate = 42,
    RightIngredientUpdate = 43,
    RouletteOpen = 44,
    RouletteWon = 45,
    SectorReached = 46,
    FillGlass = 47,
    RouletteHidden = 48,
    SmoothieClick = 49,
    TabUnlock = 50,
    BlobDestroyedNotification = 51,
    AllBlobDestroyed = 52,
    Click = 53,
};

// Member name of an event ("LevelStart"), or "" for a value that is not a member.
std::string_view GameEventName(GameEvent e);
// The member with this number, if there is one.
std::optional<GameEvent> GameEventFromInt(std::int64_t value);
// The member with this name, if there is one.
std::optional<GameEvent> GameEventFromName(std::string_view name);

}  // namespace Data
