// The one-clip audio players: the recording player's clock, clip lengths read from the baked WAV
// files, and SDL_mixer's player with and without an audio device.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/engine/Assets.h"
#include "platform/engine/Time.h"
#include "platform/media/AudioPlayer.h"
#include "support/BuildPaths.h"
#include "support/LogCapture.h"

namespace {

// These tests drive the audio players with a clock that only moves when Frames advances it, so a
// clip's end is checked against game time and no test waits for real sound. The fixture lends the
// same assets and time to each player, and its log capture lets a test count the lines a player
// wrote. Env picks SDL's audio driver and has to be set before the mixer player is built.
constexpr double FRAME = 1.0 / 60.0;

struct AudioTest : ::testing::Test {
    void Frames(int n) {
        for (int i = 0; i < n; ++i) time.Advance(FRAME);
    }
    TestSupport::LogCapture log;
    Engine::Assets assets{BLENDORA_TEST_ASSETS};
    Engine::TimeState time;
};

// Sets an environment variable for the life of the object.
struct Env {
    Env(const char* name, const char* value) : name_(name) {
        // The old value is copied at once, because setenv may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~Env() {
        // An empty old_ stands for a variable that was not set, so it is removed rather than set
        // to nothing.
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::string old_;
};

TEST_F(AudioTest, ClipLengthsComeFromTheFiles) {
    Media::ClipLengths lengths(assets);
    EXPECT_NEAR(lengths.Seconds("sounds/click.wav"), 0.06, 0.005);
    EXPECT_NEAR(lengths.Seconds("sounds/win.wav"), 1.0, 0.01);
    EXPECT_EQ(lengths.Seconds(""), 0.0);
    EXPECT_EQ(lengths.Seconds("sounds/none.wav"), 0.0);
    // Asked again, the missing file gives 0 without a second error line; the empty name logs none.
    EXPECT_EQ(lengths.Seconds("sounds/none.wav"), 0.0);
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(AudioTest, TheRecordingPlayerPlaysEachClipForItsLength) {
    Media::RecordingAudioPlayer player(assets, time);
    player.Play("sounds/squeeze.wav");  // 0.8 s
    Frames(40);
    EXPECT_TRUE(player.IsPlaying());
    player.SetMute(true);
    Frames(6);
    EXPECT_TRUE(player.IsPlaying()) << "muted, it plays on silently";
    // Frames 40, 46 and 49 fall at 0.67, 0.77 and 0.82 s, either side of the clip's 0.8 s.
    Frames(3);
    EXPECT_FALSE(player.IsPlaying());
    // A new clip cuts the one that plays; no clip stops it.
    player.Play("sounds/win.wav");
    Frames(10);
    player.Play("sounds/click.wav");
    EXPECT_EQ(player.Current(), "sounds/click.wav");
    player.Play("");
    EXPECT_FALSE(player.IsPlaying());
    // Squeeze, win, click and the empty request each leave an entry, which keeps the mute state of
    // the moment it was asked for.
    ASSERT_EQ(player.History().size(), 4u);
    EXPECT_FALSE(player.History()[0].muted);
    EXPECT_TRUE(player.History()[1].muted);
    player.Play("sounds/win.wav");
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
}

// A long headless run asks for thousands of clips: the player keeps counts and the latest few,
// not every clip.
TEST_F(AudioTest, TheRecordingPlayerKeepsCountsNotEveryClip) {
    Media::RecordingAudioPlayer player(assets, time);
    for (int i = 0; i < 20000; ++i) player.Play(i % 4 == 0 ? "sounds/win.wav" : "sounds/click.wav");
    EXPECT_LE(player.History().size(), Media::RecordingAudioPlayer::RECENT);
    // The last index is 19999, and 19999 % 4 is 3, so the newest entry is a click.
    EXPECT_EQ(player.History().back().clip, "sounds/click.wav");
    EXPECT_EQ(player.Plays("sounds/win.wav"), 5000);
    EXPECT_EQ(player.Plays("sounds/click.wav"), 15000);
    EXPECT_EQ(player.Plays("sounds/none.wav"), 0);
}

TEST_F(AudioTest, WithoutAnAudioDeviceTheGameGoesOnSilentAndSaysSoOnce) {
    Env driver("SDL_AUDIODRIVER", "no-such-driver");
    Media::MixerAudioPlayer player(assets, time);
    EXPECT_FALSE(player.HasDevice());
    for (int i = 0; i < 3; ++i) {
        player.Play("sounds/squeeze.wav");
        Frames(10);
        EXPECT_TRUE(player.IsPlaying());
    }
    player.SetMute(true);
    EXPECT_TRUE(player.Mute());
    // The third squeeze is 10 frames old, so 60 more take it to 1.17 s, past its 0.8 s even
    // without a device.
    Frames(60);
    EXPECT_FALSE(player.IsPlaying());
    int said = 0;
    // rfind from position 0 matches only at the start of the line, and each match adds 1.
    for (const auto& line : log.infos) said += line.rfind("No audio device: the game goes on silent", 0) == 0;
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(AudioTest, TheMixerPlaysOneChannelAndMuteKeepsItPlaying) {
    Env driver("SDL_AUDIODRIVER", "dummy");
    Media::MixerAudioPlayer player(assets, time);
    if (!player.HasDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    // An argument of -1 asks SDL_mixer for the current value and changes nothing; the volume
    // checks below rely on the same.
    EXPECT_EQ(Mix_AllocateChannels(-1), 1);
    player.Play("sounds/roulette_win.wav");  // 1.2 s, checked at once
    EXPECT_TRUE(player.IsPlaying());
    player.SetMute(true);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(Mix_Volume(0, -1), 0);
    player.SetMute(false);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME);
    player.Play("");
    EXPECT_FALSE(player.IsPlaying());
    player.Play("sounds/roulette_win.wav");
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    player.Play("sounds/none.wav");
    EXPECT_FALSE(player.IsPlaying());
    // Only the missing clip logs an error; the empty request and Stop are silent.
    EXPECT_EQ(log.errors.size(), 1u);
}

}  // namespace
