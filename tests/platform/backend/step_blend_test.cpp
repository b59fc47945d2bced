// Frames drawn between two simulation steps (a display faster than the steps): what moved in the
// last step is drawn part of the way, and nothing the simulation reads changes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/backend/Renderer.h"
#include "platform/engine/Math.h"
#include "platform/engine/Time.h"
#include "support/BackendTestSupport.h"

using namespace BackendTest;
using Engine::Affine;
using Engine::Vec2;

namespace {

constexpr float PI = 3.14159265358979f;

float AxisAngle(const Affine& m) {
    return std::atan2(m.b, m.a) * 180.f / PI;
}
float AxisLength(const Affine& m) {
    return std::sqrt(m.a * m.a + m.b * m.b);
}

struct BlendCase {
    const char* name;
    Affine from, to;
    float t;
    float angle, length, tx, ty;
};

TEST(StepBlend, PlacementsBlendAlongTheWayTurningTheShorterWayAndKeepingTheirSize) {
    const Affine turnedTo10 = Affine::Rotate(10.f);
    const Affine turnedTo350 = Affine::Rotate(350.f);
    const BlendCase cases[] = {
        {"offset halfway", Affine::Translate({0, 0}), Affine::Translate({100, -40}), 0.5f, 0.f, 1.f, 50.f,
         -20.f},
        {"a quarter turn halfway", Affine::Rotate(0.f), Affine::Rotate(90.f), 0.5f, 45.f, 1.f, 0.f, 0.f},
        {"across zero the short way", turnedTo350, turnedTo10, 0.5f, 0.f, 1.f, 0.f, 0.f},
        {"growing", Affine::Scale({1, 1}), Affine::Scale({3, 3}), 0.25f, 0.f, 1.5f, 0.f, 0.f},
        {"at the start", Affine::Translate({10, 10}), Affine::Translate({30, 30}), 0.f, 0.f, 1.f, 10.f, 10.f},
        {"at the end", Affine::Translate({10, 10}), Affine::Translate({30, 30}), 1.f, 0.f, 1.f, 30.f, 30.f},
    };
    for (const auto& c : cases) {
        const Affine m = Engine::Blend(c.from, c.to, c.t);
        EXPECT_NEAR(AxisAngle(m), c.angle, 0.01f) << c.name;
        EXPECT_NEAR(AxisLength(m), c.length, 0.001f) << c.name;
        EXPECT_NEAR(m.tx, c.tx, 0.001f) << c.name;
        EXPECT_NEAR(m.ty, c.ty, 0.001f) << c.name;
    }
}

class StepBlendScene : public ::testing::Test, public SceneShots {
  protected:
    // A 100 x 100 red square at (x, 900) with a routine-free mover: the test moves it between steps.
    Engine::GameObject& Square(float x) {
        Engine::GameObject& o = Place(Root(), "Square", {x, 900.f, 100.f, 100.f});
        o.AddComponent<Engine::Image>().color = Engine::Color{1, 0, 0, 1};
        return o;
    }
    // The frame as a renderer drawing into a surface shows it `share` of the way into the last step.
    Png Draw(float share) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* target = SDL_CreateSoftwareRenderer(surface);
        Png png;
        {
            Engine::Renderer renderer(target, surface);
            renderer.Draw(*env.runtime, 1080, 1920, share);
        }
        png.width = surface->w;
        png.height = surface->h;
        png.pixels.resize(static_cast<size_t>(png.width) * static_cast<size_t>(png.height));
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x) {
                const auto* p =
                    static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
                png.pixels[static_cast<size_t>(y) * static_cast<size_t>(png.width) + static_cast<size_t>(x)] =
                    {p[0], p[1], p[2], p[3]};
            }
        SDL_DestroyRenderer(target);
        SDL_FreeSurface(surface);
        return png;
    }
    // The left edge of the red on the square's row.
    static int RedFrom(const Png& png) {
        const int row = 1920 - 950;
        for (int x = 0; x < png.width; ++x)
            if (png.At(x, row).r > 200 && png.At(x, row).g < 60) return x;
        return -1;
    }
};

TEST_F(StepBlendScene, ASquareMovedInTheLastStepIsDrawnThatShareOfTheWay) {
    ASSERT_TRUE(loaded);
    Engine::GameObject& square = Square(100.f);
    env.runtime->Tick(Engine::FIXED_STEP);   // the square's start is kept from here on
    square.rect.anchoredPosition.x = 300.f;  // the step's move (as physics or a routine makes it)
    env.runtime->Tick(Engine::FIXED_STEP);
    square.rect.anchoredPosition.x = 500.f;
    EXPECT_EQ(RedFrom(Draw(1.f)), 500) << "the stepped state";
    env.runtime->Tick(Engine::FIXED_STEP);  // kept at 500, nothing moves: drawn where it is
    EXPECT_EQ(RedFrom(Draw(0.5f)), 500);
    square.rect.anchoredPosition.x = 700.f;
    // Not stepped since the move: the frame blends from the step's start (500) to now.
    EXPECT_EQ(RedFrom(Draw(0.f)), 500);
    EXPECT_EQ(RedFrom(Draw(0.25f)), 550);
    EXPECT_EQ(RedFrom(Draw(0.5f)), 600);
    EXPECT_EQ(RedFrom(Draw(1.f)), 700);
    // Put somewhere new on purpose: drawn there, not on a way to it.
    square.JumpTo();
    EXPECT_EQ(RedFrom(Draw(0.5f)), 700);
}

TEST_F(StepBlendScene, WhatWasHiddenWhenTheStepBeganIsDrawnWhereItIs) {
    ASSERT_TRUE(loaded);
    Engine::GameObject& square = Square(100.f);
    square.SetActive(false);
    env.runtime->Tick(Engine::FIXED_STEP);
    square.rect.anchoredPosition.x = 400.f;
    square.SetActive(true);
    EXPECT_EQ(RedFrom(Draw(0.3f)), 400);
    // Moved under another parent: its local placement means another place now.
    env.runtime->Tick(Engine::FIXED_STEP);
    Engine::GameObject& holder = Place(Root(), "Holder", {300.f, 0.f, 10.f, 10.f});
    square.SetParent(holder, true);
    EXPECT_EQ(RedFrom(Draw(0.3f)), 400) << "where it stays on the canvas, not on a way from elsewhere";
    // A copy made during a step has no start of that step either.
    Engine::GameObject& copy = env.runtime->ActiveScene()->Instantiate(square, Root());
    copy.rect.anchoredPosition = {800.f, 100.f};
    const Affine drawn = copy.BlendedLocalMatrix(env.runtime->Steps(), 0.3f);
    EXPECT_EQ(drawn, copy.LocalMatrix());
}

TEST_F(StepBlendScene, TheShareIsTheTimeNotYetSimulatedOverAStep) {
    ASSERT_TRUE(loaded);
    const std::uint64_t before = env.runtime->Steps();
    // A 144 Hz display: most frames run no step or one; the share grows between them.
    env.runtime->Frame(1.0 / 144.0);
    EXPECT_EQ(env.runtime->Steps(), before);
    EXPECT_NEAR(env.runtime->StepShare(), 60.0 / 144.0, 1e-4);
    env.runtime->Frame(1.0 / 144.0);
    EXPECT_NEAR(env.runtime->StepShare(), 120.0 / 144.0, 1e-4);
    env.runtime->Frame(1.0 / 144.0);
    EXPECT_EQ(env.runtime->Steps(), before + 1);
    EXPECT_NEAR(env.runtime->StepShare(), 36.0 / 144.0, 1e-4);
}

}  // namespace
