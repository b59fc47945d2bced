// The glass: selecting and buying ingredients, presses and releases, the mash and shake
// animations, goal marks, the tutorial pointer, the decoration and the end of the level.
#include <any>
#include <ostream>
#include <string>
#include <vector>

#include "support/GlassFixture.h"

namespace BlendingTest {
namespace {

using DefaultNamespace::Mark;

// Which frame of the ingredient's set the glass shows, or -1.
int ShownFrame(DefaultNamespace::SmoothieView& glass, Data::Ingredient& ingredient) {
    // Frames are matched by texture identity, so what counts is the picture the image holds now,
    // not any counter in the glass. If two frames shared one texture, the lower index would be
    // given.
    const auto& frames = ingredient.Sprites();
    for (size_t i = 0; i < frames.size(); ++i)
        if (glass.IngredientImage()->texture == frames[i]) return static_cast<int>(i);
    return -1;
}

// The glass's own answers to a click, in order.
std::vector<GameEvent> GlassAnswers(const std::vector<Core::EventRecord>& events) {
    // Other recorded events are dropped, so a case lists only these three kinds and still checks
    // their order and number: a second Click or an unexpected IngredientChange makes the vectors
    // differ.
    std::vector<GameEvent> out;
    for (const auto& r : events)
        if (r.type == GameEvent::Click || r.type == GameEvent::IngredientChange ||
            r.type == GameEvent::IngredientBought)
            out.push_back(r.type);
    return out;
}

// ---- Clicks on ingredients ----

struct ClickCase {
    const char* name;
    IngredientType type;
    // Handed to Click with the type: it says whether the ingredient is already unlocked. The coins
    // matter only when it is false.
    bool available;
    std::uint32_t coins;
    std::vector<GameEvent> answers;
    // Expected both in the live user data and in a copy read back from the preferences.
    std::uint32_t coinsAfter;
    // True when the type must be the last entry of the saved boughtIngredients list.
    bool bought;
    // False also for a purchase: buying unlocks the ingredient but leaves the glass empty until
    // another click.
    bool selected;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ClickCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class IngredientClicks : public GlassLevel, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(IngredientClicks, SelectBuyOrRefuse) {
    const ClickCase& c = GetParam();
    // Stored before the level opens, because the cases without a purchase also expect their
    // starting coins back from the preferences below.
    Saved().Coins = c.coins;
    ASSERT_TRUE(Saved().Save());
    Open();
    // Both ingredients used by the cases are in the goal. Events are cleared after it, so that
    // only the click's own answers are compared.
    StartGoal({Layer(IngredientType::Apple, 0.5f), Layer(IngredientType::Kiwi, 1.f)});
    events.clear();

    Click(c.type, c.available);

    EXPECT_EQ(GlassAnswers(events), c.answers);
    // These checks pass silently when no such event was recorded; the comparison of answers above
    // is what proves that the event came. Here only the payloads are checked: a change carries the
    // catalogue's own ingredient, a purchase carries the type.
    for (const auto& r : events) {
        if (r.type == GameEvent::IngredientChange) {
            EXPECT_EQ(*r.Payload<GameEvent::IngredientChange>(), catalogue->GetIngredient(c.type));
        }
        if (r.type == GameEvent::IngredientBought) {
            EXPECT_EQ(*r.Payload<GameEvent::IngredientBought>(), c.type);
        }
    }
    // What was bought is on disk before it is announced.
    auto reloaded = Data::UserData::Load(*engine.prefs);
    // Reloaded is a separate object built from the preferences, so a purchase that changed only
    // the memory would fail here while the next line passed.
    EXPECT_EQ(reloaded->Coins, c.coinsAfter);
    EXPECT_EQ(userData->Coins, c.coinsAfter);
    // The empty check must come first, since back() on an empty list is undefined.
    const bool inList = !reloaded->boughtIngredients.empty() && reloaded->boughtIngredients.back() == c.type;
    EXPECT_EQ(inList, c.bought);
    if (c.selected) {
        // An assertion that ends the test, because the next line dereferences the ingredient.
        ASSERT_TRUE(mediator->CurrentIngredient());
        EXPECT_EQ(mediator->CurrentIngredient()->IngredientType(), c.type);
        EXPECT_TRUE(glass->IngredientImage()->Object().ActiveSelf());
        EXPECT_EQ(ShownFrame(*glass, *catalogue->GetIngredient(c.type)), 0);
    } else {
        EXPECT_FALSE(mediator->CurrentIngredient());
        EXPECT_FALSE(glass->IngredientImage()->Object().ActiveSelf()) << "the glass stays empty";
    }
}

// The last two cases sit on either side of the price: with exactly KIWI_PRICE coins the purchase
// goes through and leaves 0, with one coin less it is refused and the coins stay. A purchase
// answers with IngredientBought alone, without a Click, while a refusal answers with Click alone.
INSTANTIATE_TEST_SUITE_P(Glass, IngredientClicks,
                         ::testing::Values(ClickCase{"available_is_selected",
                                                     IngredientType::Apple,
                                                     true,
                                                     0,
                                                     {GameEvent::Click, GameEvent::IngredientChange},
                                                     0,
                                                     false,
                                                     true},
                                           ClickCase{"locked_and_affordable_is_bought",
                                                     IngredientType::Kiwi,
                                                     false,
                                                     50,
                                                     {GameEvent::IngredientBought},
                                                     50 - KIWI_PRICE,
                                                     true,
                                                     false},
                                           ClickCase{"locked_for_exactly_its_price_is_bought",
                                                     IngredientType::Kiwi,
                                                     false,
                                                     KIWI_PRICE,
                                                     {GameEvent::IngredientBought},
                                                     0,
                                                     true,
                                                     false},
                                           ClickCase{"locked_and_too_dear_only_clicks",
                                                     IngredientType::Kiwi,
                                                     false,
                                                     KIWI_PRICE - 1,
                                                     {GameEvent::Click},
                                                     KIWI_PRICE - 1,
                                                     false,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two clicks differ only in the availability flag: the first finds Kiwi locked and pays for
// it, the second finds it unlocked and selects it. With 100 coins a second charge would show as a
// lower balance than 100 - KIWI_PRICE.
TEST_F(GlassLevel, BoughtIngredientIsSelectedByTheNextClick) {
    Saved().Coins = 100;
    Open();
    StartGoal({Layer(IngredientType::Kiwi, 1.f)});
    Click(IngredientType::Kiwi, false);
    EXPECT_FALSE(mediator->CurrentIngredient());
    Click(IngredientType::Kiwi, true);
    ASSERT_TRUE(mediator->CurrentIngredient());
    EXPECT_EQ(mediator->CurrentIngredient()->IngredientType(), IngredientType::Kiwi);
    EXPECT_EQ(userData->Coins, 100u - KIWI_PRICE) << "paid once";
}

TEST_F(GlassLevel, ChangeFlagFollowsEverySelection) {
    Open();
    StartGoal({Layer(IngredientType::Apple, 0.5f), Layer(IngredientType::Banana, 1.f)});
    struct Step {
        IngredientType type;
        bool changed;
    };
    // Each selection is compared with the one just before it. The first has no predecessor and
    // counts as unchanged, a repeated Banana clears the flag again, and going back to Apple sets
    // it although Apple was chosen earlier.
    const Step steps[] = {{IngredientType::Apple, false},
                          {IngredientType::Banana, true},
                          {IngredientType::Banana, false},
                          {IngredientType::Apple, true}};
    for (const auto& s : steps) {
        Select(s.type);
        EXPECT_EQ(mediator->IngredientChanged(), s.changed) << Data::IngredientName(s.type);
    }
}

// ---- Presses ----

TEST_F(GlassLevel, PressWithoutIngredientDoesNothingAndIsNoError) {
    Open();
    StartGoal({Layer(IngredientType::Apple, 1.f)});
    // Both logs are emptied after the set-up, so whatever opening the level and starting the goal
    // recorded cannot be taken for an answer to the press.
    events.clear();
    errors.clear();
    Press();
    // At 1/64 s a frame this is nearly half a second, which leaves time for a delayed drop or
    // shake to show itself.
    Frames(30);
    EXPECT_TRUE(errors.empty()) << "a player's try is not a fault";
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(DropsInGlass(), 0u);
    EXPECT_FALSE(glass->IsShaking());
    EXPECT_FALSE(glass->Spawner()->IsSpawning());
}

TEST_F(GlassLevel, SecondFingerIsIgnoredAndEitherLiftEndsThePress) {
    // The argument of Press and Release is the finger. Finger 0 starts the press and finger 1
    // joins while it is held, so SmoothieClick must stay at one.
    Open();
    StartGoal({Layer(IngredientType::Apple, 1.f)});
    Select(IngredientType::Apple);
    events.clear();
    Press(0);
    Frames(2);
    Press(1);
    Frames(2);
    EXPECT_EQ(Count(GameEvent::SmoothieClick), 1u);
    EXPECT_TRUE(glass->Spawner()->IsSpawning());
    EXPECT_TRUE(glass->IsShaking());

    // The finger whose press was ignored is lifted first, and that already stops both the drops
    // and the shake although finger 0 is still down.
    Release(1);
    Frames(1);
    EXPECT_FALSE(glass->Spawner()->IsSpawning());
    EXPECT_FALSE(glass->IsShaking());
    EXPECT_TRUE(glass->IsRecovering());
    // The late lift of finger 0 finds no press to end and must not be taken for a new click.
    Release(0);
    Frames(1);
    EXPECT_EQ(Count(GameEvent::SmoothieClick), 1u);
}

// The mash plays the first part of the frames (0, 1) while held and the second part (2, 3, 4) at
// half the delay after release; frame 5 is never shown. Delay 1/16 s = 4 frames of 1/64 s.
struct MashCase {
    const char* name;
    int releaseFrame;           // frames after the press
    // Its length also sets how many frames the test runs, so it must reach past the end of the
    // second part.
    std::vector<int> expected;  // the frame shown in each frame from the press on
};
void PrintTo(const MashCase& c, std::ostream* os) {
    *os << c.name;
}

// Expands runs of {frame, count} into one entry per rendered frame: {{0, 4}, {1, 8}} becomes four
// 0s followed by eight 1s.
std::vector<int> Shown(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> out;
    for (auto [frame, count] : runs) out.insert(out.end(), static_cast<size_t>(count), frame);
    return out;
}

class MashTiming : public GlassLevel, public ::testing::WithParamInterface<MashCase> {};

TEST_P(MashTiming, FramesFollowTheRealClock) {
    const MashCase& c = GetParam();
    Open();
    StartGoal({Layer(IngredientType::Apple, 1.f)});
    Select(IngredientType::Apple);
    auto& apple = *catalogue->GetIngredient(IngredientType::Apple);
    std::vector<int> shown;
    Press();
    for (int f = 0; f < static_cast<int>(c.expected.size()); ++f) {
        // The release comes before the frame is advanced, so with releaseFrame 12 the entries 0 to
        // 11 belong to the held press and entry 12 is the first that can show the second part.
        if (f == c.releaseFrame) Release();
        Frames(1);
        shown.push_back(ShownFrame(*glass, apple));
    }
    EXPECT_EQ(shown, c.expected);
    // Frame 4 is expected for 6 entries although half the delay is only 2 frames. The spare ones
    // let the routine finish, and they show that the last picture stays up afterwards.
    EXPECT_FALSE(glass->IsMashing()) << "the routine ends after the second part";
}

// The first part needs 2 x 4 = 8 frames. Held for 12, frame 1 waits for the release and fills 8
// entries. Released after 2, the first part still runs its full 8, so the result equals a release
// at exactly 8. The second part then takes 2 frames for each picture.
INSTANTIATE_TEST_SUITE_P(Glass, MashTiming,
                         ::testing::Values(MashCase{"held_past_the_first_part", 12,
                                                    Shown({{0, 4}, {1, 8}, {2, 2}, {3, 2}, {4, 6}})},
                                           MashCase{"released_during_the_first_part", 2,
                                                    Shown({{0, 4}, {1, 4}, {2, 2}, {3, 2}, {4, 6}})},
                                           MashCase{"released_as_the_first_part_ends", 8,
                                                    Shown({{0, 4}, {1, 4}, {2, 2}, {3, 2}, {4, 6}})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlassLevel, NewPressRestartsTheMashFromTheFirstFrame) {
    Open();
    StartGoal({Layer(IngredientType::Apple, 1.f)});
    Select(IngredientType::Apple);
    auto& apple = *catalogue->GetIngredient(IngredientType::Apple);
    Press();
    // Six frames are inside the 8 of the first part, so the release has to wait. Three more make
    // nine, one past that part, where frame 2 is up.
    Frames(6);
    Release();
    Frames(3);
    EXPECT_EQ(ShownFrame(*glass, apple), 2) << "the first part ends, then the second starts";
    // This press lands while the second part is still playing. It must cut that part short: frame
    // 0 is back after one frame, and after five frames, one past its delay of 4, frame 1 follows.
    Press();
    Frames(1);
    EXPECT_EQ(ShownFrame(*glass, apple), 0);
    Frames(4);
    EXPECT_EQ(ShownFrame(*glass, apple), 1);
}

TEST_F(GlassLevel, ShakeStepsFromWhereTheIngredientStands) {
    Open([](nlohmann::ordered_json& scene) {
        auto& view = scene["objects"][0]["children"][0]["components"][0];
        // A range with equal ends makes every offset exact, so positions can be checked by number:
        // 5 to the right and 3 down at each step.
        view["_xShake"] = {5, 5};
        view["_yShake"] = {-3, -3};
    });
    StartGoal({Layer(IngredientType::Apple, 0.5f), Layer(IngredientType::Banana, 1.f)});
    Select(IngredientType::Apple);
    const Engine::Vec2 home = glass->HomePosition();
    // Reads the position anew at each call, because the ingredient moves between the checks.
    auto holder = [this] { return glass->Ingredient()->WorldPosition(); };
    EXPECT_EQ(holder(), home);

    Press();
    Frames(1);
    EXPECT_NEAR(holder().x, home.x + 5.f, 1e-3f) << "the first offset comes at once";
    EXPECT_NEAR(holder().y, home.y - 3.f, 1e-3f);
    // Ten more frames cover several shake delays, yet the offset is still 5 and not a growing sum.
    // Within one press, every step is measured from where the ingredient stood when the press
    // began.
    Frames(10);
    Release();
    Frames(3);
    EXPECT_NEAR(holder().x, home.x + 5.f, 1e-3f) << "the ingredient stays where the shake left it";

    Press();
    Frames(1);
    EXPECT_NEAR(holder().x, home.x + 10.f, 1e-3f) << "the next shake starts from there";
    EXPECT_NEAR(holder().y, home.y - 6.f, 1e-3f);
    // The shake is ended before the selection, so that no further step can move the ingredient
    // away from home again.
    Release();
    Frames(1);

    Select(IngredientType::Banana);
    EXPECT_NEAR(holder().x, home.x, 1e-3f) << "a new selection puts it back home";
    EXPECT_NEAR(holder().y, home.y, 1e-3f);
}

TEST_F(GlassLevel, ShakeMovesEveryShakeDelay) {
    Open();
    StartGoal({Layer(IngredientType::Apple, 1.f)});
    Select(IngredientType::Apple);
    Press();
    std::vector<Engine::Vec2> positions;
    // One position is kept after each frame, so neighbouring entries can be compared below.
    for (int f = 0; f < 16; ++f) {
        Frames(1);
        positions.push_back(glass->Ingredient()->WorldPosition());
    }
    // A shake delay of 1/32 s is two frames: a new offset on every other frame.
    for (size_t f = 1; f < positions.size(); ++f) {
        // Entries 0 and 1 share an offset, 2 and 3 share the next, and so on. The inequality on
        // even entries needs successive offsets to differ; with a fixed range such as {5, 5} it
        // would fail.
        if (f % 2 == 1)
            EXPECT_EQ(positions[f], positions[f - 1]) << "frame " << f;
        else
            EXPECT_NE(positions[f], positions[f - 1]) << "frame " << f;
    }
}

// ---- Marks ----

struct MarksCase {
    const char* name;
    int level;
    bool withShowGlassMarks;
    // Counted right after the goal starts, before marks are asked for; marksAtEnd is counted after
    // the optional ShowGlassMarks.
    size_t marksAtGoal;
    size_t marksAtEnd;
};
void PrintTo(const MarksCase& c, std::ostream* os) {
    *os << c.name;
}

class GoalMarks : public GlassLevel, public ::testing::WithParamInterface<MarksCase> {
  protected:
    // Only direct children that carry a Mark and are switched on count, in child order, which the
    // label and position checks rely on. The pointers are borrowed from the scene and must not
    // outlive it.
    std::vector<Mark*> Marks() {
        std::vector<Mark*> out;
        for (const auto& child : glass->MarksContainer()->Children())
            if (auto* m = child->GetComponent<Mark>(); m && child->ActiveSelf()) out.push_back(m);
        return out;
    }
};

TEST_P(GoalMarks, DrawnOnFreeHintLevelsOrWhenAskedFor) {
    const MarksCase& c = GetParam();
    Saved().Level = static_cast<std::uint16_t>(c.level);
    Open();
    StartGoal({Layer(IngredientType::Apple, 0.333f), Layer(IngredientType::Banana, 0.5f),
               Layer(IngredientType::Apple, 1.f)});
    EXPECT_EQ(Marks().size(), c.marksAtGoal);
    if (c.withShowGlassMarks) context->Dispatcher().Dispatch<GameEvent::ShowGlassMarks>();
    const auto marks = Marks();
    ASSERT_EQ(marks.size(), c.marksAtEnd);
    // The case that draws nothing has nothing to measure. For the others, the size assertion above
    // guarantees the three entries that are indexed below.
    if (marks.empty()) return;

    std::vector<std::string> labels;
    for (auto* m : marks) labels.push_back(m->Ml()->text);
    // A full glass is 400 ml, so 0.333 gives 133.2, shown as 133, and 0.5 gives 200. Layer amounts
    // are heights from the bottom, not shares to add up: the last one, 1, is the full glass.
    EXPECT_EQ(labels, (std::vector<std::string>{"133 ml", "200 ml", "400 ml"}));
    // Halfway between the bottom (150, -300; 100 x 30) and top (170, 200; 140 x 50) references.
    const auto& half = marks[1]->Object().rect;
    // Position and size are both interpolated by the layer's amount. At 0.5, x is (150 + 170) / 2
    // = 160, y is (-300 + 200) / 2 = -50, and the size is (100 + 140) / 2 by (30 + 50) / 2. At 1
    // the mark lies on the top reference, y = 200.
    EXPECT_NEAR(half.anchoredPosition.x, 160.f, 1e-3f);
    EXPECT_NEAR(half.anchoredPosition.y, -50.f, 1e-3f);
    EXPECT_NEAR(half.sizeDelta.x, 120.f, 1e-3f);
    EXPECT_NEAR(half.sizeDelta.y, 40.f, 1e-3f);
    const auto& full = marks[2]->Object().rect;
    EXPECT_NEAR(full.anchoredPosition.y, 200.f, 1e-3f);
}

// Levels 3 and 4 lie on either side of the limit for free hints. The two cases on level 4 differ
// only in the request, so the marks there can come only from it.
INSTANTIATE_TEST_SUITE_P(Glass, GoalMarks,
                         ::testing::Values(MarksCase{"free_hint_level_draws_at_once", 3, false, 3, 3},
                                           MarksCase{"later_level_waits", 4, false, 0, 0},
                                           MarksCase{"later_level_draws_on_request", 4, true, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Decoration ----

struct DecorationCase {
    const char* name;
    const char* glassId;
    bool shown;
    // The hidden cases all expect the same {10, 20}, whatever the id: only a lot with a picture
    // moves the decoration.
    Engine::Vec2 position;
    bool error;  // "Null decoration": a chosen glass the store cannot dress
};
void PrintTo(const DecorationCase& c, std::ostream* os) {
    *os << c.name;
}

class GlassDecoration : public GlassLevel, public ::testing::WithParamInterface<DecorationCase> {};

TEST_P(GlassDecoration, FromTheSavedGlass) {
    const DecorationCase& c = GetParam();
    Saved().GlassId = c.glassId;
    Open();
    auto* decoration = glass->Decoration();
    EXPECT_EQ(decoration->Object().ActiveSelf(), c.shown);
    // Compared with the flag in both directions, so an error logged for a glass that is fine fails
    // just as a missing one does.
    EXPECT_EQ(Logged("Null decoration"), c.error);
    // Never having chosen a glass is the normal start, told at information level.
    EXPECT_EQ(LoggedInfo("No glass chosen: no decoration"), std::string(c.glassId).empty());
    // The picture is checked only when visible; what a hidden decoration holds is left open.
    if (c.shown) {
        EXPECT_EQ(decoration->sprite, strawSprite);
    }
    EXPECT_EQ(decoration->Object().rect.anchoredPosition, c.position);
}

// A known lot without a picture and an id the store does not know end alike: hidden, with the
// error. An empty id is hidden too, but without the error.
INSTANTIATE_TEST_SUITE_P(
    Glass, GlassDecoration,
    ::testing::Values(DecorationCase{"lot_with_picture", "glass_straw", true, {120, 300}, false},
                      DecorationCase{"lot_without_picture", "glass_lemon", false, {10, 20}, true},
                      DecorationCase{"unknown_lot", "glass_gold", false, {10, 20}, true},
                      DecorationCase{"no_glass", "", false, {10, 20}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The level opens with no glass chosen, so the straw can come only from the event. The second
// update checks the way back: a lot without a picture must also hide the decoration that the
// previous glass had put up.
TEST_F(GlassLevel, GlassUpdateRedressesTheGlass) {
    Open();
    EXPECT_FALSE(glass->Decoration()->Object().ActiveSelf());
    context->Dispatcher().Dispatch<GameEvent::GlassUpdate>(std::string("glass_straw"));
    EXPECT_TRUE(glass->Decoration()->Object().ActiveSelf());
    EXPECT_EQ(glass->Decoration()->sprite, strawSprite);
    context->Dispatcher().Dispatch<GameEvent::GlassUpdate>(std::string("glass_lemon"));
    EXPECT_FALSE(glass->Decoration()->Object().ActiveSelf());
}

// ---- Tutorial pointer ----

struct TutorialCase {
    const char* name;
    int level;
    IngredientType selected;
    // Expected right after the selection; a press must hide the pointer in every case.
    bool pointer;
};
void PrintTo(const TutorialCase& c, std::ostream* os) {
    *os << c.name;
}

class TutorialPointer : public GlassLevel, public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(TutorialPointer, ShownForTheNextRightIngredientOnTutorialLevels) {
    const TutorialCase& c = GetParam();
    Saved().Level = static_cast<std::uint16_t>(c.level);
    Open([](nlohmann::ordered_json& scene) {
        // Registration hides the pointer whatever the scene says.
        for (auto& child : scene["objects"][0]["children"][0]["children"])
            if (child["name"] == "TutorialPointer") child["active"] = true;
    });
    EXPECT_FALSE(glass->TutorialView()->ActiveSelf());
    // Apple is the lowest layer and nothing has been poured yet, so it is the right ingredient at
    // this point, while Banana is in the goal but comes later.
    StartGoal({Layer(IngredientType::Apple, 0.5f), Layer(IngredientType::Banana, 1.f)});
    Select(c.selected);
    EXPECT_EQ(glass->TutorialView()->ActiveSelf(), c.pointer);
    Press();
    Frames(1);
    EXPECT_FALSE(glass->TutorialView()->ActiveSelf()) << "a press hides it";
}

// The last case keeps the right ingredient of the first and changes only the level from 1 to 4, so
// the missing pointer there is due to the level.
INSTANTIATE_TEST_SUITE_P(
    Glass, TutorialPointer,
    ::testing::Values(TutorialCase{"right_ingredient_on_tutorial_level", 1, IngredientType::Apple, true},
                      TutorialCase{"other_ingredient_on_tutorial_level", 3, IngredientType::Banana, false},
                      TutorialCase{"right_ingredient_after_the_tutorial", 4, IngredientType::Apple, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- End of the level ----

TEST_F(GlassLevel, LevelCompleteReleasesTheGlassForGood) {
    Open();
    StartGoal({Layer(IngredientType::Apple, 1.f)});
    Select(IngredientType::Apple);
    Press();
    Frames(8);
    // Without drops running at this moment, the checks that the end of the level stops them would
    // prove nothing.
    ASSERT_TRUE(glass->Spawner()->IsSpawning());

    context->Dispatcher().Dispatch<GameEvent::LevelComplete>(Data::LevelComplete(true, 80));
    // No frame is advanced between the dispatch and these checks, so the whole release has to
    // happen inside the dispatch itself.
    EXPECT_TRUE(mediator->LevelIsComplete());
    EXPECT_TRUE(glass->Spawner()->IsOverflow());
    EXPECT_FALSE(glass->Spawner()->IsSpawning()) << "the held finger counts as lifted";
    EXPECT_FALSE(glass->IsShaking());
    EXPECT_TRUE(glass->IsRecovering());

    // The player's real lift arrives after the level has already released the glass, and it must
    // do no harm.
    Release();
    Frames(2);
    events.clear();
    // The baselines are taken after the old press has settled. The ingredient rests where the
    // shake left it, which need not be home, so the later position is compared with this one.
    const auto spawned = mediator->Spawned();
    const Engine::Vec2 before = glass->Ingredient()->WorldPosition();
    Press();
    Frames(10);
    EXPECT_EQ(Count(GameEvent::SmoothieClick), 0u);
    EXPECT_EQ(mediator->Spawned(), spawned);
    EXPECT_FALSE(glass->IsShaking());
    EXPECT_EQ(glass->Ingredient()->WorldPosition(), before);
}

}  // namespace
}  // namespace BlendingTest
