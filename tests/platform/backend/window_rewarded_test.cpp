// The rewarded video in the window build: drawn into the window over the game with its countdown,
// and skipped with the mouse through SDL's own event queue. Needs a display (CI runs it under
// Xvfb); skipped without one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/interfaces/IRVController.h"
#include "platform/backend/SdlBackend.h"
#include "support/AdSetup.h"
#include "support/BackendTestSupport.h"

namespace {

using Data::GameEvent;
using Engine::Vec2;

class WindowRewarded : public ::testing::Test, public TestSupport::GameFixture {
  protected:
    void SetUp() override {
        std::string error;
        if (!sdl.Init(error)) GTEST_SKIP() << error;
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        ASSERT_TRUE(Open(TestSupport::AdSetup(TestSupport::QuickAds()))) << error;
    }
    void TearDown() override { game.reset(); }
    // Frames as the window build runs them, on the test's clock; only the last is drawn (drawing
    // the whole game in software is slow).
    void WindowFrames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(sdl.PumpEvents(Runtime()));
            Runtime().Tick(setup.frame);
        }
        sdl.Present(Runtime());
    }
    Vec2 WindowPoint(Vec2 canvas) const {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(sdl.Window(), &ww, &wh);
        SDL_GetRendererOutputSize(SDL_GetRenderer(sdl.Window()), &ow, &oh);
        const Vec2 o = Engine::CanvasViewport::Fit(ow, oh).ToOutput(canvas);
        return {o.x * static_cast<float>(ww) / static_cast<float>(ow),
                o.y * static_cast<float>(wh) / static_cast<float>(oh)};
    }
    void Click(Vec2 canvas) {
        const Vec2 at = WindowPoint(canvas);
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(std::lround(at.x));
            e.button.y = static_cast<int>(std::lround(at.y));
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            WindowFrames(4);
        }
    }
    // Share of the pixels of a canvas rectangle that have the countdown's yellow.
    double YellowShare(const BackendTest::Png& png, Engine::Rect r) const {
        const auto v = Engine::CanvasViewport::Fit(png.width, png.height);
        int yellow = 0, all = 0;
        for (float x = r.x; x < r.x + r.w; x += 4.f)
            for (float y = r.y; y < r.y + r.h; y += 4.f) {
                const Vec2 p = v.ToOutput({x, y});
                const auto c = png.At(static_cast<int>(p.x), static_cast<int>(p.y));
                ++all;
                yellow += std::abs(c.r - 0xF2) < 12 && std::abs(c.g - 0xC2) < 12 && std::abs(c.b - 0x30) < 12;
            }
        return all ? static_cast<double>(yellow) / all : 0.0;
    }

    Engine::SdlBackend sdl;
};

TEST_F(WindowRewarded, TheVideoCountsDownInTheWindowAndTheSkipButtonEarnsNothing) {
    auto rv = Context().GetInjector().Get<RV::IRVController>();
    WindowFrames(3);
    ASSERT_TRUE(rv->IsAvailable());
    std::vector<bool> answers;
    const int observer = Dispatcher().AddObserver([&](const Core::EventRecord& r) {
        if (r.type == GameEvent::RVShown) answers.push_back(*r.Payload<GameEvent::RVShown>());
    });
    Dispatcher().Dispatch<GameEvent::RVRequest>();
    for (int n = 0; n < 600 && !network->RewardedShowing(); ++n) WindowFrames(1);
    ASSERT_TRUE(network->RewardedShowing());
    EXPECT_EQ(network->RewardedCountdown().text, "Reward in 3");

    // The countdown is on the window's picture, where the layout puts it.
    const Engine::GameObject& label = network->RewardedCountdown().Object();
    const Vec2 centre = Center(label);
    const std::string path = data.File("window.png");
    ASSERT_TRUE(sdl.Screenshot(Runtime(), path));
    const auto png = BackendTest::ReadPng(path);
    ASSERT_TRUE(png.Valid());
    EXPECT_GT(YellowShare(png, {centre.x - 300.f, centre.y - 50.f, 600.f, 100.f}), 0.05);

    // A second of the countdown, however fast the window draws its frames (Xvfb has no vsync).
    for (int n = 0; n < 600 && network->RewardedCountdown().text == "Reward in 3"; ++n) WindowFrames(1);
    EXPECT_EQ(network->RewardedCountdown().text, "Reward in 2");
    Click(Center(network->RewardedSkipObject()));
    EXPECT_FALSE(network->RewardedShowing());
    WindowFrames(300);
    EXPECT_EQ(answers, std::vector<bool>{false}) << "one answer, and not earned";
    Dispatcher().RemoveObserver(observer);
}

}  // namespace
