// The juice in the glass as a player reads it on the first levels: its top stays clearly under the
// glass's brim while the count is short of full, and stands at the brim when the count is full and
// the level ends. Both are read from screenshots up one column of the glass: the juice's top, and
// the rim's lit front lip above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/backend/HeadlessBackend.h"
#include "platform/engine/Texture.h"
#include "support/BuildPaths.h"
#include "support/GlassPlayer.h"

namespace {

struct BrimCase {
    std::uint16_t level;
    double frame;  // seconds per display frame
};

std::ostream& operator<<(std::ostream& os, const BrimCase& c) {
    return os << "level " << c.level << " at " << static_cast<int>(1.0 / c.frame + 0.5) << " Hz";
}

class Brim : public TestSupport::GlassPlayer, public ::testing::WithParamInterface<BrimCase> {
  protected:
    Brim() { setup = TestSupport::GameSetup().Seed(5).Frame(GetParam().frame); }

    // The canvas height of the juice's top in a screenshot, in a column clear of the stream: the
    // highest run of the top layer's juice, down from above the glass's rim. A window that opens as the
    // level ends dims the glass: the dimming is read from the first layer at the foot.
    float JuiceTop(const Engine::Texture& shot, Engine::Vec2 foot, Engine::Color first,
                   Engine::Color last) const {
        const Engine::Vec2 o = Engine::CanvasViewport::Fit(shot.Width(), shot.Height())
                                   .ToOutput({foot.x + 100.f, foot.y + 20.f});
        const Engine::Color seen = Engine::Color::FromColor32(
            shot.GetPixel32(static_cast<int>(o.x), shot.Height() - 1 - static_cast<int>(o.y)));
        auto dim = [](float shown, float drawn) { return drawn > 0.05f ? shown / drawn : 1.f; };
        const Engine::Color juice{last.r * dim(seen.r, first.r), last.g * dim(seen.g, first.g),
                                  last.b * dim(seen.b, first.b), 1.f};
        // The top of the first run of 12 juice units: splash drops above the surface are shorter.
        auto juiceAt = [&](float y) {
            return TestSupport::JuicePixels(shot, juice, foot.x + 99.f, y, foot.x + 101.f, y + 1.f) > 0;
        };
        for (float y = foot.y + 480.f; y > foot.y + 12.f; y -= 1.f) {
            bool run = true;
            for (float d = 0.f; d < 12.f && run; d += 1.f) run = juiceAt(y - d);
            if (run) return y + 1.f;
        }
        return foot.y;
    }

    // The canvas height of the glass's rim where the player sees it above the juice: the first
    // near-white unit (the rim's lit front lip) up the same column from `from`.
    float RimAbove(const Engine::Texture& shot, Engine::Vec2 foot, float from) const {
        const auto viewport = Engine::CanvasViewport::Fit(shot.Width(), shot.Height());
        for (float y = from; y < from + 120.f; y += 1.f) {
            const Engine::Vec2 o = viewport.ToOutput({foot.x + 100.f, y});
            const Engine::Color32 p =
                shot.GetPixel32(static_cast<int>(o.x), shot.Height() - 1 - static_cast<int>(o.y));
            if (std::min({p.r, p.g, p.b}) > 240) return y;
        }
        return from + 120.f;
    }
};

// Between 90% and the level's end the player sees the last of the glass fill: at 90, 95 and 98%
// the top is under the brim by at least half the height those percent still take, and when the
// level ends on a full count the top is at the brim.
TEST_P(Brim, JuiceReachesTheBrimOnlyWhenTheCountIsFull) {
    namespace fs = std::filesystem;
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().level));
    Engine::HeadlessBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Init(error)) << error;
    const fs::path folder = fs::path(BLENDORA_BINARY).parent_path() / "screenshots";
    fs::create_directories(folder);
    const std::string tag = "brim_l" + std::to_string(GetParam().level) + "_" +
                            std::to_string(static_cast<int>(1.0 / GetParam().frame + 0.5)) + "hz_";

    const auto* area = game->Runtime().ActiveScene()->Find("GameRoot/Glass/JuiceArea");
    ASSERT_TRUE(area);
    const Engine::Rect r = area->LocalRect();
    const Engine::Vec2 foot = area->WorldMatrix().Apply({r.x + r.w * 0.5f, r.y});
    const auto goals = tracker->GoalConfigs();
    const Engine::Color first = goals.front().Ingredient()->IngredientImage().JuiceColor();
    const Engine::Color last = goals.back().Ingredient()->IngredientImage().JuiceColor();
    // The rim is read from the first look (the juice well under it, the glass not dimmed).
    float brim = 0.f;
    auto look = [&](const std::string& name) {
        const std::string path = (folder / (tag + name + ".png")).string();
        EXPECT_TRUE(backend.Screenshot(game->Runtime(), path));
        auto shot = Engine::LoadPng(path);
        if (!shot) return foot.y;
        const float top = JuiceTop(*shot, foot, first, last);
        if (brim == 0.f) brim = RimAbove(*shot, foot, top);
        return top;
    };

    // Every layer but the last poured to its mark; the last held until the level ends.
    for (size_t i = 0; i + 1 < goals.size() && !result; ++i) {
        Select(goals[i].Ingredient()->IngredientType());
        Press();
        while (!result && tracker->CurrentPercent() < goals[i].Persent()) Frame();
        Release();
        Wait(TestSupport::GameFixture::GAP);
    }
    ASSERT_FALSE(result) << "the level ended before its last layer";
    Select(goals.back().Ingredient()->IngredientType());
    Press();
    const std::vector<float> looks{0.90f, 0.95f, 0.98f};
    size_t next = 0;
    const int limit = static_cast<int>(30.0 / GetParam().frame);
    float top = foot.y;  // on the frame the level ends, before its window dims the glass
    for (int n = 0; !result && n < limit; ++n) {
        Frame();
        if (result) top = look("end");
        if (result || next == looks.size() || tracker->CurrentPercent() < looks[next]) continue;
        const float count = tracker->CurrentPercent();
        const float at = look(std::to_string(static_cast<int>(looks[next] * 100.f + 0.5f)));
        const float margin = 0.5f * (1.f - count) * (brim - foot.y);
        EXPECT_LT(count, 1.f);
        EXPECT_GE(brim - at, margin) << "at " << count * 100.f << "% the juice's top is " << brim - at
                                     << " under the brim (" << tag << ")";
        ++next;
    }
    ASSERT_TRUE(result) << "the level ended";
    EXPECT_EQ(next, looks.size()) << "the count passed 90, 95 and 98% before the level ended";
    Release();
    const float count = tracker->CurrentPercent();
    EXPECT_GE(count, 0.995f) << "the level ends on a full count";
    // Within the few units the surface still waves while the last drops land (the old scene ended
    // 28 short).
    EXPECT_NEAR(top, brim, 8.f) << "the full juice stands at the brim (" << tag << ")";
}

INSTANTIATE_TEST_SUITE_P(FirstLevels, Brim,
                         ::testing::Values(BrimCase{1, 1.0 / 60.0}, BrimCase{1, 1.0 / 144.0},
                                           BrimCase{2, 1.0 / 60.0}, BrimCase{3, 1.0 / 60.0}));

}  // namespace
