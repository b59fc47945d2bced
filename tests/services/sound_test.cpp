// The sound table and the squeeze-sound rules through the real game scene's sound source, with the
// recording player counting each clip as playing for its real length on the frame clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/LevelSettings.h"
#include "data/SoundConfig.h"
#include "platform/media/AudioPlayer.h"
#include "services/SoundSource.h"
#include "support/AdSetup.h"
#include "support/LogCapture.h"

namespace {

using Data::GameEvent;
using TestSupport::QuickAds;

class SoundTest : public ::testing::Test, public TestSupport::GameFixture {
  protected:
    // The ad tests' game with a recording audio player.
    bool Start(bool sound) {
        return GameFixture::Open(
            TestSupport::AdSetup(QuickAds(), true, sound).BeforeOpen([this](App::Game& game) {
                player = std::make_unique<Media::RecordingAudioPlayer>(game.Assets(), game.Runtime().Time());
                game.Runtime().SetService<Media::AudioPlayer>(player.get());
            }));
    }
    void TearDown() override { game.reset(); }
    TestSupport::LogCapture log;
    bool Open(bool sound = true) {
        if (!Start(sound)) return false;
        config = Context().GetInjector().Get<Data::SoundConfig>();
        return true;
    }
    std::vector<std::string> Clips() const {
        std::vector<std::string> clips;
        for (const auto& p : player->History()) clips.push_back(p.clip);
        return clips;
    }
    void Squeeze() { Dispatcher().Dispatch<GameEvent::JuiceSqueezed>(0.1f); }

    std::unique_ptr<Media::RecordingAudioPlayer> player;
    std::shared_ptr<Data::SoundConfig> config;
};

TEST_F(SoundTest, EachEventPlaysItsClipOrStopsTheSource) {
    ASSERT_TRUE(Open());
    struct Case {
        const char* name;
        std::function<void()> dispatch;
        GameEvent clipOf;  // the configured clip expected to play
    };
    auto& d = Dispatcher();
    const Case plays[] = {
        {"Click", [&] { d.Dispatch<GameEvent::Click>(); }, GameEvent::Click},
        {"IngredientBought", [&] { d.Dispatch<GameEvent::IngredientBought>(Data::IngredientType::Apple); },
         GameEvent::IngredientBought},
        {"LevelWin", [&] { d.Dispatch<GameEvent::LevelWin>(std::uint8_t{87}); }, GameEvent::LevelWin},
        {"LevelFailed", [&] { d.Dispatch<GameEvent::LevelFailed>(); }, GameEvent::LevelFailed},
        {"RouletteWon", [&] { d.Dispatch<GameEvent::RouletteWon>(); }, GameEvent::RouletteWon},
    };
    for (const Case& c : plays) {
        SCOPED_TRACE(c.name);
        player->ClearHistory();
        c.dispatch();
        ASSERT_FALSE((*config)[c.clipOf].empty());
        EXPECT_EQ(Clips(), std::vector<std::string>{(*config)[c.clipOf]});
        EXPECT_TRUE(player->IsPlaying());
    }
    const Case stops[] = {
        {"LevelComplete", [&] { d.Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(true, 90)); },
         GameEvent::LevelComplete},
        {"AllBlobDestroyed", [&] { d.Dispatch<GameEvent::AllBlobDestroyed>(); }, GameEvent::AllBlobDestroyed},
    };
    for (const Case& c : stops) {
        SCOPED_TRACE(c.name);
        Squeeze();
        ASSERT_TRUE(player->IsPlaying());
        player->ClearHistory();
        c.dispatch();
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_TRUE(Clips().empty());
    }
    // Events outside the table sound nothing, even with an entry in the settings.
    *config = Data::SoundConfig(config->SmoothieSound(), {{GameEvent::TabClick, "sounds/click.wav"}});
    player->ClearHistory();
    d.Dispatch<GameEvent::TabClick>(Data::TabType::Fruits);
    d.Dispatch<GameEvent::ProgressUpdate>(0.5f);
    EXPECT_TRUE(Clips().empty());
}

TEST_F(SoundTest, TheSqueezeSoundRunsThroughAStreamOfDropsAndRestartsOnlyWhenIdle) {
    ASSERT_TRUE(Open());
    const std::string squeeze = config->SmoothieSound();
    const std::string click = (*config)[GameEvent::Click];
    // Drops land every few frames while the glass is held.
    for (int i = 0; i < 20; ++i) {
        Squeeze();
        Frames(3);
    }
    // 20 drops over one second: the 0.8-second clip played once and started again once.
    EXPECT_EQ(Clips(), (std::vector<std::string>{squeeze, squeeze}));

    // A click cuts the squeeze sound; drops that land while the click plays do not restart it.
    player->ClearHistory();
    Dispatcher().Dispatch<GameEvent::Click>();
    Squeeze();
    EXPECT_EQ(player->Current(), click);
    Frames(6);  // the click is over
    EXPECT_FALSE(player->IsPlaying());
    Squeeze();
    EXPECT_EQ(Clips(), (std::vector<std::string>{click, squeeze}));

    // The end of the level silences it before the result sound.
    Dispatcher().Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(true, 90));
    EXPECT_FALSE(player->IsPlaying());
    Dispatcher().Dispatch<GameEvent::LevelWin>(std::uint8_t{90});
    EXPECT_EQ(player->Current(), (*config)[GameEvent::LevelWin]);
}

TEST_F(SoundTest, SoundOffStillPlaysSilentlySoTheSqueezeSoundIsNotRestarted) {
    ASSERT_TRUE(Open(/*sound=*/false));
    EXPECT_TRUE(player->Mute());
    Squeeze();
    Frames(10);
    ASSERT_TRUE(player->IsPlaying());
    Squeeze();
    ASSERT_EQ(player->History().size(), 1u);
    EXPECT_TRUE(player->History()[0].muted);

    // Turning sound on unmutes the clip that plays, from where it is.
    auto userData = Context().GetInjector().Get<Data::UserData>();
    userData->Sound = true;
    Dispatcher().Dispatch<GameEvent::SoundClick>();
    EXPECT_FALSE(player->Mute());
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->History().size(), 1u);
    // And off again mutes it while it goes on.
    userData->Sound = false;
    Dispatcher().Dispatch<GameEvent::SoundClick>();
    EXPECT_TRUE(player->Mute());
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(SoundTest, AMissingClipStopsWhatPlaysAndSoundsNothingNew) {
    ASSERT_TRUE(Open());
    *config = Data::SoundConfig(config->SmoothieSound(), {{GameEvent::LevelWin, "sounds/win.wav"}});
    log.errors.clear();
    Squeeze();
    ASSERT_TRUE(player->IsPlaying());
    Dispatcher().Dispatch<GameEvent::Click>();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(Clips().back(), "");
    EXPECT_TRUE(log.errors.empty());
}

TEST(SoundConfig, TheFirstEntryOfAnEventWins) {
    const Data::SoundConfig config("sounds/squeeze.wav", {{GameEvent::Click, "sounds/click.wav"},
                                                          {GameEvent::LevelWin, "sounds/win.wav"},
                                                          {GameEvent::Click, "sounds/coin.wav"}});
    EXPECT_EQ(config[GameEvent::Click], "sounds/click.wav");
    EXPECT_EQ(config[GameEvent::LevelWin], "sounds/win.wav");
    EXPECT_EQ(config[GameEvent::RouletteWon], "");
}

TEST_F(SoundTest, TheSoundStopsWhenTheSceneEnds) {
    ASSERT_TRUE(Open());
    Dispatcher().Dispatch<GameEvent::LevelWin>(std::uint8_t{90});
    ASSERT_TRUE(player->IsPlaying());
    Reload();
    EXPECT_FALSE(player->IsPlaying());
    // The next level's source plays through the same player.
    Dispatcher().Dispatch<GameEvent::Click>();
    EXPECT_TRUE(player->IsPlaying());
}

}  // namespace
