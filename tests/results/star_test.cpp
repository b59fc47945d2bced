// The win window's twinkling stars on the real game scene: each shows up at a new random place of
// its container, turned by a whole number of degrees, every _showDelay seconds of game time.
#include "results/Star.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/ResultWindowsFixture.h"

namespace {

using Data::GameEvent;
using DefaultNamespace::Window::Win::Star;

class Stars : public TestSupport::ResultWindowsFixture {};

TEST_F(Stars, EachStarMovesOnEveryShowDelayAndStaysInItsContainer) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto stars = win->Object().GetComponentsInChildren<Star>();
    ASSERT_GE(stars.size(), 3u) << "the win window carries stars";
    for (auto* s : stars) EXPECT_FALSE(s->Running()) << "hidden with the window, not started yet";

    Finish(true, 90);
    ASSERT_NO_FATAL_FAILURE(PassTheCompleteWindow());
    for (auto* star : stars) {
        SCOPED_TRACE(star->Object().name);
        EXPECT_TRUE(star->Running()) << "started when the star entered the shown window";
        const Engine::Vec2 half = star->Container()->Size() * 0.5f;
        // Record the game time of every move over six seconds.
        std::vector<double> moves;
        Engine::Vec2 last = star->StarObject()->rect.anchoredPosition;
        for (int frame = 0; frame < 360; ++frame) {
            Tick();
            const auto& r = star->StarObject()->rect;
            if (r.anchoredPosition.x != last.x || r.anchoredPosition.y != last.y) {
                moves.push_back(game->Runtime().Time().GameTime());
                last = r.anchoredPosition;
                EXPECT_LE(std::abs(r.anchoredPosition.x), half.x + 1e-3f);
                EXPECT_LE(std::abs(r.anchoredPosition.y), half.y + 1e-3f);
                EXPECT_EQ(r.rotation, std::floor(r.rotation)) << "whole degrees";
                EXPECT_GE(r.rotation, 0.f);
                EXPECT_LT(r.rotation, 360.f);
            }
        }
        ASSERT_GE(moves.size(), 4u);
        const auto delay = star->ShowDelay();
        for (size_t i = 1; i < moves.size(); ++i) {
            const double gap = moves[i] - moves[i - 1];
            EXPECT_GE(gap, delay.min - 1e-6);
            EXPECT_LE(gap, delay.max + 1.0 / 60.0 + 1e-6) << "one frame of lateness at most";
        }
    }
    // Hide stops a star where it is; Show starts it again.
    Star* star = stars.front();
    star->Hide();
    const Engine::Vec2 at = star->StarObject()->rect.anchoredPosition;
    TickSeconds(3.0);
    EXPECT_FALSE(star->Running());
    EXPECT_EQ(star->StarObject()->rect.anchoredPosition.x, at.x);
    star->Show();
    EXPECT_TRUE(star->Running());
}

}  // namespace
