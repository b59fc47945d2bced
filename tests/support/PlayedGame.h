#pragma once
// The real game played headless as a player plays it: the game scene built from the baked assets,
// presses on the glass through the pointer routing, drops through real physics, frames drawn at a
// display's rate (each runs the fixed steps its real time holds) and human pauses between moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/Game.h"
#include "blending/SmoothieView.h"
#include "data/LevelSettings.h"
#include "data/UserData.h"
#include "data/interfaces/ISmoothieGoalController.h"
#include "game/GameContext.h"
#include "platform/backend/Renderer.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics2D.h"
#include "support/GameScene.h"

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

class PlayedGame : public ::testing::Test {
  protected:
    // Opens the game scene on a fresh saved state at `level` using the glass `glassId`.
    void Start(std::uint16_t level, const std::string& glassId = "") {
        scene = std::make_unique<GameScene>();
        game = nullptr;
        ASSERT_TRUE(scene->Open([&](Data::UserData& saved) {
            saved.Level = level;
            saved.GlassId = glassId;
        })) << "the game scene opens";
        game = scene->game.get();
        context = game->Context();
        ASSERT_TRUE(context) << "the game scene runs a context";
        tracker = context->GetInjector().Get<DefaultNamespace::ISmoothieGoalController>();
        userData = context->GetInjector().Get<Data::UserData>();
        ASSERT_EQ(userData->Level, level);
        glass =
            game->Runtime().ActiveScene()->Root().GetComponentInChildren<DefaultNamespace::SmoothieView>();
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

    // One frame drawn by a display of `rate` Hz.
    void Frame() { game->Runtime().Frame(1.0 / rate); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames until `seconds` of game time have passed.
    void Wait(double seconds) {
        const double until = game->Runtime().Time().GameTime() + seconds - 1e-9;
        while (game->Runtime().Time().GameTime() < until) Frame();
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
            Wait(Engine::FIXED_STEP);
            if (presses > before) return;
            game->Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, GlassPoint());
            Wait(1.0);
        }
        FAIL() << "the glass never took the press";
    }
    void Release() {
        game->Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, GlassPoint());
        Wait(Engine::FIXED_STEP);
    }

    // Drops still falling.
    size_t DropsInAir() const {
        size_t n = 0;
        for (const auto& child : glass->Spawner()->DropParent().Children())
            if (child->GetComponent<Physics::Rigidbody2D>() && child->ActiveSelf() && !child->IsDestroyed())
                ++n;
        return n;
    }

    std::unique_ptr<GameScene> scene;  // fresh for every start, over its own saved state
    App::Game* game = nullptr;
    DefaultNamespace::GameContext* context = nullptr;
    std::shared_ptr<DefaultNamespace::ISmoothieGoalController> tracker;
    std::shared_ptr<Data::UserData> userData;
    DefaultNamespace::SmoothieView* glass = nullptr;
    double rate = 60.0;  // frames the display draws per second
    int presses = 0;
    std::optional<Data::LevelComplete> result;
    double endedAt = 0.0;  // game time of the level's end
};

}  // namespace TestSupport
