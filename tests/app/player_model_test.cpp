// The player models of autoplay: their draws against their parameters over a few hundred samples,
// and the real game played by each, whose pours must show the same reactions, aims and presses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/PlayerModel.h"
#include "platform/engine/Random.h"
#include "support/GameFixture.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

using App::PlayerModel;

struct Sample {
    double mean = 0.0, spread = 0.0;
};
Sample Measure(const std::vector<double>& v) {
    Sample s;
    for (double x : v) s.mean += x;
    s.mean /= static_cast<double>(v.size());
    for (double x : v) s.spread += (x - s.mean) * (x - s.mean);
    s.spread = std::sqrt(s.spread / static_cast<double>(v.size() - 1));
    return s;
}

PlayerModel Model(const std::string& name) {
    const auto m = PlayerModel::Named(name);
    EXPECT_TRUE(m) << name;
    return m.value_or(PlayerModel{});
}

TEST(PlayerModel, EveryNamedModelExistsAndAnUnknownNameDoesNot) {
    for (const auto& name : PlayerModel::Names()) EXPECT_EQ(Model(name).name, name);
    EXPECT_FALSE(PlayerModel::Named("godlike"));
}

// A normal draw clamped at `min`: its mean and spread (the clamp lifts the mean a little).
Sample ClampedNormal(double mean, double spread, double min) {
    const double a = (min - mean) / spread;
    const double pdf = std::exp(-a * a / 2) / std::sqrt(2 * M_PI), cdf = 0.5 * std::erfc(-a / std::sqrt(2.0));
    const double m = min * cdf + mean * (1 - cdf) + spread * pdf;
    // E[max(X, min)^2] for the spread.
    const double second =
        min * min * cdf + (mean * mean + spread * spread) * (1 - cdf) + (mean + min) * spread * pdf;
    return {m, std::sqrt(second - m * m)};
}

TEST(PlayerModel, ReactionsFollowTheirParametersOverFourHundredDraws) {
    for (const std::string name : {"attentive", "careless", "by-eye"}) {
        SCOPED_TRACE(name);
        const PlayerModel m = Model(name);
        Engine::Random::Seed(11);
        std::vector<double> draws;
        for (int i = 0; i < 400; ++i) draws.push_back(m.DrawReaction());
        const Sample got = Measure(draws),
                     want = ClampedNormal(m.reactionMean, m.reactionSpread, m.reactionMin);
        // Four standard errors of the mean; a fifth of the spread.
        EXPECT_NEAR(got.mean, want.mean, 4 * want.spread / std::sqrt(400.0));
        EXPECT_NEAR(got.spread, want.spread, 0.2 * want.spread);
        for (double d : draws) EXPECT_GE(d, m.reactionMin);
    }
    EXPECT_EQ(Model("attentive").reactionMean, 0.2);
    EXPECT_EQ(Model("attentive").reactionSpread, 0.08);
    EXPECT_EQ(Model("careless").reactionMean, 0.35);
    EXPECT_EQ(Model("careless").reactionSpread, 0.15);
}

TEST(PlayerModel, CarelessPlayersLiftEarlyNowAndThenByTheirRange) {
    const PlayerModel m = Model("careless");
    Engine::Random::Seed(5);
    int early = 0;
    constexpr int n = 600;
    for (int i = 0; i < n; ++i)
        if (const auto by = m.DrawEarlyLift()) {
            ++early;
            EXPECT_GE(*by, m.earlyMin - 1e-6);
            EXPECT_LE(*by, m.earlyMax + 1e-6);
        }
    const double se = std::sqrt(m.earlyChance * (1 - m.earlyChance) / n);
    EXPECT_NEAR(static_cast<double>(early) / n, m.earlyChance, 4 * se);
    Engine::Random::Seed(5);
    EXPECT_FALSE(Model("attentive").DrawEarlyLift());
}

TEST(PlayerModel, ByEyeAimsMisjudgeTheTopByTheirSpreadAndMarkReadersAimAtIt) {
    const PlayerModel eye = Model("by-eye");
    Engine::Random::Seed(3);
    std::vector<double> errors;
    for (int i = 0; i < 400; ++i) errors.push_back(eye.DrawAim(0.55f, 0.2f) - 0.55);
    const Sample s = Measure(errors);
    EXPECT_NEAR(s.mean, 0.0, 4 * eye.aimSpread / std::sqrt(400.0));
    EXPECT_NEAR(s.spread, eye.aimSpread, 0.2 * eye.aimSpread);
    // Never under the layer below, never over the brim.
    for (int i = 0; i < 200; ++i) {
        const float aim = eye.DrawAim(0.98f, 0.95f);
        EXPECT_GT(aim, 0.95f);
        EXPECT_LE(aim, 1.f);
    }
    for (const std::string name : {"exact", "attentive", "careless", "short-presses"})
        EXPECT_EQ(Model(name).DrawAim(0.55f, 0.2f), 0.55f) << name;
}

TEST(PlayerModel, ShortPressesAreShortAndTheirPausesHumanlyLong) {
    const PlayerModel m = Model("short-presses");
    Engine::Random::Seed(9);
    std::vector<double> presses;
    for (int i = 0; i < 400; ++i) {
        presses.push_back(m.DrawPress());
        const double pause = m.DrawPause();
        EXPECT_GE(pause, m.pauseMin - 1e-6);
        EXPECT_LE(pause, m.pauseMax + 1e-6);
    }
    const Sample s = Measure(presses);
    EXPECT_NEAR(s.mean, m.pressMean, 4 * m.pressSpread / std::sqrt(400.0));
    EXPECT_NEAR(s.spread, m.pressSpread, 0.2 * m.pressSpread);
}

// The exact player of old draws nothing, so its runs repeat those of before the models.
TEST(PlayerModel, TheExactPlayerTakesNothingFromTheRandomSource) {
    const PlayerModel m = Model("exact");
    Engine::Random::Seed(21);
    const float untouched = Engine::Random::Value();
    Engine::Random::Seed(21);
    EXPECT_EQ(m.DrawReaction(), 0.0);
    EXPECT_EQ(m.DrawAim(0.4f, 0.f), 0.4f);
    EXPECT_FALSE(m.DrawEarlyLift());
    EXPECT_EQ(Engine::Random::Value(), untouched);
}

// ---- The models in the real game ----

// Plays `levels` levels in process with a model, from the first level of a run, and returns the
// player's pours.
std::vector<App::AutoPlayer::PouredLayer> Play(const std::string& model, int levels, std::uint64_t seed) {
    TestSupport::GameFixture play;
    EXPECT_TRUE(play.Open(TestSupport::GameSetup().Seed(seed).FirstLevel(true))) << play.error;
    if (!play.game) return {};
    App::AutoPlayer::Options o;
    o.levels = levels;
    o.player = Model(model);
    App::AutoPlayer player(*play.game, o, {});
    for (long frames = 0; frames < 60L * 60 * 60 && !player.Done() && !player.Failed(); ++frames) {
        player.BeforeFrame();
        play.Frames(1);
    }
    EXPECT_TRUE(player.Done()) << player.Failure();
    return player.Pours();
}

TEST(PlayerModelInGame, TheFingerLiftsAReactionAfterTheJuiceReachesTheAim) {
    for (const std::string name : {"attentive", "careless"}) {
        SCOPED_TRACE(name);
        const PlayerModel m = Model(name);
        const auto pours = Play(name, 40, 2);
        std::vector<double> reactions;
        int early = 0;
        for (const auto& p : pours) {
            if (p.early > 0.f) {
                ++early;
                // An early lift goes up in the step the juice is that far under the aim.
                EXPECT_EQ(p.liftedAt, p.reachedAt);
                continue;
            }
            if (p.reachedAt < 0.0) continue;  // the level ended first (a full match, a full glass)
            const double r = p.liftedAt - p.reachedAt;
            // The level's end may cut a reaction short; every other one waited at least the least.
            if (r < m.reactionMin - 1e-6) continue;
            reactions.push_back(r);
        }
        ASSERT_GE(reactions.size(), 40u) << "samples enough to tell";
        const Sample got = Measure(reactions),
                     want = ClampedNormal(m.reactionMean, m.reactionSpread, m.reactionMin);
        // The lift waits for the first step at or after the reaction: half a 60 Hz step later on average.
        EXPECT_NEAR(got.mean, want.mean + 0.5 / 60, 4 * want.spread / std::sqrt(double(reactions.size())));
        EXPECT_NEAR(got.spread, want.spread, 0.3 * want.spread);
        if (name == "attentive") {
            EXPECT_EQ(early, 0);
        } else {
            EXPECT_GT(early, 0) << "a careless player lifts early now and then";
        }
    }
}

TEST(PlayerModelInGame, ByEyePlayersPourToTheirOwnGuessNotToTheMarks) {
    // Levels 1 to 3 show the marks on the glass from the start: the player does not use them.
    const auto pours = Play("by-eye", 14, 4);
    ASSERT_GE(pours.size(), 20u);
    std::vector<double> errors;
    int belowTheBrim = 0, onTheMark = 0;
    for (const auto& p : pours) {
        errors.push_back(p.aim - p.top);
        // A layer to the brim is aimed at the brim: the glass itself shows where that is.
        if (p.top >= 0.99f) continue;
        ++belowTheBrim;
        if (std::fabs(p.aim - p.top) < 0.002f) ++onTheMark;
    }
    const PlayerModel m = Model("by-eye");
    EXPECT_NEAR(Measure(errors).spread, m.aimSpread, 0.4 * m.aimSpread);
    // A normal error of 3% falls within 0.2% of the mark one time in twenty.
    EXPECT_LE(onTheMark, belowTheBrim / 5) << "aims that fall on the mark by chance only";
}

TEST(PlayerModelInGame, ShortPressesTapTheirWayToTheMark) {
    const auto pours = Play("short-presses", 8, 6);
    ASSERT_GE(pours.size(), 10u);
    int presses = 0;
    for (const auto& p : pours) {
        SCOPED_TRACE("level " + std::to_string(p.level));
        presses += p.presses;
        if (p.settled >= 0.f) {
            EXPECT_GT(p.settled, p.top - 0.02f);
            EXPECT_LT(p.settled, p.top + 0.02f);
        }
    }
    EXPECT_GE(presses, 5 * static_cast<int>(pours.size())) << "many taps to a layer, not one hold";
}

TEST(PlayerModelInGame, TheSameSeedPlaysTheSameRunAndAnotherModelAnother) {
    auto run = [](const std::string& model) {
        TestSupport::TempDir data;
        const auto r = TestSupport::RunProgram(
            {"--headless", "--autoplay", "5", "--seed", "4", "--player", model, "--data-dir", data.Path()});
        EXPECT_EQ(r.code, 0) << r.err;
        return r.OutLines();
    };
    const auto first = run("careless");
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(run("careless"), first);
    EXPECT_NE(run("by-eye"), first);
    TestSupport::TempDir data;
    const auto refused = TestSupport::RunProgram(
        {"--headless", "--autoplay", "1", "--player", "godlike", "--data-dir", data.Path()});
    EXPECT_EQ(refused.code, 4);
    EXPECT_NE(refused.err.find("--player: \"godlike\" is not a player model"), std::string::npos)
        << refused.err;
}

}  // namespace
