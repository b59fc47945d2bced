// How the juice looks as a player pours it: one stream from the spout, splashes where drops land,
// light on the juice and a surface that moves while drops land and settles; and none of it changes
// a drop, a count or a number the rules draw.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "blending/JuiceLook.h"
#include "blending/JuiceStream.h"
#include "platform/engine/Random.h"
#include "support/GlassPlayer.h"

namespace {

using DefaultNamespace::JuiceLook;
using DefaultNamespace::JuiceStream;

// Tests the look of the juice in a running game and on bare pictures. The in-game tests open a
// level with Start, then Select and Press begin a pour, Frame or Wait lets time run, and Release
// ends it; the checks read the stream and the glass between those calls. The picture tests need no
// game: they give JuiceLook a small mask and read texels back. There SetSurface, Kick and Step
// change the state, and PaintStrip has to follow before the strip is read.
struct Rate {
    double frame;
    const char* name;
};
// GoogleTest finds this by argument type and prints the name in failure messages instead of the
// struct's raw bytes.
void PrintTo(const Rate& r, std::ostream* os) {
    *os << r.name;
}

class JuiceLookInGame : public TestSupport::GlassPlayer, public ::testing::WithParamInterface<Rate> {
  protected:
    // Pour starts the level afresh from this setup, so two pours in one test share the seed and
    // frame length and can be compared exactly.
    void SetUp() override { setup.Seed(6).Frame(GetParam().frame); }
    JuiceStream& Stream() {
        auto* stream = play->Find<JuiceStream>();
        EXPECT_TRUE(stream) << "the glass has its stream";
        return *stream;
    }

    // What the rules see of a pour, frame by frame, and the random source's next number after it.
    struct Trace {
        std::vector<float> progress;
        std::vector<size_t> drops;
        std::vector<Engine::Vec2> firstDrop;
        // One number stands for all earlier draws: a single extra draw by the look would shift the
        // sequence and change it.
        float nextRandom = 0.f;
    };
    // Plays one fixed pour and records it. The caller must check HasFatalFailure, since a failed
    // start returns an empty trace.
    Trace Pour(bool withLook) {
        Trace trace;
        Start(3);
        if (HasFatalFailure()) return trace;
        // Switched off before the press, so the stream has no part in the pour that serves as the
        // reference.
        if (!withLook) Stream().SetEnabled(false);
        const auto goals = tracker->GoalConfigs();
        Select(goals.front().Ingredient()->IngredientType());
        Press();
        // Rate() is the inherited member function, which hides the struct of the same name inside
        // the class. If it gives 60, the loop records 90 frames.
        for (int n = 0; n < static_cast<int>(1.5 * Rate()); ++n) {
            Frame();
            trace.progress.push_back(tracker->CurrentPercent());
            trace.drops.push_back(DropsInAir());
            const auto& children = glass->Spawner()->DropParent().Children();
            trace.firstDrop.push_back(children.empty() ? Engine::Vec2{} : children.front()->WorldPosition());
        }
        Release();
        Wait(1.0);
        // The settled level goes in as one extra entry, so progress is one longer than drops: 91
        // against 90 in a loop of 90 frames.
        trace.progress.push_back(tracker->CurrentPercent());
        // Taken last, because reading the number is itself a draw and the landing drops must have
        // had their chance to draw first.
        trace.nextRandom = Engine::Random::Value();
        return trace;
    }
};

TEST_P(JuiceLookInGame, TheStreamAndItsSplashesChangeNoDropCountOrRandomNumber) {
    const Trace looked = Pour(true);
    ASSERT_FALSE(HasFatalFailure());
    const Trace plain = Pour(false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(looked.progress.size(), plain.progress.size());
    // Bounded by drops, not progress, whose extra last entry is compared after the loop.
    for (size_t i = 0; i < looked.drops.size(); ++i) {
        ASSERT_EQ(looked.drops[i], plain.drops[i]) << "drops in the air, frame " << i;
        ASSERT_EQ(looked.progress[i], plain.progress[i]) << "poured, frame " << i;
        // Exact equality, with no tolerance: even a tiny push on a drop counts as a change. ASSERT
        // stops at the first frame that differs.
        ASSERT_EQ(looked.firstDrop[i], plain.firstDrop[i]) << "where the oldest drop is, frame " << i;
    }
    EXPECT_EQ(looked.progress.back(), plain.progress.back());
    // Without this, two pours that both produced nothing would pass as equal.
    EXPECT_GT(looked.progress.back(), 0.05f) << "juice was poured";
    EXPECT_EQ(looked.nextRandom, plain.nextRandom) << "the look drew from the game's random source";
}

TEST_P(JuiceLookInGame, APressReadsAsOneStreamFromTheSpoutAndLandingDropsSplash) {
    Start(3);
    ASSERT_FALSE(HasFatalFailure());
    JuiceStream& stream = Stream();
    const auto& layer = tracker->GoalConfigs().front();
    const Engine::Color juice = layer.Ingredient()->IngredientImage().JuiceColor();
    Select(layer.Ingredient()->IngredientType());
    Press();
    // Read after the press, because pressing moves the spawner to the selected ingredient's own
    // point.
    const Engine::Vec2 spout = glass->Spawner()->Object().WorldPosition();
    // While the finger is down, every drop in the air has its piece of stream, and the newest one
    // hangs from the spout: some piece of stream reaches up to it.
    bool fromSpout = false, splashed = false;
    for (int n = 0; n < static_cast<int>(1.0 * Rate()); ++n) {
        Frame();
        EXPECT_EQ(stream.VisibleTails(), DropsInAir()) << "frame " << n;
        for (const auto& child : stream.Object().Children()) {
            if (!child->ActiveSelf()) continue;
            const auto* image = child->GetComponent<Engine::Image>();
            ASSERT_TRUE(image);
            // Splashes fade out: the colour, not its opacity.
            EXPECT_EQ((Engine::Color{image->color.r, image->color.g, image->color.b, 1.f}), juice)
                << "the stream and its splashes are the juice's colour";
            // rfind with position 0 tests for a prefix. Other children, such as splashes, get the
            // colour check but are not searched for the spout.
            if (child->name.rfind("TailTemplate", 0) != 0) continue;
            // The centres of the piece's round ends.
            const Engine::Rect r = child->LocalRect();
            // A round end has a radius of half the width, so its centre lies that far in from the
            // edge: a piece 10 wide and 40 high from y = 0 gives 5 and 35. Both ends are tried, so
            // it does not matter which one is up.
            for (const float y : {r.y + r.w * 0.5f, r.y + r.h - r.w * 0.5f}) {
                const Engine::Vec2 end = child->WorldMatrix().Apply({r.x + r.w * 0.5f, y});
                if (std::fabs(end.x - spout.x) < 2.f && std::fabs(end.y - spout.y) < 2.f) fromSpout = true;
            }
        }
        // Remembered over the whole loop, as a splash may already have faded by the last frame.
        if (stream.VisibleSplashes() > 0) splashed = true;
    }
    EXPECT_TRUE(fromSpout) << "the stream starts at the spout";
    EXPECT_TRUE(splashed) << "landing drops splash";
    // Let go: the last drops land, the splashes die away, nothing of the stream is left.
    Release();
    Wait(1.5);
    EXPECT_EQ(DropsInAir(), 0u);
    EXPECT_EQ(stream.VisibleTails(), 0u);
    EXPECT_EQ(stream.VisibleSplashes(), 0u);
}

TEST_P(JuiceLookInGame, TheSurfaceMovesWhileDropsLandAndSettlesAfter) {
    Start(3);
    ASSERT_FALSE(HasFatalFailure());
    const auto& layer = tracker->GoalConfigs().front();
    Select(layer.Ingredient()->IngredientType());
    EXPECT_FALSE(glass->JuiceShade()->Object().ActiveSelf()) << "no light on an empty glass";
    Press();
    float most = 0.f;
    for (int n = 0; n < static_cast<int>(1.2 * Rate()); ++n) {
        Frame();
        // The peak is kept because the swell dies down again between landings.
        most = std::max(most, glass->Look().Swell());
    }
    EXPECT_GT(most, 1.f) << "landing drops raise waves";
    Release();
    Wait(2.5);
    // Exactly zero, not nearly: a decay that merely approached it would leave the surface moving.
    EXPECT_EQ(glass->Look().Swell(), 0.f) << "the surface has settled";
    // The light and the surface line sit on the juice's top, which is the poured share.
    const auto [w, h] = glass->JuiceResolution({1, 1});
    const int rows = glass->Look().SurfaceRows();
    // Rows are whole and the share is not, so one and a half rows of difference are allowed: 0.015
    // for a picture 100 rows high.
    EXPECT_NEAR(static_cast<float>(rows) / static_cast<float>(h), tracker->CurrentPercent(), 1.5f / h);
    EXPECT_TRUE(glass->JuiceShade()->Object().ActiveSelf());
    // The fill follows the whole rows rather than the exact share, so the light ends where the
    // painted juice does.
    EXPECT_FLOAT_EQ(glass->JuiceShade()->fillAmount, static_cast<float>(rows) / static_cast<float>(h));
    const Engine::GameObject& strip = glass->JuiceSurface()->Object();
    EXPECT_TRUE(strip.ActiveSelf());
    const float texel = glass->Juice()->Object().Size().y / static_cast<float>(h);
    // The strip starts STRIP_BELOW texels under the surface, so adding them back must give the
    // surface height. With a texel of 5 units and 40 rows that is 200.
    EXPECT_NEAR(strip.rect.anchoredPosition.y + JuiceLook::STRIP_BELOW * texel, rows * texel, 0.01f);
}

// Two display rates show up any effect that counts frames instead of time. The names use
// underscores because GoogleTest takes only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Displays, JuiceLookInGame,
                         ::testing::Values(Rate{1.0 / 60.0, "at_60_Hz"}, Rate{1.0 / 144.0, "at_144_Hz"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The light across one row of a glass 20 texels wide, its inside from texel 2 to 17.
class JuiceLookPictures : public ::testing::Test {
  protected:
    static constexpr int W = 20, H = 30;
    void SetUp() override {
        // Row by row, 255 inside and 0 outside: columns 0, 1, 18 and 19 are outside in every row.
        std::vector<std::uint8_t> mask(W * H, 0);
        for (int y = 0; y < H; ++y)
            for (int x = 2; x <= 17; ++x) mask[static_cast<size_t>(y * W + x)] = 255;
        look.Prepare(mask, W, H);
    }
    static Engine::Color32 At(const Engine::TexturePtr& t, int x, int y) { return t->GetPixel32(x, y); }
    JuiceLook look;
    static constexpr Engine::Color32 JUICE{200, 60, 40, 255};
};

TEST_F(JuiceLookPictures, LightAtTheLeftWallShadowAtTheRightNothingInTheMiddleNothingOutside) {
    const auto& shade = look.Shade();
    // Columns 2 and 17 are the first and last inside the glass, where the light and shadow are
    // expected.
    const Engine::Color32 left = At(shade, 2, 10), middle = At(shade, 10, 10), right = At(shade, 17, 10);
    EXPECT_EQ(left.r, 255);
    EXPECT_GT(left.a, 40) << "a highlight near the glass wall";
    EXPECT_EQ(middle.a, 0) << "the middle shows the juice's own colour";
    EXPECT_EQ(right.r, 0);
    EXPECT_GT(right.a, 0) << "a shadow at the far wall";
    EXPECT_EQ(At(shade, 0, 10).a, 0) << "nothing outside the glass";
    EXPECT_EQ(At(shade, 19, 10).a, 0) << "nothing outside the glass";
}

TEST_F(JuiceLookPictures, TheSurfaceLineIsLighterAndWavesRiseAboveTheTopThenSettle) {
    look.SetSurface(12, JUICE);
    look.PaintStrip();
    const auto& strip = look.Strip();
    // Row STRIP_BELOW - 1 is the topmost row of still juice; rows from STRIP_BELOW up are above
    // the flat surface.
    const Engine::Color32 line = At(strip, 10, JuiceLook::STRIP_BELOW - 1);
    EXPECT_GT(line.a, 200);
    // Green 60 and blue 40 leave plenty of room to get lighter.
    EXPECT_GT(line.g, JUICE.g) << "the surface line is lighter than the juice";
    EXPECT_GT(line.b, JUICE.b);
    for (int r = JuiceLook::STRIP_BELOW; r < JuiceLook::STRIP_HEIGHT; ++r)
        EXPECT_EQ(At(strip, 10, r).a, 0) << "a still surface is flat, row " << r;
    EXPECT_EQ(At(strip, 0, JuiceLook::STRIP_BELOW - 1).a, 0) << "nothing outside the glass";

    for (int i = 0; i < 8; ++i) look.Kick();
    EXPECT_NEAR(look.Swell(), JuiceLook::MAX_SWELL, 1e-5f) << "the swell has a ceiling";
    // True means the picture has changed and needs painting, which the next call does.
    ASSERT_TRUE(look.Step(1.f / 60.f));
    look.PaintStrip();
    int crest = 0;
    // One raised column is enough, since a wave has troughs as well as crests.
    for (int x = 2; x <= 17; ++x)
        if (At(strip, x, JuiceLook::STRIP_BELOW).a > 0) ++crest;
    EXPECT_GT(crest, 0) << "the waves rise above the flat top";

    float seconds = 0.f;
    // The limit of 10 seconds ends the loop if the swell never reaches zero, so the test fails
    // instead of hanging.
    while (look.Swell() > 0.f && seconds < 10.f) {
        look.Step(1.f / 60.f);
        seconds += 1.f / 60.f;
    }
    EXPECT_LT(seconds, 2.5f) << "the surface settles once no drop lands";
    look.PaintStrip();
    // The loop ignores what Step returns, so one more step is taken here with the swell already at
    // zero.
    EXPECT_FALSE(look.Step(1.f / 60.f)) << "a settled surface is not painted again";
}

}  // namespace
