/*
 * Checks when the tutorial counts as running, using a table of settings and levels. One controller
 * is resolved and then asked repeatedly while the world changes under it, so an answer cached at
 * creation would fail.
 */
#include <gtest/gtest.h>

#include <vector>

#include "selection/TutorialController.h"
#include "support/RulesWorld.h"

namespace {

TEST(TutorialController, TutorialRunsUpToTheSettingAndFollowsTheLevel) {
    struct Case {
        int tutorialLevel;
        std::uint16_t level;
        bool tutorial;
    };
    // The limit is inclusive: with the setting 3, level 3 is in and level 4 is out.
    const std::vector<Case> cases = {{3, 1, true},  {3, 2, true}, {3, 3, true},   {3, 4, false},
                                     {0, 1, false}, {0, 0, true}, {10, 11, false}};
    TestSupport::RulesWorld world;
    Core::EventDispatcher dispatcher;
    Core::Injector injector{dispatcher};
    world.Bind(injector);
    auto tutorial = injector.Get<DefaultNamespace::ITutorialController>();
    for (const auto& c : cases) {
        world.visual->SetTutorialLevel(c.tutorialLevel);
        world.userData->Level = c.level;
        EXPECT_EQ(tutorial->IsInTutorial(), c.tutorial) << c.tutorialLevel << " / level " << c.level;
    }
}

}  // namespace
