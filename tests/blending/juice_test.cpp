// The juice stream: the spawn schedule, where drops start, the juice surface, and the glass's
// accounting of swallowed and lost drops, all with real physics.
#include <algorithm>
#include <any>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/GlassFixture.h"

namespace BlendingTest {
namespace {

using Step = std::pair<int, int>;  // (frame, drops spawned in that frame)

// Steps every `every` frames from `from` to `to` inclusive, `drops` each.
std::vector<Step> Every(int from, int to, int every, int drops = 1) {
    std::vector<Step> out;
    for (int f = from; f <= to; f += every) out.emplace_back(f, drops);
    return out;
}
std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- Spawn schedule ----

struct ScheduleCase {
    const char* name;
    float dropSpawnDelay;
    float speedIncreaseDelay;
    float timeScale;
    int gateOpensAt;  // frame from which the wait condition holds
    int frames;
    std::vector<Step> expected;  // frame 0 is the start of the press
};
void PrintTo(const ScheduleCase& c, std::ostream* os) {
    *os << c.name;
}

class SpawnSchedule : public GlassLevel, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(SpawnSchedule, StepsDropsAndSpeedUps) {
    const ScheduleCase& c = GetParam();
    Open();
    engine.runtime->Time().SetTimeScale(c.timeScale);
    Frames(3);  // the press comes at some frame of the level, on the frame clock
    auto* spawner = glass->Spawner();
    int frame = 0;
    std::map<int, int> drops;
    spawner->OnSpawned.Connect(this, std::function<void()>([&] { ++drops[frame]; }));
    spawner->StartSpawn(c.dropSpawnDelay, c.speedIncreaseDelay, {1.f, 1.f}, APPLE_JUICE,
                        [&] { return frame >= c.gateOpensAt; });
    for (frame = 1; frame <= c.frames; ++frame) Frames(1);
    spawner->StopSpawn();

    std::vector<Step> steps(drops.begin(), drops.end());
    EXPECT_EQ(steps, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Juice, SpawnSchedule,
    ::testing::Values(
        // 1/16 s is four frames; after 0.5 s two frames, after 1 s one frame, and never more than
        // one step per frame however short the delay gets.
        ScheduleCase{"delay_halves_every_speed_up", 1.f / 16.f, 0.5f, 1.f, 0, 127,
                     Join({Every(0, 36, 4), Every(38, 66, 2), Every(67, 127, 1)})},
        ScheduleCase{"speed_ups_follow_real_time", 1.f / 16.f, 0.5f, 0.25f, 0, 127,
                     Join({Every(0, 36, 4), Every(38, 66, 2), Every(67, 127, 1)})},
        // The speed-up clock starts with the press, also while the stream waits for old drops.
        ScheduleCase{"waiting_counts_towards_the_speed_up", 1.f / 16.f, 0.5f, 1.f, 40, 100,
                     Join({Every(40, 66, 2), Every(67, 100, 1)})},
        // Several drops per step for delays above a second: 2.5 s gives three, 1.25 s two.
        ScheduleCase{"long_delay_spawns_several_drops",
                     2.5f,
                     1.f,
                     1.f,
                     0,
                     312,
                     {{0, 3}, {160, 3}, {240, 2}, {280, 1}, {300, 1}, {310, 1}}},
        ScheduleCase{"no_delay_spawns_nothing", 0.f, 0.5f, 1.f, 0, 64, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlassLevel, EveryPressStartsAgainFromTheFirstDelay) {
    visual->SetDropSpawnDelay(1.f / 16.f);
    visual->SetSpeedIncreaseDelay(0.25f);
    Open();
    StartGoal({Layer(IngredientType::Apple, 1.f)});
    Select(IngredientType::Apple);
    auto spawnedIn = [this](int frames) {
        const auto before = mediator->Spawned();
        Frames(frames);
        return mediator->Spawned() - before;
    };
    Press();
    Frames(1 + 48);
    const auto late = spawnedIn(16);  // 0.75 s after the press: three speed-ups, one drop a frame
    Release();
    Frames(1);
    Press();
    Frames(1);
    const auto early = spawnedIn(16);  // first quarter second of the new press: one drop per 4 frames
    EXPECT_EQ(late, 16u);
    EXPECT_EQ(early, 4u);
}

// ---- Where drops start ----

struct SpawnedDrop {
    Engine::Vec2 position;  // from the spawner's pivot, on the canvas
    Engine::Vec2 size;
    Engine::Color color;
    float clearance;  // least room between this drop and any drop already in the air
};

class DropPlacement : public GlassLevel {
  protected:
    void Watch() {
        glass->Spawner()->OnSpawned.Connect(
            this, std::function<void()>([this] {
                const auto& parent = glass->Spawner()->DropParent();
                const auto& drop = *parent.Children().back();
                const Engine::Vec2 at = drop.WorldPosition();
                float clearance = 1e9f;
                for (const auto& other : parent.Children()) {
                    if (other.get() == &drop || !other->ActiveSelf() || other->IsDestroyed()) continue;
                    if (!other->GetComponent<Physics::Rigidbody2D>()) continue;
                    const Engine::Vec2 d = other->WorldPosition() - at;
                    const float gap = std::sqrt(d.x * d.x + d.y * d.y) -
                                      (drop.rect.sizeDelta.x + other->rect.sizeDelta.x) * 0.5f;
                    clearance = std::min(clearance, gap);
                }
                spawned.push_back({at - glass->Spawner()->Object().WorldPosition(), drop.rect.sizeDelta,
                                   drop.GetComponent<Engine::Image>()->color, clearance});
            }));
    }
    std::vector<SpawnedDrop> spawned;
};

TEST_F(DropPlacement, IngredientSpawnPointsColoursAndSizes) {
    Open();
    Watch();
    StartGoal({Layer(IngredientType::Banana, 0.5f), Layer(IngredientType::Apple, 1.f)});
    const Engine::Vec2 home = glass->Spawner()->HomePosition();

    struct Pour {
        IngredientType type;
        Engine::Vec2 spawnerAt;
        Engine::Color juice;
    };
    const Pour pours[] = {{IngredientType::Banana, {40.f, 345.f}, BANANA_JUICE},
                          {IngredientType::Apple, home, APPLE_JUICE}};
    for (const auto& pour : pours) {
        Select(pour.type);
        spawned.clear();
        Press();
        // After a change of ingredient the stream waits for the earlier drops; then it runs a while.
        FramesUntil([this] { return spawned.size() >= 12; }, 64 * 6);
        Release();
        Frames(1);
        EXPECT_EQ(glass->Spawner()->Object().rect.anchoredPosition, pour.spawnerAt)
            << Data::IngredientName(pour.type);
        ASSERT_GE(spawned.size(), 12u);
        // Every drop leaves from the ingredient's point, the first one too, offset once.
        for (size_t i = 0; i < spawned.size(); ++i) {
            const auto& d = spawned[i];
            EXPECT_GE(d.position.x, -60.f);
            EXPECT_LE(d.position.x, 60.f);
            // The height stays as copied, unless a drop still there would overlap: then the new
            // one starts just above it.
            EXPECT_GE(d.position.y, 0.f);
            if (d.position.y > 0.f) {
                EXPECT_LT(d.clearance, 3.f) << "lifted no higher than needed";
            }
            EXPECT_GE(d.clearance, 0.f) << "drop " << i << " starts inside another";
            EXPECT_EQ(d.color, pour.juice);
            EXPECT_EQ(d.size.x, d.size.y);
            EXPECT_GE(d.size.x, 28.f);
            EXPECT_LE(d.size.x, 56.f);
        }
    }
}

TEST_F(DropPlacement, OverflowDropsStartBesideTheGlassAndAreLostBelowIt) {
    Open();
    Watch();
    int lost = 0, swallowed = 0;
    glass->Spawner()->OnDropLost.Connect(this, std::function<void()>([&] { ++lost; }));
    glass->Destroyer()->OnEnter.Connect(
        this, std::function<void(Engine::Color)>([&](Engine::Color) { ++swallowed; }));
    glass->EnableOverflow();
    // A quarter of a second apart, so the drops do not push each other about.
    glass->Spawner()->StartSpawn(0.25f, 100.f, {1.f, 1.f}, APPLE_JUICE, [] { return true; });
    Frames(16 * 39);
    glass->Spawner()->StopSpawn();
    ASSERT_EQ(spawned.size(), 40u);
    int left = 0, right = 0;
    for (const auto& d : spawned) {
        if (d.position == Engine::Vec2{-300.f, -60.f}) ++left;
        if (d.position == Engine::Vec2{300.f, -60.f}) ++right;
    }
    EXPECT_EQ(left + right, 40);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);

    // They fall past the glass and out of the drop region, well before their time is up.
    Frames(64 * 2);
    EXPECT_EQ(lost, 40);
    EXPECT_EQ(swallowed, 0);
    EXPECT_EQ(DropsInGlass(), 0u);
}

// ---- The juice surface ----

struct SurfaceCase {
    const char* name;
    float lower, upper, percent;
    float y;
};
void PrintTo(const SurfaceCase& c, std::ostream* os) {
    *os << c.name;
}

class JuiceSurface : public GlassLevel, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(JuiceSurface, RisesWithTheFillLevel) {
    const SurfaceCase& c = GetParam();
    Open([&](nlohmann::ordered_json& scene) {
        auto& surface = scene["objects"][0]["children"][0]["children"][0]["children"][1];
        surface["components"][1]["_range"] = {c.lower, c.upper};
    });
    auto* destroyer = glass->Destroyer();
    destroyer->UpdatePosition(c.percent);
    EXPECT_NEAR(destroyer->Object().rect.anchoredPosition.y, c.y, 1e-3f);
    EXPECT_EQ(destroyer->Object().rect.anchoredPosition.x, 0.f);
}

INSTANTIATE_TEST_SUITE_P(
    Juice, JuiceSurface,
    ::testing::Values(SurfaceCase{"empty", 0, 485, 0.f, 0.f}, SurfaceCase{"half", 0, 485, 0.5f, 242.5f},
                      SurfaceCase{"above_full_is_not_capped", 0, 485, 1.2f, 582.f},
                      SurfaceCase{"lower_bound_only_shortens_the_travel", 100, 485, 0.5f, 192.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Accounting ----

// Apple poured against a Banana goal never matches, so the level ends only with a full glass.
TEST_F(GlassLevel, FullGlassAfter224DropsAndNoNotificationsAfterTheEnd) {
    Open();
    StartGoal({Layer(IngredientType::Banana, 1.f)});
    Select(IngredientType::Apple);
    Press();
    FramesUntil([this] { return Count(GameEvent::LevelComplete) > 0; }, 64 * 20);
    ASSERT_EQ(Count(GameEvent::LevelComplete), 1u);
    // The drops still in the air land after the end.
    FramesUntil([this] { return DropsInGlass() == 0; }, 64 * 6);

    const auto squeezes = Squeezes();
    ASSERT_GE(squeezes.size(), 230u) << "enough drops land after the end to pass another tenth";
    EXPECT_NEAR(squeezes[222], 0.99850746f, 1e-6f);
    EXPECT_LT(squeezes[222], 1.f);
    EXPECT_NEAR(squeezes[223], 1.00298507f, 1e-6f);

    // The level ends inside the 224th squeeze; every tenth counted drop before it notifies, none after.
    size_t squeezed = 0, notifications = 0;
    bool ended = false, notifyNext = false;
    for (const auto& r : events) {
        if (r.type == GameEvent::LevelComplete) {
            ended = true;
            EXPECT_EQ(squeezed, 223u) << "the 224th drop is still being handled";
        }
        if (r.type == GameEvent::BlobDestroyedNotification) {
            EXPECT_FALSE(ended);
            ++notifications;
            notifyNext = true;
        }
        if (r.type == GameEvent::JuiceSqueezed) {
            ++squeezed;
            EXPECT_EQ(notifyNext, squeezed % 10 == 0 && squeezed < 224) << "drop " << squeezed;
            notifyNext = false;
        }
    }
    EXPECT_EQ(notifications, 22u);

    EXPECT_EQ(mediator->Destroyed(), squeezes.size());
    EXPECT_EQ(mediator->AllDestroyed(), mediator->Spawned());
    EXPECT_EQ(events.back().type, GameEvent::AllBlobDestroyed);

    // After the end the surface stays at the juice shown when the level ended.
    EXPECT_NEAR(glass->Destroyer()->Object().rect.anchoredPosition.y, 485.f * squeezes[223], 1e-2f);
    // The juice picture is the poured layers, shared with the result windows.
    auto storage = context->GetInjector().Get<Data::GoalTextureStorage>();
    ASSERT_TRUE(storage->ProgressTexture);
    EXPECT_EQ(glass->Juice()->texture, storage->ProgressTexture);
    EXPECT_EQ(storage->ProgressTexture->Width(), 100);
    EXPECT_EQ(storage->ProgressTexture->Height(), 100);
    EXPECT_EQ(storage->ProgressTexture->GetPixel32(50, 99), APPLE_JUICE.ToColor32());
}

TEST_F(GlassLevel, JuiceTextureShowsThePouredLayers) {
    Open();
    StartGoal({Layer(IngredientType::Apple, 0.5f), Layer(IngredientType::Banana, 1.f)});
    EXPECT_EQ(glass->Juice()->texture->GetPixel32(0, 0).a, 0) << "an empty glass shows no juice";
    Select(IngredientType::Apple);
    Press();
    FramesUntil([this] { return Squeezes().size() >= 5; }, 64 * 4);
    Release();
    FramesUntil([this] { return DropsInGlass() == 0; }, 64 * 5);
    // The picture is painted once the tracker has taken the drop: it shows the juice with the
    // last drop. Row y is juice while y / 100 is below the level.
    const auto squeezes = Squeezes();
    ASSERT_GE(squeezes.size(), 5u);
    const float shown = squeezes.back();
    const auto& juice = glass->Juice()->texture;
    const int top = static_cast<int>(std::ceil(shown * 100.f)) - 1;
    EXPECT_EQ(juice->GetPixel32(10, 0), APPLE_JUICE.ToColor32());
    EXPECT_EQ(juice->GetPixel32(10, top), APPLE_JUICE.ToColor32());
    EXPECT_EQ(juice->GetPixel32(10, top + 1).a, 0);
}

// After a switch, drops of the old colour still land: they do not raise the juice, they count
// towards all drops being gone, and the new stream waits for the last of them.
TEST_F(GlassLevel, NewIngredientWaitsForTheOldDrops) {
    Open();
    StartGoal({Layer(IngredientType::Apple, 0.5f), Layer(IngredientType::Banana, 1.f)});
    Select(IngredientType::Apple);
    Press();
    Frames(16);  // a quarter of a second: the drops are still falling
    Release();
    Frames(1);
    const auto appleDrops = mediator->Spawned();
    ASSERT_GT(DropsInGlass(), 0u);
    ASSERT_EQ(mediator->AllDestroyed() + DropsInGlass(), appleDrops);

    Select(IngredientType::Banana);
    ASSERT_TRUE(mediator->IngredientChanged());
    const auto squeezed = Squeezes().size();
    Press();
    const int frames = FramesUntil([this] { return Count(GameEvent::AllBlobDestroyed) > 0; }, 64 * 5);
    ASSERT_EQ(Count(GameEvent::AllBlobDestroyed), 1u) << "after " << frames << " frames";
    EXPECT_EQ(Squeezes().size(), squeezed) << "old drops do not raise the juice";
    EXPECT_EQ(mediator->AllDestroyed(), appleDrops);
    // The stream starts in the frame in which the last old drop was swallowed.
    EXPECT_GT(mediator->Spawned(), appleDrops);

    FramesUntil([&] { return Squeezes().size() > squeezed; }, 64 * 3);
    EXPECT_GT(Squeezes().size(), squeezed) << "banana drops count";
    Release();
}

TEST_F(GlassLevel, SameIngredientPoursAtOnce) {
    Open();
    StartGoal({Layer(IngredientType::Apple, 1.f)});
    Select(IngredientType::Apple);
    Press();
    Frames(16);
    Release();
    Frames(1);
    ASSERT_GT(DropsInGlass(), 0u);
    Select(IngredientType::Apple);
    EXPECT_FALSE(mediator->IngredientChanged());
    const auto before = mediator->Spawned();
    Press();
    Frames(1);
    EXPECT_GT(mediator->Spawned(), before);
}

// After a switch only the first press waits for the drops in the air; a second press of the same
// ingredient pours at once, though its own drops are still falling.
class SwitchingGlass : public GlassLevel {
  protected:
    // An apple layer poured briefly: its drops are still falling when the finger lifts.
    void PourAppleAndLift() {
        Open();
        StartGoal({Layer(IngredientType::Apple, 0.5f), Layer(IngredientType::Banana, 1.f)});
        Select(IngredientType::Apple);
        Press();
        Frames(16);
        Release();
        Frames(1);
    }
};

TEST_F(SwitchingGlass, OnlyTheFirstPressAfterASwitchWaits) {
    PourAppleAndLift();
    Select(IngredientType::Banana);
    Press();
    FramesUntil([this] { return Count(GameEvent::AllBlobDestroyed) > 0; }, 64 * 5);
    ASSERT_EQ(Count(GameEvent::AllBlobDestroyed), 1u) << "the first banana press waited for the apple drops";
    Frames(16);
    Release();
    Frames(1);
    ASSERT_GT(DropsInGlass(), 0u) << "banana drops are in the air";
    ASSERT_TRUE(mediator->IngredientChanged()) << "the last selection was still a change";
    const auto before = mediator->Spawned();
    Press();
    Frames(1);
    EXPECT_GT(mediator->Spawned(), before) << "the second press pours at once";
    Release();
}

// Drops already falling stay on their paths when the spawner moves to the next ingredient's point.
TEST_F(SwitchingGlass, FallingDropsStayOnTheirPathsWhenTheSpawnerMoves) {
    PourAppleAndLift();
    std::vector<std::pair<const Engine::GameObject*, float>> falling;
    for (const auto& drop : glass->Spawner()->DropParent().Children())
        if (drop->ActiveSelf() && !drop->IsDestroyed() && drop->GetComponent<Physics::Rigidbody2D>())
            falling.emplace_back(drop.get(), drop->WorldPosition().x);
    ASSERT_FALSE(falling.empty());
    const Engine::Vec2 home = glass->Spawner()->Object().WorldPosition();
    Select(IngredientType::Banana);
    Press();  // the spawner moves to the banana's point at once; the stream waits for the apples
    Frames(1);
    ASSERT_NE(glass->Spawner()->Object().WorldPosition().x, home.x);
    for (const auto& [drop, x] : falling) {
        if (drop->IsDestroyed()) continue;
        EXPECT_NEAR(drop->WorldPosition().x, x, 0.5f);
    }
    Release();
}

// A drop held up on a ledge never reaches the juice; it is taken away after its lifetime and counted
// as gone, so the next ingredient can still pour.
TEST_F(GlassLevel, StuckDropsExpireAndReleaseTheNextIngredient) {
    Open([](nlohmann::ordered_json& scene) {
        auto& children = scene["objects"][0]["children"][0]["children"];
        children.push_back(nlohmann::ordered_json::parse(
            R"({"name": "Ledge", "rect": {"pos": [0, 120], "size": [480, 20]}, "components": [{"type": "BoxCollider2D"}]})"));
    });
    StartGoal({Layer(IngredientType::Apple, 0.5f), Layer(IngredientType::Banana, 1.f)});
    Select(IngredientType::Apple);
    Press();
    Frames(12);
    Release();
    Frames(64);  // they land on the ledge
    const auto appleDrops = mediator->Spawned();
    ASSERT_GT(appleDrops, 0u);
    ASSERT_EQ(DropsInGlass(), appleDrops) << "all of them rest on the ledge";

    Select(IngredientType::Banana);
    Press();
    const int waited = FramesUntil([&] { return mediator->Spawned() > appleDrops; }, 64 * 8);
    EXPECT_GT(mediator->Spawned(), appleDrops) << "the banana stream starts";
    // The apple drops left 76, 72 and 68 frames before the banana press; each lives 4 s of game
    // time, so the last one is gone some 4 * 64 - 68 frames into the press.
    EXPECT_GE(waited, 4 * 64 - 76);
    EXPECT_LE(waited, 4 * 64 - 68 + 2);
    EXPECT_TRUE(Squeezes().empty()) << "lost drops never count";
    EXPECT_EQ(mediator->AllDestroyed(), appleDrops);
    EXPECT_EQ(Count(GameEvent::AllBlobDestroyed), 1u);
    Release();
}

}  // namespace
}  // namespace BlendingTest
