// The goal picture and the progress header, and how the glass and the goal show at the start.
#include <ostream>
#include <string>
#include <vector>

#include "support/GlassFixture.h"

namespace BlendingTest {
namespace {

struct HeaderCase {
    const char* name;
    int level;
    const char* text;
};
// GoogleTest finds this overload by argument-dependent lookup, so a failing case is reported by
// its name instead of a dump of the struct's bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressHeader : public GlassLevel, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ProgressHeader, LevelTextAndAnEmptyBar) {
    const HeaderCase& c = GetParam();
    // The level is stored before the scene opens, because the header's text is checked right after
    // Open with no event in between.
    Saved().Level = static_cast<std::uint16_t>(c.level);
    Open();
    auto* header = scene->Root().GetComponentInChildren<DefaultNamespace::ProgressView>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->LevelText()->text, c.text);
    EXPECT_EQ(header->ProgressBar()->fillAmount, 0.f) << "the bar starts empty whatever the scene says";
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Goal, ProgressHeader,
                         ::testing::Values(HeaderCase{"first", 1, "Level 1"},
                                           HeaderCase{"seventh", 7, "Level 7"},
                                           HeaderCase{"three_digits", 120, "Level 120"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlassLevel, ProgressBarFollowsEveryUpdate) {
    Open();
    auto* bar = scene->Root().GetComponentInChildren<DefaultNamespace::ProgressView>()->ProgressBar();
    // The repeat and the step down to 0.4 show that the bar takes the latest value: a running sum
    // would give 1.86 at the second update, a running maximum 0.93 at the third.
    const float updates[] = {0.93f, 0.93f, 0.4f, 1.f};
    for (float u : updates) {
        context->Dispatcher().Dispatch<GameEvent::ProgressUpdate>(u);
        EXPECT_EQ(bar->fillAmount, u);
        // 0.5 is not among the updates, so a bar that also followed the squeezes would be caught
        // here.
        context->Dispatcher().Dispatch<GameEvent::JuiceSqueezed>(0.5f);
        EXPECT_EQ(bar->fillAmount, u) << "only progress moves the bar";
    }
}

TEST_F(GlassLevel, ProgressOfPouredDropsReachesTheBar) {
    Open();
    StartGoal({Layer(IngredientType::Apple, 1.f)});
    Select(IngredientType::Apple);
    Press();
    // The wait ends after 256 frames at the latest, four seconds at 64 frames a second; the size
    // check below tells a timeout from a finished pour.
    FramesUntil([this] { return Squeezes().size() >= 10; }, 64 * 4);
    Release();
    auto* bar = scene->Root().GetComponentInChildren<DefaultNamespace::ProgressView>()->ProgressBar();
    ASSERT_GE(Squeezes().size(), 10u);
    EXPECT_GT(bar->fillAmount, 0.f);
    EXPECT_NEAR(bar->fillAmount, tracker->CurrentPercent(), 1e-6f) << "one layer, all of it matched";
}

// Rows of the 100 x 300 goal picture: which juice each band shows, bottom first (none = clear).
struct GoalCase {
    const char* name;
    // Each number is a layer's upper edge as a share of the whole height, not its thickness: 0.5
    // then 0.8 makes the second band 0.3 high, rows 150 to 239.
    std::vector<std::pair<IngredientType, float>> layers;
    std::vector<std::pair<int, IngredientType>> rows;  // (row, ingredient or None)
};
void PrintTo(const GoalCase& c, std::ostream* os) {
    *os << c.name;
}

class GoalPicture : public GlassLevel, public ::testing::WithParamInterface<GoalCase> {};

TEST_P(GoalPicture, StripesOfTheGoal) {
    const GoalCase& c = GetParam();
    Open();
    std::vector<Data::GoalConfig> goals;
    for (auto [type, persent] : c.layers) goals.push_back(Layer(type, persent));
    // The picture is checked without running a frame, so it has to be painted by the time Dispatch
    // returns.
    context->Dispatcher().Dispatch<GameEvent::GoalsGenerated>(goals);

    auto* view = scene->Root().GetComponentInChildren<DefaultNamespace::GoalView>();
    auto storage = context->GetInjector().Get<Data::GoalTextureStorage>();
    ASSERT_TRUE(storage->GoalTexture);
    EXPECT_EQ(view->Goal()->texture, storage->GoalTexture);
    const auto& picture = *storage->GoalTexture;
    // The size is asserted first so that the pixel reads below, up to column 99 and row 299, stay
    // inside the picture.
    ASSERT_EQ(picture.Width(), 100);
    ASSERT_EQ(picture.Height(), 300);
    for (auto [row, type] : c.rows) {
        const Engine::Color32 expected =
            type == IngredientType::None
                ? Engine::Color32{0, 0, 0, 0}
                : catalogue->GetIngredient(type)->IngredientImage().JuiceColor().ToColor32();
        // Both edge columns and one in the middle, so a band that stops short of a side fails.
        for (int x : {0, 50, 99})
            EXPECT_EQ(picture.GetPixel32(x, row), expected) << "row " << row << " column " << x;
    }
}

// The rows sit on both sides of each edge: 0.6 * 300 = 180, so row 179 is still Apple and row 180
// already Kiwi. Kiwi appears twice to show that layers of the same ingredient stay separate bands.
INSTANTIATE_TEST_SUITE_P(
    Goal, GoalPicture,
    ::testing::Values(
        GoalCase{"top_fifth_stays_clear",
                 {{IngredientType::Apple, 0.5f}, {IngredientType::Banana, 0.8f}},
                 {{0, IngredientType::Apple},
                  {149, IngredientType::Apple},
                  {150, IngredientType::Banana},
                  {239, IngredientType::Banana},
                  {240, IngredientType::None},
                  {299, IngredientType::None}}},
        GoalCase{"full_glass_to_the_top_row",
                 {{IngredientType::Kiwi, 0.25f}, {IngredientType::Apple, 0.6f}, {IngredientType::Kiwi, 1.f}},
                 {{0, IngredientType::Kiwi},
                  {74, IngredientType::Kiwi},
                  {75, IngredientType::Apple},
                  {179, IngredientType::Apple},
                  {180, IngredientType::Kiwi},
                  {299, IngredientType::Kiwi}}}),
    [](const auto& info) { return std::string(info.param.name); });

// GameStart true (no start screen) jumps the glass and the goal to their shown state; false plays
// their show animation from its start.
struct StartCase {
    const char* name;
    const char* view;
    bool payload;
    // The time expected within the state straight after the event: 0.35 for a jump, 0 for an
    // animation that is just starting.
    float stateTime;
};
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class ShowOnStart : public GlassLevel, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ShowOnStart, AppearOrShow) {
    const StartCase& c = GetParam();
    Open();
    Engine::GameObject* object = scene->Find(std::string("Level/") + c.view);
    ASSERT_TRUE(object);
    // Switched off first, so that finding it active afterwards proves GameStart turned it on.
    object->SetActive(false);
    context->Dispatcher().Dispatch<GameEvent::GameStart>(c.payload);
    EXPECT_TRUE(object->ActiveSelf());
    auto* animator = object->GetComponent<Engine::Animator>();
    // Both payloads lead to the same state, so only the state time below tells a jump from a
    // played animation.
    EXPECT_EQ(animator->CurrentState(), "Shown");
    EXPECT_FLOAT_EQ(animator->StateTime(), c.stateTime);
}

// Both views are run with both payloads, so a view that ignores the payload fails one of its two
// cases.
INSTANTIATE_TEST_SUITE_P(Goal, ShowOnStart,
                         ::testing::Values(StartCase{"glass_appears", "Glass", true, 0.35f},
                                           StartCase{"glass_shows", "Glass", false, 0.f},
                                           StartCase{"goal_appears", "Goal", true, 0.35f},
                                           StartCase{"goal_shows", "Goal", false, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace BlendingTest
