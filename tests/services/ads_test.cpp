// Banner and interstitials through the real game scene, the persistent ad network controller and
// the local ad network's placeholders, played frame by frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "blending/SmoothieView.h"
#include "data/interfaces/IRVController.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/SdlBackend.h"
#include "selection/IngredientItem.h"
#include "support/AdSetup.h"
#include "support/BackendTestSupport.h"
#include "support/LogCapture.h"

namespace {

using Data::GameEvent;
using TestSupport::QuickAds;

// The game with the local ad network, played frame by frame at 60 Hz.
class AdGame : public TestSupport::GameFixture {
  public:
    bool Start(const Sdk::LocalAdNetworkSettings& settings, bool ads = true) {
        return Open(TestSupport::AdSetup(settings, ads));
    }
    Ads::AdNetworkController& Controller() { return TestSupport::AdController(*this); }
    Ads::AdsView& View() { return *Find<Ads::AdsView>(); }
    TestSupport::LogCapture log;
};

// Test bodies reach the game through the AdGame base, and each test has to call Start before it
// uses the network or the scene.
class AdsTest : public ::testing::Test, public AdGame {
  protected:
    Engine::GameObject& Glass() { return *Runtime().ActiveScene()->Find("GameRoot/Glass"); }
    // The ad overlay lives in the persistent scene and the game in the active one, so the scene of
    // the topmost hit tells which of them would get a press at this point.
    bool OverlayTakes(Engine::Vec2 p) {
        Engine::GameObject* hit = Runtime().HitTest(p);
        return hit && hit->GetScene() == &Runtime().PersistentScene();
    }
};

TEST_F(AdsTest, AdsOnShowsTheBannerAndEveryRequestedInterstitial) {
    ASSERT_TRUE(Start(QuickAds()));
    // Nothing answers inside the frame that asked.
    EXPECT_FALSE(network->BannerVisible());
    EXPECT_FALSE(View().BannerBackgroundActive());
    Frames(2);
    EXPECT_TRUE(Controller().Initialized());
    EXPECT_TRUE(Controller().IsBannerReady());
    EXPECT_TRUE(network->BannerVisible());
    EXPECT_TRUE(View().BannerBackgroundActive());
    ASSERT_TRUE(Controller().IsInterstitialReady());

    int succeeded = 0;
    Controller().OnShowSucceeded.Connect(&succeeded, [&] { ++succeeded; });
    for (int round = 1; round <= 2; ++round) {
        Dispatcher().Dispatch<GameEvent::InterstitialRequest>();
        EXPECT_TRUE(network->InterstitialShowing());
        EXPECT_EQ(succeeded, round - 1);
        Frames(1);
        EXPECT_EQ(succeeded, round);
        EXPECT_TRUE(OverlayTakes(Center(Glass())));
        Tap(network->InterstitialCloseObject());
        EXPECT_FALSE(network->InterstitialShowing());
        EXPECT_FALSE(OverlayTakes(Center(Glass())));
        // The next interstitial loads as soon as this one has closed.
        Frames(2);
        EXPECT_EQ(network->InterstitialLoadCount(), round + 1);
        EXPECT_TRUE(Controller().IsInterstitialReady());
    }
    Controller().OnShowSucceeded.Disconnect(&succeeded);
}

TEST_F(AdsTest, TheInterstitialTakesThePointerFromTheGameUnderneath) {
    ASSERT_TRUE(Start(QuickAds()));
    Frames(2);
    auto* smoothie = Glass().GetComponent<DefaultNamespace::SmoothieView>();
    ASSERT_NE(smoothie, nullptr);
    int presses = 0, releases = 0;
    smoothie->OnClick.Connect(&presses, [&] { ++presses; });
    smoothie->OnUp.Connect(&releases, [&] { ++releases; });

    // The player holds the glass when an interstitial opens: the hold ends at once.
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, Center(Glass()));
    Frames(3);
    ASSERT_EQ(presses, 1);
    Dispatcher().Dispatch<GameEvent::InterstitialRequest>();
    EXPECT_EQ(releases, 1);
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, Center(Glass()));
    Frames(1);
    EXPECT_EQ(releases, 1);
    // Taps on the glass while the ad shows reach the ad, not the game; nor do swipes read from
    // the raw input.
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, Center(Glass()));
    Frames(1);
    EXPECT_TRUE(Runtime().PointerInputThisFrame().empty());
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, Center(Glass()));
    Frames(1);
    EXPECT_TRUE(Runtime().PointerInputThisFrame().empty());
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(network->InterstitialShowing());
    Tap(network->InterstitialCloseObject());
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, Center(Glass()));
    Frames(1);
    EXPECT_EQ(Runtime().PointerInputThisFrame().size(), 1u);
    EXPECT_EQ(presses, 2);
    smoothie->OnClick.Disconnect(&presses);
    smoothie->OnUp.Disconnect(&releases);
}

// The banner's strip is the ad's: no part of the play screen that takes a tap or a swipe reaches
// under it (a tap there lands on the ad). Played as a player meets it: the first level after a
// relaunch (start screen, the banner arriving before or after the tray is up), later levels at 60 and
// 144 Hz, the tutorial level, the level whose new tab unlocks, and a tray with every tab open.
struct ControlRect {
    std::string path;
    float left, bottom, right, top;
};

// Every object of the game scene that the pointer hits on its way to a tap or swipe handler, with
// its rectangle on the canvas. Full-screen layers (the dim layer, the start screen) are left out:
// they cover the strip by design and take their tap anywhere else.
bool Handles(const Engine::GameObject& o) {
    for (const auto& c : o.Components())
        if (c->Enabled() && (c->HandlesPointer() || c->HandlesGestures())) return true;
    return false;
}

std::vector<ControlRect> Controls(const Engine::GameObject& o) {
    std::vector<ControlRect> found;
    if (!o.ActiveSelf() || o.IsDestroyed()) return found;
    if (const auto* group = o.GetComponent<Engine::HitTestGroup>(); group && !group->Enabled()) return found;
    bool takes = Handles(o);
    for (const auto& c : o.Components())
        if (const auto* image = Engine::GameObject::As<Engine::Image>(c.get()))
            takes = takes || (c->Enabled() && image->raycastTarget);
    // A hit on it goes to the nearest handler of taps or swipes at or above it.
    bool leads = false;
    for (const Engine::GameObject* up = &o; up && up->Parent() && !leads; up = up->Parent())
        leads = Handles(*up);
    if (o.Parent() && takes && leads) {
        const Engine::Rect r = o.LocalRect();
        const Engine::Affine m = o.WorldMatrix();
        const Engine::Vec2 corners[] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}),
                                        m.Apply({r.x, r.y + r.h}), m.Apply({r.x + r.w, r.y + r.h})};
        ControlRect c{o.Path(), corners[0].x, corners[0].y, corners[0].x, corners[0].y};
        for (const Engine::Vec2& p : corners) {
            c.left = std::min(c.left, p.x);
            c.right = std::max(c.right, p.x);
            c.bottom = std::min(c.bottom, p.y);
            c.top = std::max(c.top, p.y);
        }
        const bool fullScreen =
            c.right - c.left >= Engine::CANVAS_WIDTH - 1.f && c.top - c.bottom >= Engine::CANVAS_HEIGHT - 1.f;
        const bool inSight = c.right > 1.f && c.left < Engine::CANVAS_WIDTH - 1.f;  // not a page out of sight
        if (!fullScreen && inSight) found.push_back(c);
    }
    for (const auto& child : o.Children()) {
        auto more = Controls(*child);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

TEST(BannerRoom, NoControlSitsUnderTheBanner) {
    struct Case {
        const char* name;
        int level;
        bool firstLevel;  // the first scene after a relaunch: the start screen waits for a tap
        double frame;
        double bannerLoadSeconds;  // the ad network's fill delay
    };
    const Case cases[] = {
        {"relaunch at level 16, banner before the tray", 16, true, 1.0 / 60, 0.0},
        {"relaunch at level 16, banner after the tray", 16, true, 1.0 / 60, 4.0},
        {"relaunch at level 16 at 144 Hz", 16, true, 1.0 / 144, 1.5},
        {"a later level 16", 16, false, 1.0 / 60, 0.5},
        {"a later level 17 at 144 Hz", 17, false, 1.0 / 144, 0.5},
        {"the tutorial level after a relaunch", 1, true, 1.0 / 60, 0.5},
        {"level 4, its tab unlocking", 4, false, 1.0 / 60, 0.5},
        {"level 40, every tab open", 40, true, 1.0 / 60, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::GameFixture play;
        auto ads = QuickAds();
        ads.bannerLoadSeconds = c.bannerLoadSeconds;
        ASSERT_TRUE(play.Open(TestSupport::GameSetup()
                                  .Seed(4)
                                  .Frame(c.frame)
                                  .FirstLevel(c.firstLevel)
                                  .Ads(ads)
                                  .Saved([&](Data::UserData& u) {
                                      u.Level = static_cast<std::uint32_t>(c.level);
                                      u.Coins = 3000;
                                      u.Ads = true;
                                  })))
            << play.error;
        play.Begin();
        ASSERT_TRUE(play.Until([&] { return play.network->BannerVisible(); }, c.bannerLoadSeconds + 2.0));
        play.Seconds(0.5);
        // A newly opened tab asks for an interstitial: the player closes it first.
        if (play.network->InterstitialShowing()) play.Tap(play.network->InterstitialCloseObject());
        play.Seconds(0.5);
        ASSERT_FALSE(play.network->InterstitialShowing());
        const Engine::GameObject& banner = play.network->BannerObject();
        const Engine::Rect b = banner.LocalRect();
        const float bannerTop = banner.WorldMatrix().Apply({b.x, b.y + b.h}).y;
        ASSERT_GT(bannerTop, 0.f);
        const auto controls = Controls(play.Scene().Root());
        int cells = 0, buttons = 0;
        for (const ControlRect& r : controls) {
            EXPECT_GE(r.bottom, bannerTop - 0.5f)
                << r.path << " reaches " << bannerTop - r.bottom << " units under the banner";
            cells += r.path.find("/Carousel/Content/") != std::string::npos;
            buttons += play.Scene().Find(r.path) && play.Scene().Find(r.path)->GetComponent<Engine::Button>();
        }
        // The tray's cells on the page in sight and the HUD's buttons were all looked at.
        EXPECT_GE(cells, 4);
        EXPECT_GE(buttons, 4);
        play.Shot(std::string("banner_room_level_") + std::to_string(c.level) +
                  (c.firstLevel ? "_relaunch" : ""));
    }
}

TEST_F(AdsTest, AdsOffNeverShowsTheBannerNorAnInterstitial) {
    auto settings = QuickAds();
    settings.bannerLoadSeconds = 1.0;  // the banner loads while the scene is running
    ASSERT_TRUE(Start(settings, /*ads=*/false));
    // With ads off the scene does not register for the request at all, so there is nothing to
    // ignore later.
    EXPECT_FALSE(Dispatcher().ListenerCount(GameEvent::InterstitialRequest) > 0);
    // Checking after each single frame catches a banner that flashes up for one frame only, which
    // a check at the end would miss.
    for (int frame = 0; frame < 90; ++frame) {
        Frames(1);
        ASSERT_FALSE(network->BannerVisible()) << "frame " << frame;
        ASSERT_FALSE(View().BannerBackgroundActive()) << "frame " << frame;
    }
    // Shows that the banner did finish loading during the loop, so it stayed hidden because of the
    // setting and not for lack of an ad.
    EXPECT_TRUE(Controller().IsBannerReady());
    // The same guard for the interstitial: an ad is ready, so its absence below is the work of the
    // setting.
    ASSERT_TRUE(Controller().IsInterstitialReady());
    Dispatcher().Dispatch<GameEvent::InterstitialRequest>();
    Frames(2);
    EXPECT_FALSE(network->InterstitialShowing());
}

TEST_F(AdsTest, AdsDisabledMidSceneHidesTheBannerAtOnceAndDropsLaterRequests) {
    ASSERT_TRUE(Start(QuickAds()));
    Frames(2);
    ASSERT_TRUE(network->BannerVisible());
    Dispatcher().Dispatch<GameEvent::AdsDisabled>();
    // No frame runs between the dispatch and these checks, so the hiding must happen inside the
    // event.
    EXPECT_FALSE(network->BannerVisible());
    EXPECT_FALSE(View().BannerBackgroundActive());
    // The choice is written to the save, which is what the reload at the end of this test depends
    // on.
    EXPECT_FALSE(Saved()->Ads);
    // The scene still listens, but the flag is off now.
    EXPECT_GT(Dispatcher().ListenerCount(GameEvent::InterstitialRequest), 0u);
    ASSERT_TRUE(Controller().IsInterstitialReady());
    Dispatcher().Dispatch<GameEvent::InterstitialRequest>();
    Frames(2);
    EXPECT_FALSE(network->InterstitialShowing());
    // The next level starts with ads off.
    Reload();
    Frames(2);
    EXPECT_FALSE(network->BannerVisible());
    // The listener count drops to zero only with the new scene, because the registration is
    // decided when a scene starts.
    EXPECT_EQ(Dispatcher().ListenerCount(GameEvent::InterstitialRequest), 0u);
}

TEST_F(AdsTest, ALateBannerShowsOnlyIfAdsAreStillOnWhenItLoads) {
    struct Case {
        bool disableBeforeLoad;
        bool shown;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.disableBeforeLoad ? "ads switched off before the banner loaded" : "ads on");
        // Each case starts its own game, since switching ads off is saved and would carry over to
        // the next case.
        AdGame g;
        auto settings = QuickAds();
        settings.bannerLoadSeconds = 2.0;
        ASSERT_TRUE(g.Start(settings));
        g.Seconds(1.0);
        EXPECT_FALSE(g.network->BannerVisible());
        if (c.disableBeforeLoad) g.Dispatcher().Dispatch<GameEvent::AdsDisabled>();
        // 1.0 s and 1.1 s make 2.1 s, just past the 2.0 s that the banner needs. The first check
        // falls before the load and the next ones after it.
        g.Seconds(1.1);
        // The banner counts as ready in both cases; only whether it is shown depends on the flag
        // at that moment.
        EXPECT_TRUE(g.Controller().IsBannerReady());
        EXPECT_EQ(g.network->BannerVisible(), c.shown);
        EXPECT_EQ(g.View().BannerBackgroundActive(), c.shown);
    }
}

TEST_F(AdsTest, FailedFillsShowNothingAndTheRewardedCallbacksRetryTheInterstitial) {
    auto settings = QuickAds();
    // Rates of 0.0 make every load fail, so nothing may become ready or visible whatever is
    // requested.
    settings.bannerFillRate = 0.0;
    settings.interstitialFillRate = 0.0;
    settings.rewardedFillRate = 0.0;
    settings.rewardedRetrySeconds = 1.0;
    ASSERT_TRUE(Start(settings));
    Frames(2);
    EXPECT_FALSE(Controller().IsBannerReady());
    EXPECT_FALSE(network->BannerVisible());
    EXPECT_FALSE(Controller().IsInterstitialReady());
    Dispatcher().Dispatch<GameEvent::InterstitialRequest>();
    Frames(2);
    EXPECT_FALSE(network->InterstitialShowing());
    // Each rewarded availability report (one per second here) loads an interstitial again.
    const int loads = network->InterstitialLoadCount();
    Seconds(3.1);
    // With one report a second, 3.1 seconds hold at least three. The check is a lower bound, so
    // additional loads do not break it.
    EXPECT_GE(network->InterstitialLoadCount(), loads + 3);
    // A scene that registers after the failure waits for a later load.
    Reload();
    Frames(2);
    EXPECT_FALSE(network->BannerVisible());
    // The reload does not ask for the banner again: the one failed load is still the only one.
    EXPECT_EQ(network->BannerLoadCount(), 1);
}

TEST_F(AdsTest, ReloadingTheSceneKeepsOneControllerAndShowsTheExistingBannerAtOnce) {
    ASSERT_TRUE(Start(QuickAds()));
    Frames(2);
    Ads::AdNetworkController* first = &Controller();
    // Several reloads in a row, so that a second controller or a repeated start would show in the
    // counts below.
    for (int level = 0; level < 3; ++level) {
        Reload();
        // Shown during the new scene's registration, without waiting for a load.
        EXPECT_TRUE(network->BannerVisible());
        EXPECT_TRUE(View().BannerBackgroundActive());
        Frames(2);
    }
    // The address, the number of starts and the number of banner loads must all stay as they were
    // after the first scene, because the controller belongs to the persistent scene and not to the
    // level.
    EXPECT_EQ(&Controller(), first);
    EXPECT_EQ(network->InitCount(), 1);
    EXPECT_EQ(network->BannerLoadCount(), 1);
    // Looking the object up by its name also shows that it hangs under the persistent root.
    EXPECT_EQ(Runtime().PersistentScene().Root().Find(Ads::AdNetworkController::OBJECT_NAME),
              &first->Object());
}

TEST_F(AdsTest, TheApplicationKeyIsNeverLogged) {
    ASSERT_TRUE(Start(QuickAds()));
    // Runs until the network has been started with the key, since a log taken earlier would prove
    // nothing.
    Frames(3);
    ASSERT_TRUE(network->Initialized());
    const std::string key = Data::AdsConfig::Load(Runtime().GetAssets())->KeyAndroid();
    ASSERT_FALSE(key.empty());
    // With no lines captured the loops below would pass without checking anything.
    ASSERT_FALSE(log.infos.empty());
    for (const auto& line : log.infos) EXPECT_EQ(line.find(key), std::string::npos) << line;
    for (const auto& line : log.errors) EXPECT_EQ(line.find(key), std::string::npos) << line;
}

TEST_F(AdsTest, WindowLifecyclePausesAndResumesTheAdNetwork) {
    ASSERT_TRUE(Start(QuickAds()));
    Frames(2);
    Engine::SdlBackend window;  // not opened: only its event handling is used
    // SDL_Event is a union, so it is zeroed first and then gets its type and window code. The
    // application events need no window code and leave it at 0.
    auto send = [&](Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        EXPECT_TRUE(window.HandleEvent(e, Runtime()));
    };
    struct Step {
        Uint32 type;
        Uint8 windowEvent;
        bool paused;
    };
    // The steps run in this order on one game, each from the state the last one left. The two
    // background events in a row must leave it paused, and losing the focus at the end must not
    // pause a running game.
    const Step steps[] = {
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, true},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, false},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN, true},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN, false},
        {SDL_APP_WILLENTERBACKGROUND, 0, true},
        {SDL_APP_DIDENTERBACKGROUND, 0, true},
        {SDL_APP_DIDENTERFOREGROUND, 0, false},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, false},
    };
    for (const Step& s : steps) {
        send(s.type, s.windowEvent);
        EXPECT_EQ(Runtime().ApplicationPaused(), s.paused) << s.type << "/" << int(s.windowEvent);
        // The runtime and the ad network are compared separately, because the pause has to be
        // passed on by the controller to reach the network.
        EXPECT_EQ(network->Paused(), s.paused) << s.type << "/" << int(s.windowEvent);
    }
}

TEST_F(AdsTest, AHeadlessScreenshotShowsTheInterstitialOverTheGame) {
    ASSERT_TRUE(Start(QuickAds()));
    Frames(2);
    Engine::HeadlessBackend headless;
    const std::string before = data.File("before.png");
    const std::string during = data.File("interstitial.png");
    ASSERT_TRUE(headless.Screenshot(Runtime(), before));
    Dispatcher().Dispatch<GameEvent::InterstitialRequest>();
    Frames(1);
    ASSERT_TRUE(headless.Screenshot(Runtime(), during));
    if (const char* keep = std::getenv("BLENDORA_KEEP_SHOTS")) {
        std::filesystem::create_directories(keep);
        std::filesystem::copy_file(during, std::string(keep) + "/interstitial.png",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(before, std::string(keep) + "/banner.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const auto a = BackendTest::ReadPng(before);
    const auto b = BackendTest::ReadPng(during);
    ASSERT_TRUE(a.Valid() && b.Valid());
    // The panel's colour fills the middle, the dark cover the top, the banner strip stays below.
    const Engine::Color32 panel = b.At(b.width / 2, b.height / 2 + 300);
    EXPECT_NEAR(panel.r, 0xF4, 3);
    EXPECT_NEAR(panel.g, 0xEB, 3);
    EXPECT_NEAR(panel.b, 0xD0, 3);
    const Engine::Color32 top = b.At(40, 40);
    EXPECT_LT(top.r + top.g + top.b, 120);
    const Engine::Color32 gameTop = a.At(40, 40);
    EXPECT_GT(gameTop.r + gameTop.g + gameTop.b, 400);
    const Engine::Color32 banner = a.At(a.width / 2, a.height - 20);
    EXPECT_NEAR(banner.r, 0x2B, 3);

    // The rewarded video with its countdown, in the same kind of picture.
    Tap(network->InterstitialCloseObject());
    Frames(2);
    Context().GetInjector().Get<RV::IRVController>();
    Dispatcher().Dispatch<GameEvent::RVRequest>();
    Frames(30);
    const std::string video = data.File("rewarded.png");
    ASSERT_TRUE(headless.Screenshot(Runtime(), video));
    if (const char* keep = std::getenv("BLENDORA_KEEP_SHOTS"))
        std::filesystem::copy_file(video, std::string(keep) + "/rewarded.png",
                                   std::filesystem::copy_options::overwrite_existing);
    const auto c = BackendTest::ReadPng(video);
    ASSERT_TRUE(c.Valid());
    const Engine::Vec2 label = Center(network->RewardedCountdown().Object());
    int yellow = 0;
    for (int dx = -300; dx <= 300; dx += 3) {
        const Engine::Color32 p = c.At(static_cast<int>(label.x) + dx, c.height - static_cast<int>(label.y));
        yellow += std::abs(p.r - 0xF2) < 12 && std::abs(p.g - 0xC2) < 12 && std::abs(p.b - 0x30) < 12;
    }
    EXPECT_GT(yellow, 5) << network->RewardedCountdown().text;
}

}  // namespace
