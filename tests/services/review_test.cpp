// The review prompt opens the store page once: when the level before the banner's first level is won.
#include <gtest/gtest.h>

#include "data/AdsConfig.h"
#include "data/LevelSettings.h"
#include "data/UserData.h"
#include "platform/sdk/System.h"
#include "services/ReviewManager.h"
#include "support/EngineFixture.h"
#include "support/ResultWindowsFixture.h"

namespace {

using Data::GameEvent;

// One row of the table: the configured banner level, the player's level when the result arrives,
// the result, and whether the store page should open.
struct Case {
    const char* name;
    std::uint16_t bannerMinLevel;
    std::uint16_t level;
    bool win;
    bool opens;
};

// The page opens on a win when level + 1 equals bannerMinLevel: with 3, level 2 opens it while
// levels 1 and 3 do not. With 1, only level 0 fits.
TEST(ReviewManager, OpensTheStorePageOnlyWhenTheLevelBeforeTheBannerIsWon) {
    const Case cases[] = {
        {"won level 2 with the default", 3, 2, true, true},
        {"failed level 2", 3, 2, false, false},
        {"won level 3", 3, 3, true, false},
        {"won level 1", 3, 1, true, false},
        {"BannerMinLevel 1, won level 1", 1, 1, true, false},
        {"BannerMinLevel 1, won level 0", 1, 0, true, true},
        {"BannerMinLevel 10, won level 9", 10, 9, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture and opener for each row keep the count of opened links starting at zero.
        TestSupport::EngineFixture fx;
        Sdk::RecordingUrlOpener opener;
        fx.runtime->SetService<Sdk::UrlOpener>(&opener);
        Core::EventDispatcher dispatcher;
        Core::Injector in(dispatcher);
        in.BindReference(*fx.runtime);
        auto user = std::make_shared<Data::UserData>(Data::UserData::CreateFresh());
        user->Level = c.level;
        in.BindValue(user);
        in.BindValue(std::make_shared<Data::AdsConfig>("1f3a9c5e", "7b2d4e8a", c.bannerMinLevel));
        in.BindSingleton<DefaultNamespace::IReviewManager, ReviewManager>(&ReviewManager::Init);
        // Creates the manager and so its listener; without this call the dispatch below would
        // reach nobody.
        in.Get<DefaultNamespace::IReviewManager>();
        dispatcher.Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(c.win, 90));
        if (c.opens) {
            // Fatal, so that the first element is not read from an empty list.
            ASSERT_EQ(opener.Opened().size(), 1u);
            EXPECT_EQ(opener.Opened()[0], "market://details?id=" + Sdk::AppIdentifier());
        } else {
            EXPECT_TRUE(opener.Opened().empty());
        }
        // The same result is sent again after disposal. In a row that has already opened the page,
        // a manager still listening would raise the count to two.
        in.DisposeAll();
        dispatcher.Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(c.win, 90));
        EXPECT_LE(opener.Opened().size(), 1u) << "a disposed manager hears nothing";
    }
}

}  // namespace

namespace {

// Winning level 2 in the real game with the shipped BannerMinLevel (3) sends the player to the
// store page once; the next level does not.
class ReviewInGame : public TestSupport::ResultWindowsFixture {
  protected:
    // The game's own runtime holds a recording opener, so links can be read back without leaving
    // the test. The reference is valid only while the game lives.
    const std::vector<std::string>& Opened() {
        return dynamic_cast<Sdk::RecordingUrlOpener*>(game->Runtime().GetService<Sdk::UrlOpener>())->Opened();
    }
};

TEST_F(ReviewInGame, WinningLevelTwoOpensTheStorePageOnce) {
    // A fatal check inside a helper ends only the helper, so the wrapper is needed to stop the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(Start(2));
    PourGoal();
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_EQ(Opened()[0], "market://details?id=" + Sdk::AppIdentifier());
}

TEST_F(ReviewInGame, FailingLevelTwoOpensNothing) {
    ASSERT_NO_FATAL_FAILURE(Start(2));
    PourWrong();
    // Goes on past the complete window before checking, so a page opened late in the failure flow
    // would be noticed too.
    ASSERT_NO_FATAL_FAILURE(PassTheCompleteWindow());
    EXPECT_TRUE(Opened().empty());
}

}  // namespace
