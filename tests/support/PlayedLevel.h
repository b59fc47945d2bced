#pragma once
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "app/Game.h"
#include "blending/SmoothieView.h"
#include "data/LevelSettings.h"
#include "data/UserData.h"
#include "data/interfaces/ISmoothieGoalController.h"
#include "game/GameContext.h"
#include "platform/storage/PreferenceStore.h"
#include "support/TempDir.h"

namespace TestSupport {

// The real game scene, headless, on a saved state at a chosen level; the player's hand on the
// dispatcher (ingredient clicks) and on the glass (presses through the pointer routing).
class PlayedLevel : public ::testing::Test {
  protected:
    // Opens the game scene on a saved state at `level` using the glass `glassId` (a fresh state
    // for level 1 without a glass).
    void Start(std::uint16_t level, const std::string& glassId = "") {
        if (level > 1 || !glassId.empty() || coins) {
            auto store = Storage::PreferenceStore::Open(data.Path());
            ASSERT_TRUE(store);
            auto saved = std::make_shared<Data::UserData>(Data::UserData::CreateFresh());
            saved->Level = level;
            saved->GlassId = glassId;
            if (coins) saved->Coins = *coins;
            saved->SetStore(store.get());
            ASSERT_TRUE(saved->Save());
        }
        App::GameOptions options;
        options.assetsDir = assetsDir;
        options.dataDir = data.Path();
        options.seed = 11;
        options.seeded = true;
        std::string error;
        game = App::Game::Create(options, error);
        ASSERT_TRUE(game) << error;
        ASSERT_TRUE(game->Open(App::Game::GAME_SCENE));
        context = game->Context();
        ASSERT_TRUE(context) << "the game scene runs a context";
        tracker = context->GetInjector().Get<DefaultNamespace::ISmoothieGoalController>();
        userData = context->GetInjector().Get<Data::UserData>();
        ASSERT_EQ(userData->Level, level);
        glass =
            game->Runtime().ActiveScene()->Root().GetComponentInChildren<DefaultNamespace::SmoothieView>();
        ASSERT_TRUE(glass) << "the game scene has a glass";
        context->Dispatcher().AddObserver([this](const Core::EventRecord& r) {
            if (r.type == Data::GameEvent::SmoothieClick) ++presses;
            if (r.type == Data::GameEvent::LevelComplete)
                result = *r.Payload<Data::GameEvent::LevelComplete>();
        });
    }

    static constexpr double FRAME = 1.0 / 60.0;
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) game->Runtime().Tick(FRAME);
    }
    Engine::Vec2 GlassPoint() const { return glass->Object().WorldPosition(); }
    void Select(Data::IngredientType type) {
        context->Dispatcher().Dispatch<Data::GameEvent::IngredientClick>(Data::IngredientClick(type, true));
    }
    // Puts a finger on the glass. A window that opens over the play area at the start takes the
    // first taps; the player taps until the glass answers.
    void Press() {
        for (int attempt = 0; attempt < 6; ++attempt) {
            const int before = presses;
            game->Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, GlassPoint());
            Tick();
            if (presses > before) return;
            game->Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, GlassPoint());
            Tick(60);
        }
        FAIL() << "the glass never took the press";
    }
    void Release() {
        game->Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, GlassPoint());
        Tick();
    }

    // Pours every goal layer up to its mark, then (if rounding left the match short) fills the
    // glass to the brim, until the level ends.
    void PourGoal() {
        const int limit = 60 * 30;
        for (const auto& layer : tracker->GoalConfigs()) {
            if (result) break;
            Select(layer.Ingredient()->IngredientType());
            Press();
            int frames = 0;
            while (!result && tracker->CurrentPercent() < layer.Persent() && frames++ < limit) Tick();
            ASSERT_LT(frames, limit) << "layer up to " << layer.Persent() << " never filled";
            Release();
        }
        if (!result) {
            Press();
            int frames = 0;
            while (!result && frames++ < limit) Tick();
            Release();
        }
        ASSERT_TRUE(result) << "the level ended";
    }

    // Set before Start: the asset folder and the coins of the saved state.
    std::string assetsDir = BLENDORA_TEST_ASSETS;
    std::optional<std::uint32_t> coins;
    TestSupport::TempDir data;
    std::unique_ptr<App::Game> game;
    DefaultNamespace::GameContext* context = nullptr;
    std::shared_ptr<DefaultNamespace::ISmoothieGoalController> tracker;
    std::shared_ptr<Data::UserData> userData;
    DefaultNamespace::SmoothieView* glass = nullptr;
    int presses = 0;
    std::optional<Data::LevelComplete> result;
};

}  // namespace TestSupport
