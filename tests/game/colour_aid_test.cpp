// The colour aid and the rules the screen says: the settings switch (saved at once under its own
// key, the saved state left as it was), the goal's icons told apart in a greyscale screenshot,
// the open top of a goal, the header's match meter and the cue at the rim of an overpoured glass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "blending/GoalView.h"
#include "blending/ProgressView.h"
#include "data/ColourAid.h"
#include "data/IngredientSettings.h"
#include "data/JuicePattern.h"
#include "data/LayerLegend.h"
#include "data/LevelSettings.h"
#include "meta/HudViews.h"
#include "meta/SettingsViews.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/Renderer.h"
#include "results/CompleteWindowView.h"
#include "support/BackendTestSupport.h"
#include "support/BuildPaths.h"
#include "support/GameFixture.h"
#include "support/GlassPlayer.h"

namespace {

using Data::GameEvent;
using Data::IngredientType;

// Root path of the settings rows. Switch() and the sound test append a row's name and its child,
// so a change in the window's hierarchy is followed here.
const char* const SETTINGS = "GameRoot/SettingsWindow/Panel";

// The pixel box of an object on a 1080 x 1920 screenshot (rows from the top).
struct Box {
    // x0, y0 is the upper left corner and x1, y1 the lower right, so x1 - x0 is the width in
    // pixels.
    int x0, y0, x1, y1;
};
// Takes two opposite corners of the local rect through the world matrix to the canvas, then
// through the viewport to output pixels. Canvas heights grow upward while rows grow downward, so
// the rect's top edge (r.y + r.h) gives the smaller row; min and max keep the corners in order
// either way. The fixed 1080 x 1920 must match the size Shot() renders at, or boxes and pixels no
// longer line up.
Box BoxOf(const Engine::GameObject& o) {
    const Engine::Rect r = o.LocalRect();
    const auto m = o.WorldMatrix();
    const auto viewport = Engine::CanvasViewport::Fit(1080, 1920);
    const Engine::Vec2 a = viewport.ToOutput(m.Apply({r.x, r.y + r.h}));
    const Engine::Vec2 b = viewport.ToOutput(m.Apply({r.x + r.w, r.y}));
    return {
        static_cast<int>(std::lround(std::min(a.x, b.x))), static_cast<int>(std::lround(std::min(a.y, b.y))),
        static_cast<int>(std::lround(std::max(a.x, b.x))), static_cast<int>(std::lround(std::max(a.y, b.y)))};
}

// The box's pixels as grey levels (Rec. 709 luma), sampled on a 16 x 16 grid.
std::vector<float> GreyGrid(const BackendTest::Png& shot, const Box& box) {
    std::vector<float> grid;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            // Samples the middle of each of the 16 cells, not its edge: for a box from 100 to 164,
            // i = 0 reads x = 102 and i = 15 reads x = 162. The clamp keeps the read inside the
            // image when a box reaches past its border.
            const int x = std::clamp(box.x0 + (box.x1 - box.x0) * (2 * i + 1) / 32, 0, shot.width - 1);
            const int y = std::clamp(box.y0 + (box.y1 - box.y0) * (2 * j + 1) / 32, 0, shot.height - 1);
            const Engine::Color32 c = shot.At(x, y);
            // The weights add up to 1, so the grey stays on the 0 to 255 scale of the channels,
            // and differences between grids are in the same units.
            grid.push_back(0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b);
        }
    return grid;
}

// Mean absolute difference per sample, in grey levels. The grids are compared index by index, so
// both need the same length, and it must not be zero because the sum is divided by it; GreyGrid
// always gives 256 samples.
float MeanDifference(const std::vector<float>& a, const std::vector<float>& b) {
    float sum = 0.f;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
    return sum / static_cast<float>(a.size());
}

class ColourAid : public ::testing::Test {
  protected:
    // The ASSERT inside ends only this helper, not the test that called it, which is why the tests
    // wrap the call in ASSERT_NO_FATAL_FAILURE. The seed is fixed so that runs repeat.
    void Open(std::uint16_t level = 6) {
        ASSERT_TRUE(scene.Open(TestSupport::GameSetup().Seed(7).Saved([&](Data::UserData& saved) {
            saved.Level = level;
            saved.Ads = false;  // no interstitial over the screens
        }))) << scene.error;
        scene.Seconds(1.5);  // the level starts by itself and the panels come up
    }
    // Needs Open() first. The second of game time lets the window come up before its visibility is
    // checked and before a test taps its switches.
    void OpenSettings() {
        scene.Tap("GameRoot/SettingButton");
        scene.Seconds(1.0);
        ASSERT_TRUE(scene.Find<DefaultNamespace::SettingsWindowView>()->IsVisible());
    }
    // The row must exist under the panel and have a Toggle child with the component, as the result
    // is dereferenced straight away.
    DefaultNamespace::Toggle& Switch(const std::string& row) {
        return *scene.Object(std::string(SETTINGS) + "/" + row + "/Toggle")
                    .GetComponent<DefaultNamespace::Toggle>();
    }
    // Renders the scene to a PNG and reads that file back, so the tests look at the pixels that
    // were saved. A failed screenshot is only an EXPECT here, so a test that goes on to read
    // pixels checks Valid() itself. Reusing a name overwrites the earlier picture.
    BackendTest::Png Shot(const std::string& name) {
        Engine::HeadlessBackend backend(1.0 / 60.0, 1080, 1920);
        namespace fs = std::filesystem;
        const fs::path folder = fs::path(BLENDORA_BINARY).parent_path() / "screenshots";
        fs::create_directories(folder);
        const std::string path = (folder / ("colour_aid_" + name + ".png")).string();
        EXPECT_TRUE(backend.Screenshot(scene.Runtime(), path));
        return BackendTest::ReadPng(path);
    }
    // A goal of the given ingredients, equal layers up to `top`, painted as the level paints one.
    std::vector<Data::GoalConfig> ShowGoal(const std::vector<IngredientType>& types, float top) {
        auto settings = scene.Get<Data::IngredientSettings>();
        std::vector<Data::GoalConfig> goal;
        // Each config holds the height of its layer's top, not its thickness: four types up to 0.8
        // get 0.2, 0.4, 0.6 and 0.8. The division is done in float, since whole numbers would cut
        // it to zero.
        for (size_t i = 0; i < types.size(); ++i)
            goal.emplace_back(settings->GetIngredient(types[i]),
                              top * static_cast<float>(i + 1) / static_cast<float>(types.size()));
        // The goal reaches the views as an event, and one frame runs before the caller looks at
        // what they show.
        scene.Dispatcher().Dispatch<GameEvent::GoalsGenerated>(goal);
        scene.Frames(1);
        return goal;
    }
    // Looked up afresh on each call. The result can be null, so callers check it before use.
    Engine::GameObject* Legend() {
        return Data::LayerLegend::Of(scene.Find<DefaultNamespace::GoalView>()->Goal()->Object());
    }

    // GoogleTest builds a new fixture object for each test, so no test sees the scene another one
    // left behind.
    TestSupport::GameFixture scene;
};

TEST_F(ColourAid, TheSwitchIsSavedAtOnceUnderItsOwnKeyAndLeavesTheSavedStateAsItWas) {
    ASSERT_NO_FATAL_FAILURE(Open());
    // Parsed rather than kept as text, so the later comparison is by keys and values and does not
    // depend on how the string is written.
    const auto before = nlohmann::json::parse(scene.Runtime().Prefs().GetString("PREFS"));
    // Pins the number of saved keys, so a key added to the saved state has to be counted here too.
    ASSERT_EQ(before.size(), 14u) << "the saved state has fourteen keys";
    ASSERT_NO_FATAL_FAILURE(OpenSettings());
    auto& aid = Switch("ColourAid");
    EXPECT_EQ(aid.Status()->text, "OFF") << "a new player starts without the aid";
    const Engine::Color offColour = aid.Status()->color;
    // Passes both when no legend has been made yet and when there is one but it is hidden.
    EXPECT_FALSE(Legend() && Legend()->ActiveInHierarchy());

    scene.Tap(aid.Object());
    EXPECT_EQ(aid.Status()->text, "ON");
    EXPECT_NE(aid.Status()->color.ToColor32(), offColour.ToColor32())
        << "ON and OFF have colours of their own";
    EXPECT_EQ(scene.Runtime().Prefs().GetString(Data::ColourAid::KEY), "1") << "saved at once";
    // A second object over the same prefs has to take its state from storage, so this checks the
    // stored value and not the live object's memory.
    EXPECT_TRUE(Data::ColourAid(&scene.Runtime().Prefs()).On()) << "a new level reads it back";
    ASSERT_TRUE(Legend());
    EXPECT_TRUE(Legend()->ActiveInHierarchy()) << "the goal on screen takes the aid at once";
    const auto after = nlohmann::json::parse(scene.Runtime().Prefs().GetString("PREFS"));
    EXPECT_EQ(after, before) << "the saved state is not touched";

    scene.Tap(aid.Object());
    EXPECT_EQ(aid.Status()->text, "OFF");
    // Turning the aid off stores "0"; the key is not removed.
    EXPECT_EQ(scene.Runtime().Prefs().GetString(Data::ColourAid::KEY), "0");
    EXPECT_FALSE(Legend()->ActiveInHierarchy());
}

TEST_F(ColourAid, TheSoundSwitchsIconAndLabelFollowIt) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(OpenSettings());
    auto& sound = Switch("Sound");
    auto* icon = scene.Object(std::string(SETTINGS) + "/Sound/Icon").GetComponent<Engine::Image>();
    const auto onSprite = icon->sprite;
    const auto onColour = sound.Status()->color.ToColor32();
    ASSERT_TRUE(onSprite);
    scene.Tap(sound.Object());
    EXPECT_EQ(sound.Status()->text, "OFF");
    EXPECT_NE(icon->sprite, onSprite) << "the icon shows the sound off";
    // A missing sprite would also differ from the first one, so the icon must still have a
    // picture.
    EXPECT_TRUE(icon->sprite);
    EXPECT_NE(sound.Status()->color.ToColor32(), onColour);
    scene.Tap(sound.Object());
    EXPECT_EQ(icon->sprite, onSprite);
}

// Four green ingredients: without colour, their layers are told apart by the icons.
TEST_F(ColourAid, AGreyscaleShotOfAGoalShowsADistinctIconBesideEachLayer) {
    ASSERT_NO_FATAL_FAILURE(Open());
    auto aid = scene.Get<Data::ColourAid>();
    // Set before the goal is shown, so that the goal is painted with the aid already on.
    aid->Set(true);
    const auto goal = ShowGoal(
        {IngredientType::Pear, IngredientType::Kiwi, IngredientType::Lime, IngredientType::Feijoa}, 0.8f);
    const BackendTest::Png shot = Shot("goal");
    ASSERT_TRUE(shot.Valid());
    Engine::GameObject* legend = Legend();
    ASSERT_TRUE(legend);
    const Box picture = BoxOf(scene.Find<DefaultNamespace::GoalView>()->Goal()->Object());
    std::vector<std::vector<float>> icons;
    // Top of the previous layer, which is the bottom of the current one; the first layer starts at
    // the foot of the glass.
    float below = 0.f;
    for (size_t i = 0; i < goal.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "layer " << i);
        // Guards the Child(i) call below. The plates are expected in the order of the layers, from
        // the bottom up.
        ASSERT_LT(i, legend->ChildCount());
        const Engine::GameObject& plate = *legend->Child(i);
        ASSERT_TRUE(plate.ActiveInHierarchy());
        const Box box = BoxOf(plate);
        // The layer spans these rows of the picture (rows count from the top).
        const float h = static_cast<float>(picture.y1 - picture.y0);
        // With the picture between rows 200 and 1000, the second layer (0.2 to 0.4) spans rows 680
        // to 840. The one pixel of slack in the checks below covers BoxOf's rounding to whole
        // pixels.
        const float layerTop = static_cast<float>(picture.y1) - goal[i].Persent() * h;
        const float layerBottom = static_cast<float>(picture.y1) - below * h;
        below = goal[i].Persent();
        EXPECT_GE(static_cast<float>(box.y0), layerTop - 1.f) << "the icon sits beside its own layer";
        EXPECT_LE(static_cast<float>(box.y1), layerBottom + 1.f);
        EXPECT_GE(box.x1 - box.x0, 30) << "big enough to read";
        icons.push_back(GreyGrid(shot, box));
    }
    // Compares each pair once, six pairs for four layers, so two icons that look alike fail even
    // when their layers do not touch.
    for (size_t a = 0; a < icons.size(); ++a)
        for (size_t b = a + 1; b < icons.size(); ++b)
            EXPECT_GT(MeanDifference(icons[a], icons[b]), 12.f)
                << "the icons of layers " << a << " and " << b << " look alike in grey";
    // The empty top says that anything goes there.
    auto* open = scene.Find<DefaultNamespace::GoalView>()->OpenTop();
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->ActiveInHierarchy());
    // The open area starts at the height where the goal's last layer ends.
    EXPECT_FLOAT_EQ(open->rect.anchorMin.y, 0.8f);
    // The pointer from the first goal is used again after this one, so the same object is expected
    // to be hidden.
    ShowGoal({IngredientType::Pear}, 1.f);
    EXPECT_FALSE(open->ActiveInHierarchy()) << "a goal to the brim has no open top";
}

TEST_F(ColourAid, TheHeaderIsAMatchMeterWithTheWinningMark) {
    ASSERT_NO_FATAL_FAILURE(Open(6));
    auto& progress = *scene.Find<DefaultNamespace::ProgressView>();
    // The index must be the level given to Open() above, because the mark is compared with that
    // level's own setting.
    const auto match = (*scene.Get<Data::MatchSettings>())[6];
    ASSERT_TRUE(match);
    ASSERT_TRUE(progress.Threshold());
    EXPECT_FLOAT_EQ(progress.Threshold()->rect.anchorMin.x, *match);
    ASSERT_TRUE(progress.MatchText());
    EXPECT_EQ(progress.MatchText()->text, "MATCH 0%");
    scene.Dispatcher().Dispatch<GameEvent::ProgressUpdate>(0.537f);
    // 53.7% is shown as 53: the meter cuts the fraction off, where rounding would give 54.
    EXPECT_EQ(progress.MatchText()->text, "MATCH 53%");
    Shot("header");
}

// A goal that ends at half the glass, poured with another ingredient: nothing matches, so the level
// goes on past the goal's top, and the rim asks for the glass to be filled.
class FillCue : public TestSupport::GlassPlayer {};

TEST_F(FillCue, TheRimAsksForMoreOnceTheJuicePassesTheGoalsTopUntilTheLevelEnds) {
    ASSERT_NO_FATAL_FAILURE(Start(4));
    auto settings = context->GetInjector().Get<Data::IngredientSettings>();
    const auto goalIngredient = settings->GetIngredient(IngredientType::Apple);
    // Replaces the level's own goal, so it has to come after Start().
    tracker->Init({Data::GoalConfig(goalIngredient, 0.5f)});
    ASSERT_TRUE(glass->FillCue());
    Wait(1.0);
    Select(IngredientType::Lime);
    Wait(0.3);
    ASSERT_NO_FATAL_FAILURE(Press());
    bool cueBeforeTop = false, cueAfterTop = false;
    // The limit of 60 seconds of game time ends the loop if the level never does; the ASSERT on
    // the result then reports it.
    while (!result && game->Runtime().Time().GameTime() < 60.0) {
        Frame();
        const bool shown = glass->FillCue()->ActiveInHierarchy();
        // Both flags gather over all frames, so a single early cue fails the test. Counts between
        // 0.5 and 0.52 are left out, which lets the cue come slightly after the crossing.
        if (tracker->CurrentPercent() <= 0.5f) cueBeforeTop |= shown;
        if (tracker->CurrentPercent() > 0.52f) cueAfterTop |= shown;
    }
    Release();
    ASSERT_TRUE(result) << "the glass fills up";
    EXPECT_FALSE(cueBeforeTop) << "no cue while the juice is below the goal's top";
    EXPECT_TRUE(cueAfterTop) << "the cue shows once the juice has passed the goal's top";
    Frames(2);
    EXPECT_FALSE(glass->FillCue()->ActiveInHierarchy()) << "the cue goes when the level ends";
}

// The juice in the glass carries its ingredient's pattern while the aid is on, and only then.
class GlassPattern : public TestSupport::GlassPlayer {
  protected:
    // Texels of the glass's juice picture with exactly this colour.
    int Texels(Engine::Color32 colour) const {
        // Reads the texture itself and not a screenshot, so the colours can be compared exactly,
        // untouched by scaling or by whatever is drawn over the glass. With no texture the count
        // is 0.
        const auto& texture = glass->Juice()->texture;
        int n = 0;
        if (!texture) return n;
        for (const Engine::Color32& p : texture->Pixels())
            n += p.a > 0 && p.r == colour.r && p.g == colour.g && p.b == colour.b;
        return n;
    }
};

TEST_F(GlassPattern, ThePouredJuiceShowsItsIngredientsPatternWhileTheAidIsOn) {
    ASSERT_NO_FATAL_FAILURE(Start(4));
    auto aid = context->GetInjector().Get<Data::ColourAid>();
    aid->Set(true);
    auto settings = context->GetInjector().Get<Data::IngredientSettings>();
    const Engine::Color32 lime =
        settings->GetIngredient(IngredientType::Lime)->IngredientImage().JuiceColor().ToColor32();
    const Engine::Color32 marked = Data::JuicePattern::Marked(lime);
    Wait(1.0);
    Select(IngredientType::Lime);
    Wait(0.3);
    ASSERT_NO_FATAL_FAILURE(Press());
    Wait(1.5);
    Release();
    // Gives the poured juice time to settle, since the texel counts taken now are compared with
    // later ones.
    Wait(1.5);
    ASSERT_GT(tracker->CurrentPercent(), 0.1f) << "juice was poured";
    const int plain = Texels(lime), patterned = Texels(marked);
    EXPECT_GT(patterned, 0) << "the pattern shows";
    EXPECT_GT(plain, patterned) << "and stays faint: most of the juice keeps its colour";
    {
        // This picture is for a person to look at; the test checks only that it could be saved.
        Engine::HeadlessBackend backend(1.0 / 60.0, 1080, 1920);
        namespace fs = std::filesystem;
        const fs::path folder = fs::path(BLENDORA_BINARY).parent_path() / "screenshots";
        fs::create_directories(folder);
        EXPECT_TRUE(backend.Screenshot(game->Runtime(), (folder / "colour_aid_glass.png").string()));
    }
    aid->Set(false);
    // No frame runs between the switch and this count, so the picture has to be repainted within
    // Set() itself.
    EXPECT_EQ(Texels(marked), 0) << "the aid turned off takes the pattern away at once";
    // The marked texels must turn back to plain juice and none may be lost: 900 plain and 100
    // marked give 1000 plain.
    EXPECT_EQ(Texels(lime), plain + patterned);
}

// Both glasses of the complete window name their layers when the aid is on.
TEST_F(GlassPattern, TheCompleteWindowShowsTheIconsBesideBothGlasses) {
    // Changed before Start(), which sets the game up. Without ads nothing covers the complete
    // window.
    setup.Saved([](Data::UserData& u) { u.Ads = false; });
    ASSERT_NO_FATAL_FAILURE(Start(4));
    context->GetInjector().Get<Data::ColourAid>()->Set(true);
    Wait(1.0);
    ASSERT_NO_FATAL_FAILURE(PourGoal(0.4));
    auto* complete = play->Find<DefaultNamespace::Window::Complete::CompleteWindowView>();
    ASSERT_TRUE(complete);
    ASSERT_TRUE(play->Until([&] { return play->Events().Count(GameEvent::FillGlass) == 11; }, 10.0));
    Wait(0.5);
    // Counts only the plates that are showing, so hidden ones left in the legend do not matter; a
    // picture without a legend counts as 0.
    auto plates = [](const Engine::GameObject& picture) {
        const Engine::GameObject* legend = Data::LayerLegend::Of(picture);
        int n = 0;
        if (legend)
            for (const auto& plate : legend->Children()) n += plate->ActiveInHierarchy();
        return n;
    };
    EXPECT_EQ(plates(complete->GoalGlass()->Object()), static_cast<int>(tracker->GoalConfigs().size()));
    int poured = 0;
    float below = 0.f;
    for (const auto& layer : tracker->ProgressConfigs()) {
        // Only a layer that rises above the ones before it has any height to show: tops of 0.3,
        // 0.3 and 0.7 give two plates. The running maximum below keeps a lower top from making the
        // next layer count wrongly.
        poured += layer.Persent() > below;
        below = std::max(below, layer.Persent());
    }
    EXPECT_EQ(plates(complete->ProgressGlass()->Object()), poured) << "the poured glass, once it has filled";
    play->Shot("colour_aid_complete");
}

}  // namespace

namespace {

// Small things a player reads: the side tab's arrow turns while the panel is open, and the coin
// count has room of its own beside the coin.
TEST_F(ColourAid, TheSideTabsArrowTurnsWhileThePanelIsOpen) {
    ASSERT_NO_FATAL_FAILURE(Open());
    auto& arrow = scene.Object("GameRoot/SidePanel/SideTab/Arrow");
    EXPECT_FLOAT_EQ(arrow.rect.rotation, 0.f) << "closed: it points into the screen";
    scene.Tap("GameRoot/SidePanel/SideTab");
    // Time for the panel to open and the arrow to finish turning before its angle is compared.
    scene.Seconds(0.5);
    EXPECT_FLOAT_EQ(arrow.rect.rotation, 180.f) << "open: it points back";
    // The panel closes by itself after a while.
    EXPECT_TRUE(scene.Until([&] { return arrow.rect.rotation == 0.f; }, 30.0));
    EXPECT_FALSE(scene.Find<DefaultNamespace::SidePanel::SidePanelView>()->Expanded());
}

TEST_F(ColourAid, AFourDigitCoinCountKeepsClearOfTheCoin) {
    ASSERT_NO_FATAL_FAILURE(Open());
    const Box coin = BoxOf(scene.Object("GameRoot/Coins/Coin"));
    const Box count = BoxOf(scene.Object("GameRoot/Coins/Count"));
    const Box plus = BoxOf(scene.Object("GameRoot/Coins/Plus"));
    // The boxes come from the layout, so no screenshot is needed; the gap of 8 is in pixels of the
    // 1080-wide output.
    EXPECT_GE(count.x0, coin.x1 + 8);
    EXPECT_LE(count.x1, plus.x0);
    // "8888" in the counter's bold font at its size: about 0.7 em a digit.
    const float digits =
        4 * 0.7f * scene.Object("GameRoot/Coins/Count").GetComponent<Engine::Text>()->fontSize;
    // Checks the room and not the current text, so it holds whatever count the player has: a font
    // size of 40 would need 4 * 0.7 * 40 = 112.
    EXPECT_GE(static_cast<float>(count.x1 - count.x0), digits);
}

}  // namespace
