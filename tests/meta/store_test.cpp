// The cosmetics store and the play screen's backdrop, opened from the side panel by taps.
#include <gtest/gtest.h>

#include <string>

#include "data/FileTime.h"
#include "data/StoreConfig.h"
#include "data/VisualSettings.h"
#include "meta/HudViews.h"
#include "meta/StoreViews.h"
#include "support/GameFixture.h"

namespace {

using Data::GameEvent;
using Data::StoreType;
using DefaultNamespace::Window::Store::StoreItem;
using DefaultNamespace::Window::Store::StoreWindowMediator;
using DefaultNamespace::Window::Store::StoreWindowView;

// A missing sprite gives "(none)" instead of being dereferenced, and comparing names makes a
// failed check print readable text rather than two pointers.
std::string Name(const Engine::SpritePtr& sprite) {
    return sprite ? sprite->name : "(none)";
}

class StoreTest : public ::testing::Test {
  protected:
    // Needs to run first in each test, because window, config and background stay null until it
    // has. An ASSERT inside a helper leaves just the helper, so the tests wrap their calls to it
    // in ASSERT_NO_FATAL_FAILURE to stop as well.
    void Open(std::uint32_t coins = 0, std::string backgroundId = "") {
        // A later level of the run, seed 7, ads bought off (no interstitial covers the window), no daily
        // coins today.
        ASSERT_TRUE(scene.Open(
            TestSupport::GameSetup().Seed(7).Ads(TestSupport::QuickAds()).Saved([&](Data::UserData& u) {
                u.Ads = false;
                u.Coins = coins;
                u.BackgroundId = backgroundId;
            })));
        scene.Seconds(1.5);  // the level starts by itself and the panels come up
        window = scene.Find<StoreWindowView>();
        config = scene.Get<Data::StoreConfig>();
        // Points at the backdrop's live Image, so the tests read its sprite again after each event
        // without looking it up anew.
        background = scene.Find<DefaultNamespace::BackgroundView>()->Image();
    }
    // Side tab, then the shortcut of the kind.
    void OpenStore(StoreType type) {
        // The shortcut sits behind the side tab, so the order of the two taps matters. Each tap
        // gets 0.4 seconds to take effect before the next tap or the visibility check.
        scene.Tap("GameRoot/SidePanel/SideTab");
        scene.Seconds(0.4);
        scene.Tap(type == StoreType::Glasses ? "GameRoot/SidePanel/Glasses"
                                             : "GameRoot/SidePanel/Backgrounds");
        scene.Seconds(0.4);
        ASSERT_TRUE(window->IsVisible());
    }
    // Closes through the window's own button, as a player would, which is what the count of
    // StoreClosed events in the first test depends on.
    void CloseStore() {
        scene.Tap(window->CloseButton()->Object());
        scene.Seconds(0.5);
        ASSERT_FALSE(window->IsVisible());
    }
    // Flattens the pages in order, so index i here is lot i of the catalogue across page borders.
    // Hidden slots are included, which is why the callers that need visible ones check ActiveSelf
    // themselves.
    std::vector<StoreItem*> Slots() const {
        std::vector<StoreItem*> all;
        for (auto* page : window->StorePages())
            for (auto* s : page->StoreItems()) all.push_back(s);
        return all;
    }
    // Skips hidden slots, so an id left in a slot by the kind shown before cannot match. Returns
    // null when no visible slot has the id.
    StoreItem* SlotOf(const std::string& id) const {
        for (auto* s : Slots())
            if (s->Object().ActiveSelf() && s->Id == id) return s;
        return nullptr;
    }
    // Each visible slot adds 1 when its tick shows and 0 otherwise, so a stale tick in a hidden
    // slot does not count.
    int Ticks() const {
        int n = 0;
        for (auto* s : Slots()) n += s->Object().ActiveSelf() && s->TickShown();
        return n;
    }
    // The backdrop tests compare this pointer itself, so they ask for the very sprite of the
    // catalogue and not one with an equal name.
    Engine::SpritePtr MainSprite(StoreType type, const std::string& id) const {
        return (*(*config)[type]->MainSprites())[id];
    }

    TestSupport::GameFixture scene;
    StoreWindowView* window = nullptr;
    std::shared_ptr<Data::StoreConfig> config;
    Engine::Image* background = nullptr;
};

// Both kinds go through the same window one after the other, so the second round also checks that
// nothing of the backgrounds is left in the slots.
TEST_F(StoreTest, ANewPlayerSeesEveryPriceNoTickAndTheTitleInCapitals) {
    ASSERT_NO_FATAL_FAILURE(Open());
    for (StoreType type : {StoreType::Backgrounds, StoreType::Glasses}) {
        ASSERT_NO_FATAL_FAILURE(OpenStore(type));
        scene.Shot(type == StoreType::Backgrounds ? "store_backgrounds" : "store_glasses");
        EXPECT_EQ(window->Name()->text, type == StoreType::Glasses ? "GLASSES" : "BACKGROUNDS");
        const auto& lots = (*config)[type]->StoreLots();
        // Also guards the indexing below: the slot count equals Items(), and each lot i is
        // expected in slot i.
        ASSERT_EQ(Slots().size(), static_cast<size_t>(config->Items()));
        for (size_t i = 0; i < lots.size(); ++i) {
            StoreItem* slot = Slots()[i];
            EXPECT_TRUE(slot->Object().ActiveSelf());
            EXPECT_EQ(slot->Id, lots[i].Id());
            EXPECT_TRUE(slot->PriceShown()) << lots[i].Id();
            EXPECT_FALSE(slot->TickShown()) << lots[i].Id();
            // A free lot shows its price too, as "0".
            EXPECT_EQ(slot->PriceText()->text, std::to_string(lots[i].Price()));
            EXPECT_EQ(slot->Background()->sprite, (*(*config)[type]->LotSprites())[lots[i].Id()]);
        }
        ASSERT_NO_FATAL_FAILURE(CloseStore());
        // Events are counted from the start of the scene, so the total is 1 after the backgrounds
        // close and 2 after the glasses close.
        EXPECT_EQ(scene.Events().Count(GameEvent::StoreClosed), type == StoreType::Backgrounds ? 1 : 2);
    }
}

// Buying and choosing are separate steps: the first tap pays and hides the price, the second sets
// GlassId and sends GlassUpdate.
TEST_F(StoreTest, AFreeLotIsBoughtByOneTapAndChosenByTheNext) {
    ASSERT_NO_FATAL_FAILURE(Open(30));
    ASSERT_NO_FATAL_FAILURE(OpenStore(StoreType::Glasses));
    const std::string id = (*config)[StoreType::Glasses]->StoreLots().front().Id();
    ASSERT_EQ((*config)[StoreType::Glasses]->StoreLots().front().Price(), 0);
    StoreItem* slot = SlotOf(id);
    ASSERT_NE(slot, nullptr);

    scene.Tap(slot->Object());
    EXPECT_TRUE(scene.Saved()->IsItemBought(id));
    // The price is 0, so 30 coins stay 30, yet UpdateCoins is still sent once for the purchase.
    EXPECT_EQ(scene.Saved()->Coins, 30u);
    EXPECT_FALSE(slot->PriceShown());
    EXPECT_FALSE(slot->TickShown());
    EXPECT_EQ(scene.Events().Count(GameEvent::GlassUpdate), 0);
    EXPECT_EQ(scene.Events().Count(GameEvent::UpdateCoins), 1);

    scene.Tap(slot->Object());
    EXPECT_TRUE(slot->TickShown());
    EXPECT_EQ(scene.Saved()->GlassId, id);
    ASSERT_EQ(scene.Events().Count(GameEvent::GlassUpdate), 1);
    EXPECT_EQ(scene.Events().Last<GameEvent::GlassUpdate>(), id);
    // Counted over the whole window, so a tick on a second slot would fail here.
    EXPECT_EQ(Ticks(), 1);
    // Tapping the chosen lot again does nothing, not even the tap sound.
    const int clicks = scene.Events().Count(GameEvent::Click);
    scene.Tap(slot->Object());
    EXPECT_EQ(scene.Events().Count(GameEvent::Click), clicks);
    EXPECT_EQ(scene.Events().Count(GameEvent::GlassUpdate), 1);
}

// Follows one purchase through the saved coins, the counter on screen, the slot's look and its
// firework, then tries a lot that has become too dear.
TEST_F(StoreTest, Buying150With200LeavesFiftyAndRedrawsTheCounter) {
    ASSERT_NO_FATAL_FAILURE(Open(200));
    ASSERT_NO_FATAL_FAILURE(OpenStore(StoreType::Backgrounds));
    StoreItem* beach = SlotOf("bg_beach");
    ASSERT_NE(beach, nullptr);
    ASSERT_EQ((*(*config)[StoreType::Backgrounds])["bg_beach"]->Price(), 150);
    scene.Tap(beach->Object());
    EXPECT_EQ(scene.Saved()->Coins, 50u);
    // 200 - 150 = 50 has to reach the counter's text as well as the save, with no time passing
    // after the tap.
    EXPECT_EQ(scene.Find<DefaultNamespace::Coins::CoinsView>()->Counter()->text, "50");
    EXPECT_FALSE(beach->PriceShown());
    EXPECT_FALSE(beach->TickShown());
    EXPECT_TRUE(beach->Firework()->GetComponentInChildren<Engine::ParticleEffect>()->IsPlaying());
    // The purchase asks for an interstitial even though ads are bought off in this save, so the
    // request event is counted, not an ad on screen.
    EXPECT_EQ(scene.Events().Count(GameEvent::InterstitialRequest), 1);
    scene.Shot("store_bought");
    // 50 coins do not buy a 200-coin lot: no sound, no change.
    const int clicks = scene.Events().Count(GameEvent::Click);
    StoreItem* night = SlotOf("bg_night");
    ASSERT_NE(night, nullptr);
    scene.Tap(night->Object());
    EXPECT_EQ(scene.Events().Count(GameEvent::Click), clicks);
    EXPECT_FALSE(scene.Saved()->IsItemBought("bg_night"));
    EXPECT_TRUE(night->PriceShown());
}

TEST_F(StoreTest, TheBackdropFollowsTheTabsUntilABackgroundIsChosen) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    auto visual = scene.Get<::VisualSettings>();
    EXPECT_EQ(Name(background->sprite), Name(visual->GetBackgroundSprite(Data::TabType::Fruits)));
    // The event is sent directly instead of tapping a tab. No time passes before the check, so the
    // backdrop has to change during the dispatch.
    scene.Dispatcher().Dispatch<GameEvent::TabClick>(Data::TabType::Berries);
    EXPECT_EQ(Name(background->sprite), Name(visual->GetBackgroundSprite(Data::TabType::Berries)));

    ASSERT_NO_FATAL_FAILURE(OpenStore(StoreType::Backgrounds));
    StoreItem* kitchen = SlotOf("bg_kitchen");
    ASSERT_NE(kitchen, nullptr);
    scene.Tap(kitchen->Object());  // bought for 0
    scene.Tap(kitchen->Object());  // chosen
    EXPECT_EQ(scene.Saved()->BackgroundId, "bg_kitchen");
    EXPECT_EQ(background->sprite, MainSprite(StoreType::Backgrounds, "bg_kitchen"));
    // Before the choice this same event changed the backdrop. Now BackgroundId is set and the
    // chosen picture has to stay.
    scene.Dispatcher().Dispatch<GameEvent::TabClick>(Data::TabType::Fruits);
    EXPECT_EQ(background->sprite, MainSprite(StoreType::Backgrounds, "bg_kitchen"));
    ASSERT_NO_FATAL_FAILURE(CloseStore());
    scene.Shot("store_background_chosen");
}

// Here the choice comes from the save and no store is opened, so the backdrop has to read
// BackgroundId when the scene starts.
TEST_F(StoreTest, ALaterSceneShowsTheChosenBackgroundFromTheStart) {
    ASSERT_NO_FATAL_FAILURE(Open(0, "bg_night"));
    EXPECT_EQ(background->sprite, MainSprite(StoreType::Backgrounds, "bg_night"));
    scene.Dispatcher().Dispatch<GameEvent::TabClick>(Data::TabType::Vegetables);
    EXPECT_EQ(background->sprite, MainSprite(StoreType::Backgrounds, "bg_night"));
}

TEST_F(StoreTest, AKindWithFewerLotsHidesTheRestAndTicksOnlyItsOwnLot) {
    ASSERT_NO_FATAL_FAILURE(Open(0));
    // Backgrounds fill every slot; glasses have only three lots in this catalogue.
    const Data::Config& bg = *(*config)[StoreType::Backgrounds];
    // bg and gl refer to entries reached through *config. They are read to build the new catalogue
    // and must not be used once *config has been assigned.
    const Data::Config& gl = *(*config)[StoreType::Glasses];
    // Copies the first three lots, so the catalogue needs at least three glasses. The assignment
    // below goes through the shared pointer, so the game's own holders of this object see the
    // shorter list.
    std::vector<Data::StoreLot> threeGlasses(gl.StoreLots().begin(), gl.StoreLots().begin() + 3);
    *config = Data::StoreConfig(
        {bg, Data::Config(StoreType::Glasses, threeGlasses, gl.MainSprites(), gl.LotSprites())},
        config->Items());
    auto user = scene.Get<Data::UserData>();
    // Changes the live user data before the store opens. No BackgroundUpdate is sent this way,
    // which the last check relies on.
    user->OnItemBought("bg_sunset", 0);
    user->BackgroundId = "bg_sunset";  // the last background slot carries the tick
    user->Save();

    ASSERT_NO_FATAL_FAILURE(OpenStore(StoreType::Backgrounds));
    StoreItem* sunset = SlotOf("bg_sunset");
    ASSERT_NE(sunset, nullptr);
    EXPECT_TRUE(sunset->TickShown());
    ASSERT_NO_FATAL_FAILURE(CloseStore());

    ASSERT_NO_FATAL_FAILURE(OpenStore(StoreType::Glasses));
    int shown = 0;
    for (auto* s : Slots()) shown += s->Object().ActiveSelf();
    EXPECT_EQ(shown, 3);
    // No glass is chosen yet, and the tick that the last background slot carried must be gone
    // although the same slots are reused.
    EXPECT_EQ(Ticks(), 0);
    EXPECT_EQ(SlotOf("bg_sunset"), nullptr);
    EXPECT_EQ(scene.Find<StoreWindowView>()->Name()->text, "GLASSES");
    // Buying and choosing a glass leaves the background alone.
    StoreItem* classic = SlotOf(threeGlasses[0].Id());
    ASSERT_NE(classic, nullptr);
    // The first tap buys and the second chooses. The player has 0 coins, so this works because the
    // first glass is free.
    scene.Tap(classic->Object());
    scene.Tap(classic->Object());
    EXPECT_EQ(scene.Saved()->GlassId, threeGlasses[0].Id());
    EXPECT_EQ(scene.Saved()->BackgroundId, "bg_sunset");
    EXPECT_EQ(Ticks(), 1);
    EXPECT_EQ(scene.Events().Count(GameEvent::BackgroundUpdate), 0);
}

}  // namespace
