#pragma once
// A player at the glass of the real game (opened by GameFixture with the test's `setup`): ingredients
// chosen through the dispatcher as the carousel sends them, presses on the glass through the pointer
// routing, drops through real physics, frames at the setup's display rate and human pauses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "blending/SmoothieView.h"
#include "data/LevelSettings.h"
#include "data/interfaces/ISmoothieGoalController.h"
#include "platform/backend/Renderer.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics2D.h"
#include "support/GameFixture.h"

namespace TestSupport {

// Pixels close to a juice colour inside a rectangle of the canvas (x0..x1, y0..y1, y up), in a
// screenshot of any size: the canvas is fitted into it as the renderer fits it.
inline int JuicePixels(const Engine::Texture& shot, Engine::Color juice, float x0, float y0, float x1,
                       float y1) {
    const auto viewport = Engine::CanvasViewport::Fit(shot.Width(), shot.Height());
    const Engine::Vec2 topLeft = viewport.ToOutput({x0, y1});
    const Engine::Vec2 bottomRight = viewport.ToOutput({x1, y0});
    const Engine::Color32 c = juice.ToColor32();
    int n = 0;
    for (int oy = static_cast<int>(topLeft.y); oy < static_cast<int>(bottomRight.y); ++oy)
        for (int ox = static_cast<int>(topLeft.x); ox < static_cast<int>(bottomRight.x); ++ox) {
            // Texture rows count from the bottom, output rows from the top.
            const Engine::Color32 p = shot.GetPixel32(ox, shot.Height() - 1 - oy);
            if (std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b) < 60) ++n;
        }
    return n;
}

class GlassPlayer : public ::testing::Test {
  protected:
    // Opens the game scene with `setup` on a fresh saved state at `level` using the glass `glassId`.
    void Start(std::uint16_t level, const std::string& glassId = "") {
        play = std::make_unique<GameFixture>();
        GameSetup s = setup;
        s.saved = [level, glassId, edit = setup.saved](Data::UserData& saved) {
            saved.Level = level;
            saved.GlassId = glassId;
            if (edit) edit(saved);
        };
        ASSERT_TRUE(play->Open(s)) << play->error;
        game = play->game.get();
        context = &play->Context();
        tracker = play->Get<DefaultNamespace::ISmoothieGoalController>();
        userData = play->Get<Data::UserData>();
        ASSERT_EQ(userData->Level, level);
        glass = play->Find<DefaultNamespace::SmoothieView>();
        ASSERT_TRUE(glass) << "the game scene has a glass";
        presses = 0;
        result.reset();
        context->Dispatcher().AddObserver([this](const Core::EventRecord& r) {
            if (r.type == Data::GameEvent::SmoothieClick) ++presses;
            if (r.type == Data::GameEvent::LevelComplete) {
                result = *r.Payload<Data::GameEvent::LevelComplete>();
                endedAt = game->Runtime().Time().GameTime();
            }
        });
    }

    // Frames drawn at the setup's rate (each runs the fixed steps its time holds).
    void Frame() { play->Frames(1); }
    void Frames(int n) { play->Frames(n); }
    // Frames until `seconds` of game time have passed.
    void Wait(double seconds) {
        const double until = game->Runtime().Time().GameTime() + seconds - 1e-9;
        while (game->Runtime().Time().GameTime() < until) Frame();
    }
    double Rate() const { return 1.0 / play->setup.frame; }

    Engine::Vec2 GlassPoint() const { return glass->Object().WorldPosition(); }
    void Select(Data::IngredientType type) {
        context->Dispatcher().Dispatch<Data::GameEvent::IngredientClick>(Data::IngredientClick(type, true));
    }
    // Puts a finger on the glass. A window that opens over the play area at the start takes the
    // first taps; the player taps until the glass answers.
    void Press() {
        for (int attempt = 0; attempt < 6; ++attempt) {
            const int before = presses;
            play->Down(GlassPoint());
            Wait(Engine::FIXED_STEP);
            if (presses > before) return;
            play->Up(GlassPoint());
            Wait(1.0);
        }
        FAIL() << "the glass never took the press";
    }
    void Release() {
        play->Up(GlassPoint());
        Wait(Engine::FIXED_STEP);
    }

    // Pours every goal layer up to its mark, then (if rounding left the match short) fills the
    // glass to the brim, until the level ends; `gap`: the player's pause between lifting the finger
    // and picking the next ingredient.
    void PourGoal(double gap = 0.0) {
        const int limit = static_cast<int>(30 * Rate());
        const auto goals = tracker->GoalConfigs();
        for (const auto& layer : goals) {
            if (gap > 0.0 && &layer != &goals.front()) Wait(gap);
            if (result) break;  // the last drops of a layer can end the level during the gap
            Select(layer.Ingredient()->IngredientType());
            Press();
            int frames = 0;
            while (!result && tracker->CurrentPercent() < layer.Persent() && frames++ < limit) Frame();
            ASSERT_LT(frames, limit) << "layer up to " << layer.Persent() << " never filled";
            Release();
        }
        if (!result && gap > 0.0) Wait(gap);
        if (!result) {
            Press();
            int frames = 0;
            while (!result && frames++ < limit) Frame();
            Release();
        }
        ASSERT_TRUE(result) << "the level ended";
    }

    // Drops still falling.
    size_t DropsInAir() const {
        size_t n = 0;
        for (const auto& child : glass->Spawner()->DropParent().Children())
            if (child->GetComponent<Physics::Rigidbody2D>() && child->ActiveSelf() && !child->IsDestroyed())
                ++n;
        return n;
    }

    GameSetup setup;                    // how the game opens: the test sets what it relies on
    std::unique_ptr<GameFixture> play;  // fresh for every start, over its own saved state
    App::Game* game = nullptr;
    DefaultNamespace::GameContext* context = nullptr;
    std::shared_ptr<DefaultNamespace::ISmoothieGoalController> tracker;
    std::shared_ptr<Data::UserData> userData;
    DefaultNamespace::SmoothieView* glass = nullptr;
    int presses = 0;
    std::optional<Data::LevelComplete> result;
    double endedAt = 0.0;  // game time of the level's end
};

}  // namespace TestSupport
