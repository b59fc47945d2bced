// The authored settings assets and the look-ups of the settings records.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "data/AdsConfig.h"
#include "data/DailyRewardConfig.h"
#include "data/HapticConfig.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/NotificationSettings.h"
#include "data/RouletteConfig.h"
#include "data/SettingsReader.h"
#include "data/ShopSettings.h"
#include "data/SoundConfig.h"
#include "data/SpriteStorage.h"
#include "data/StoreConfig.h"
#include "data/VisualSettings.h"
#include "platform/engine/Assets.h"
#include "support/BuildPaths.h"
#include "support/SettingsSupport.h"
#include "support/TempDir.h"

using namespace Data;
using SettingsTest::ErrorLog;

namespace {

// The text is pasted unescaped into a one-field JSON document and read back through SettingsNode,
// so expected colours go through the same conversion as the authored ones. The argument must
// therefore hold nothing that needs escaping in a JSON string.
Engine::Color Hex(const std::string& hex) {
    return SettingsNode::Parse("colour", "{\"c\": \"" + hex + "\"}")["c"].Color();
}

// Each call makes a separate entry, even for a type that was made before. The catalogue tests rely
// on this, since they compare entries by pointer.
IngredientPtr MakeIngredient(IngredientType type, std::uint16_t price = 0) {
    return std::make_shared<Ingredient>(type, price, IngredientImage(Engine::Color{1, 0, 0, 1}));
}

// ---------------------------------------------------------------------------------------------
// Authored assets, as the game reads them from the baked assets folder (settings and art).

class AuthoredAssets : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so nothing that one test loads or
    // caches through this object reaches the next test.
    Engine::Assets assets{BLENDORA_TEST_ASSETS};
    // The manifest comes from the source folder while the settings come from the baked one, so
    // comparing the two also shows a baked folder that has fallen behind its sources.
    nlohmann::ordered_json manifest =
        SettingsTest::ReadJson(std::string(BLENDORA_SOURCE_DIR) + "/assets/art_manifest.json");
};

// Settings read from the source folder parse and pass every consistency rule (art is not needed
// for that; missing art is only logged).
TEST(AuthoredSettingsSource, EveryAssetLoadsFromTheSourceFolder) {
    // The collected errors are not checked here: a source folder without baked art may log, and
    // only an exception from a Load fails the test.
    ErrorLog quiet;
    Engine::Assets source(std::string(BLENDORA_SOURCE_DIR) + "/assets");
    EXPECT_NO_THROW(VisualSettings::Load(source));
    EXPECT_NO_THROW(IngredientSettings::Load(source));
    EXPECT_NO_THROW(LevelSettings::Load(source));
    EXPECT_NO_THROW(MatchSettings::Load(source));
    EXPECT_NO_THROW(ShopSettings::Load(source));
    EXPECT_NO_THROW(SoundConfig::Load(source));
    EXPECT_NO_THROW(AdsConfig::Load(source));
    EXPECT_NO_THROW(HapticConfig::Load(source));
    EXPECT_NO_THROW(StoreConfig::Load(source));
    EXPECT_NO_THROW(DailyRewardConfig::Load(source));
    EXPECT_NO_THROW(NotificationSettings::Load(source));
    EXPECT_NO_THROW(RouletteConfig::Load(source));
}

// With the baked art every sprite, atlas and clip the assets name exists: loading logs nothing.
TEST_F(AuthoredAssets, EveryReferenceResolvesWithTheBakedArt) {
    // The log has to exist before the first Load, because the check at the end covers the errors
    // of all the loads together.
    ErrorLog log;
    VisualSettings::Load(assets);
    IngredientSettings::Load(assets);
    LevelSettings::Load(assets);
    MatchSettings::Load(assets);
    ShopSettings::Load(assets);
    SoundConfig::Load(assets);
    AdsConfig::Load(assets);
    HapticConfig::Load(assets);
    StoreConfig::Load(assets);
    DailyRewardConfig::Load(assets);
    NotificationSettings::Load(assets);
    RouletteConfig::Load(assets);
    EXPECT_TRUE(log.errors.empty()) << "first error: " << (log.errors.empty() ? "" : log.errors.front());
}

TEST_F(AuthoredAssets, CatalogueHasTheManifestIngredientsInThreeTabsOfTwelve) {
    ErrorLog quiet;
    const auto settings = IngredientSettings::Load(assets);
    // Fatal on purpose: the checks below describe a catalogue of three full tabs and would only
    // add noise to a wrong total.
    ASSERT_EQ(settings->AllIngredients().size(), 36u);
    // Ingredient numbers run in blocks of twelve per tab, and the value here is the first number
    // of the block. Vegetables start at 12, so their types must lie in 12 to 23. Inserting an
    // ingredient in the middle of the enum would shift the later blocks and fail here.
    const std::map<TabType, int> firstType = {
        {TabType::Fruits, 0}, {TabType::Vegetables, 12}, {TabType::Berries, 24}};
    for (const auto& [tab, first] : firstType) {
        const auto& group = settings->GetIngredients(tab);
        ASSERT_EQ(group.size(), 12u) << TabName(tab);
        int free = 0;
        for (const auto& entry : group) {
            const int type = static_cast<int>(entry->IngredientType());
            EXPECT_GE(type, first);
            EXPECT_LT(type, first + 12);
            // The look-up from entry back to tab must agree with the group the entry was found in,
            // which also means that no entry sits in an earlier tab's group as well.
            EXPECT_EQ(settings->GetTabType(*entry), tab);
            // A price of 0 marks a free ingredient. Anything else has to lie between 50 and 400
            // inclusive, so a price of 10 fails rather than counting as nearly free.
            if (entry->Price() == 0)
                ++free;
            else
                EXPECT_TRUE(entry->Price() >= 50 && entry->Price() <= 400) << entry->ToString();
        }
        // With at least three free entries among twelve, at most nine in a tab can carry a price.
        EXPECT_GE(free, 3) << TabName(tab);
    }
    // This pass starts from the manifest instead of the catalogue, so an ingredient that the art
    // list names but the settings lack is found too.
    for (const auto& item : manifest["ingredients"]) {
        const auto type = IngredientFromName(item["type"].get<std::string>());
        // Fatal, because the optional is dereferenced on the next line. A manifest name that
        // matches no ingredient type ends the test here.
        ASSERT_TRUE(type.has_value());
        const auto entry = settings->GetIngredient(*type);
        ASSERT_NE(entry, nullptr) << item["type"];
        EXPECT_EQ(entry->IngredientImage().JuiceColor(), Hex(item["color"].get<std::string>()))
            << item["type"];
        ASSERT_NE(entry->IngredientImage().Icon(), nullptr) << item["type"];
        // Icons are copies handed out by an atlas, and a copy is named after its sprite with
        // "(Clone)" appended. A manifest entry whose lower name is "apple" must give
        // "apple(Clone)".
        EXPECT_EQ(entry->IngredientImage().Icon()->name, item["lower"].get<std::string>() + "(Clone)");
        EXPECT_EQ(TabName(settings->GetTabType(*entry)), item["tab"].get<std::string>());
    }
}

TEST_F(AuthoredAssets, FramesOfEveryIngredientLoadInOrder) {
    ErrorLog quiet;
    const auto settings = IngredientSettings::Load(assets);
    // The expected number of frames is read from the manifest, so changing the length of the
    // animations needs no edit here as long as all the sets change together.
    const auto frameCount = manifest["frameCount"].get<std::size_t>();
    for (const auto& entry : settings->AllIngredients()) {
        const auto& frames = entry->Sprites();
        ASSERT_EQ(frames.size(), frameCount) << entry->FrameSetName();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // Room for the 20 digits of the largest 64-bit index and the terminator. The format
            // pads to two digits, so index 3 gives "03" and index 12 gives "12". With that
            // padding, name order equals frame order up to 99.
            char expected[24];
            std::snprintf(expected, sizeof expected, "%02zu", i);
            EXPECT_EQ(frames[i]->name, expected) << entry->FrameSetName();
        }
    }
}

TEST_F(AuthoredAssets, TabsUnlockAtOneFourAndEight) {
    ErrorLog quiet;
    const auto visual = VisualSettings::Load(assets);
    EXPECT_EQ(visual->GetTabSettings(TabType::Fruits).Level(), 1u);
    EXPECT_EQ(visual->GetTabSettings(TabType::Vegetables).Level(), 4u);
    EXPECT_EQ(visual->GetTabSettings(TabType::Berries).Level(), 8u);
    // Beyond the unlock levels, each tab needs a background that resolves in the atlas and both of
    // its button sprites.
    for (int t = 0; t < TAB_COUNT; ++t) {
        const auto tab = static_cast<TabType>(t);
        EXPECT_NE(visual->GetBackgroundSprite(tab), nullptr) << TabName(tab);
        const auto& settings = visual->GetTabSettings(tab);
        EXPECT_NE(settings.Normal(), nullptr);
        EXPECT_NE(settings.Disabled(), nullptr);
        // The two states must differ, otherwise a tab would show the same right shadow whichever
        // flag is passed.
        EXPECT_NE(settings.GetTabRightShadowSprite(true), settings.GetTabRightShadowSprite(false));
    }
    EXPECT_EQ(visual->BlobInGlass(), 335u);
    EXPECT_GT(visual->IngredientPanelSetting().IngredientPerPage(), 0);
}

// The tables are tuned to the difficulty curve of the README (tools/balance checks the curve itself):
// fixed tutorial goals, random goals of at least two sizes after them, the largest goals of five
// layers on the harder levels, and no threshold after the tutorial below the tutorial's own.
TEST_F(AuthoredAssets, FirstLevelsAreFixedTutorialGoalsAndLaterGoalsReachFive) {
    const auto levels = LevelSettings::Load(assets);
    // Row N of this table is level N, hence the index level - 1 below. Each list climbs to 1.0 and
    // has as many entries as its level number: level 2 expects 0.5 and then 1.0. The comparison is
    // exact, without a tolerance.
    const std::vector<std::vector<float>> tutorial = {{1.0f}, {0.5f, 1.0f}, {0.35f, 0.7f, 1.0f}};
    for (std::uint32_t level = 1; level <= 3; ++level) {
        // The look-up takes the last row in table order that qualifies for the level, so one
        // authored row can serve a whole range of levels. The loops therefore check what a player
        // meets at each level, not the rows one by one.
        const LevelSetting* row = (*levels)[level];
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Probability(), tutorial[level - 1]) << level;
    }
    // Tracks the greatest maximum seen from level 4 on. The upper bound inside the loop and the
    // equality after it together mean that the limit is reached by some level and exceeded by none
    // of those checked.
    int largest = 0;
    for (std::uint32_t level = 4; level <= 200; ++level) {
        const LevelSetting* row = (*levels)[level];
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->Probability().empty()) << level;
        // Two sizes at least, so the repeat rule of the goal generator always leaves one to draw.
        EXPECT_GT(static_cast<int>(row->MaxIngredientCount()), row->MinIngredientCount()) << level;
        EXPECT_GE(row->MinIngredientCount(), LevelSettings::MIN_INGREDIENT_PER_LEVEL) << level;
        EXPECT_LE(row->MaxIngredientCount(), LevelSettings::MAX_INGREDIENT_PER_LEVEL) << level;
        // The cast gives std::max two arguments of the same type, which its template needs to
        // deduce one.
        largest = std::max(largest, static_cast<int>(row->MaxIngredientCount()));
    }
    EXPECT_EQ(largest, LevelSettings::MAX_INGREDIENT_PER_LEVEL);

    const auto match = MatchSettings::Load(assets);
    // Highest threshold met so far in levels 1 to 3. It stops changing after level 3 and is then
    // the floor for the levels that follow.
    float tutorialMatch = 0.f;
    for (std::uint32_t level = 1; level <= 200; ++level) {
        const auto value = (*match)[level];
        ASSERT_TRUE(value.has_value()) << level;
        EXPECT_GT(*value, 0.f) << level;
        EXPECT_LT(*value, 1.f) << level << ": a threshold of a whole match leaves no room for a human hand";
        // The floor is raised before it is compared, so the tutorial's own thresholds may not fall
        // either. With 0.5 at level 1 and 0.4 at level 2, the floor stays 0.5 and level 2 fails.
        if (level <= 3) tutorialMatch = std::max(tutorialMatch, *value);
        EXPECT_GE(*value, tutorialMatch) << level;
    }
}

TEST_F(AuthoredAssets, StoreSellsTheManifestDecorationsWithOneFreeOfEachKind) {
    ErrorLog quiet;
    const auto store = StoreConfig::Load(assets);
    // For each kind, the first string is the manifest atlas that lists its decorations and the
    // second is the id of the one lot that must be free.
    const std::map<StoreType, std::pair<std::string, std::string>> kinds = {
        {StoreType::Glasses, {"store_glasses_main", "glass_classic"}},
        {StoreType::Backgrounds, {"store_backgrounds_main", "bg_kitchen"}}};
    for (const auto& [kind, atlasAndFree] : kinds) {
        const Config* config = (*store)[kind];
        ASSERT_NE(config, nullptr);
        std::vector<std::string> ids;
        for (const auto& lot : config->StoreLots()) {
            ids.push_back(lot.Id());
            // Comparing two booleans checks both directions at once: it fails when the named lot
            // has a price, and also when another lot costs nothing.
            EXPECT_EQ(lot.Price() == 0, lot.Id() == atlasAndFree.second) << lot.Id();
            // The lot id doubles as the sprite name in both storages, so renaming a lot without
            // renaming its art breaks one of these two look-ups.
            EXPECT_NE((*config->MainSprites())[lot.Id()], nullptr) << lot.Id();
            EXPECT_NE((*config->LotSprites())[lot.Id()], nullptr) << lot.Id();
        }
        // Vectors compare element by element, so the lots must follow the manifest's order as well
        // as its contents.
        EXPECT_EQ(ids, manifest["atlases"][atlasAndFree.first].get<std::vector<std::string>>());
        // The store fills its slots page by page and leaves slots past the last lot as they were,
        // so every kind fills whole pages.
        ASSERT_GT(store->Items(), 0);
        // The check for a positive slot count has to come first and be fatal, since a remainder by
        // zero is undefined. For example, 12 lots on pages of 6 leave 0 and pass, while 13 leave 1
        // and fail.
        EXPECT_EQ(config->StoreLots().size() % static_cast<std::size_t>(store->Items()), 0u)
            << StoreTypeName(kind) << ": " << config->StoreLots().size() << " lots, " << store->Items()
            << " slots per page";
    }
}

TEST_F(AuthoredAssets, ServicesFindTheirTables) {
    ErrorLog quiet;
    const auto sound = SoundConfig::Load(assets);
    for (auto e : {GameEvent::Click, GameEvent::IngredientBought, GameEvent::LevelWin, GameEvent::LevelFailed,
                   GameEvent::RouletteWon}) {
        // An event without a sound reads as an empty string instead of an error, so emptiness is
        // tested before the path is looked up in the assets.
        ASSERT_FALSE((*sound)[e].empty()) << GameEventName(e);
        EXPECT_TRUE(assets.Exists((*sound)[e])) << (*sound)[e];
    }
    EXPECT_TRUE(assets.Exists(sound->SmoothieSound()));

    const auto haptics = HapticConfig::Load(assets);
    // Only the presence of an entry is required. An entry whose pattern is None passes as well,
    // because it still yields a value.
    for (auto e :
         {GameEvent::LevelComplete, GameEvent::RightIngredientUpdate, GameEvent::WrongIngredientUpdate,
          GameEvent::IngredientBought, GameEvent::SectorReached, GameEvent::FillGlass, GameEvent::RouletteWon,
          GameEvent::TabUnlock, GameEvent::BlobDestroyedNotification})
        EXPECT_TRUE((*haptics)[e].has_value()) << GameEventName(e);

    const auto daily = DailyRewardConfig::Load(assets);
    ASSERT_EQ(daily->Slots().size(), 2u);
    EXPECT_EQ(daily->Slots()[0].RewardType(), RewardType::Coins);
    EXPECT_EQ(daily->Slots()[0].Count(), 100);
    EXPECT_EQ(daily->Slots()[1].RewardType(), RewardType::Hints);
    EXPECT_EQ(daily->Slots()[1].Count(), 1);

    const auto shop = ShopSettings::Load(assets);
    // This list is already filtered to the platform the test runs on, so the price check covers
    // those lots alone. The Android lots are looked up separately below, whatever the host is.
    const auto lots = shop->ShopLots();
    ASSERT_FALSE(lots.empty());
    for (const auto& lot : lots) EXPECT_EQ(lot.PriceType(), PriceType::RV);
    EXPECT_FALSE(shop->ShopLotsFor(RuntimePlatform::Android).empty());

    const auto roulette = RouletteConfig::Load(assets);
    ASSERT_EQ(roulette->RouletteItems().size(), 8u);
    // A sector whose colour matches nothing in the atlas keeps a null background, so this check
    // covers the link between colour names and art.
    for (const auto& item : roulette->RouletteItems()) {
        EXPECT_NE(item.Background(), nullptr) << item.Color();
        EXPECT_GT(item.Price(), 0);
    }

    const auto notes = NotificationSettings::Load(assets);
    EXPECT_FALSE(notes->Notifications().empty());
    EXPECT_FALSE(notes->SecondNotifications().empty());

    const auto ads = AdsConfig::Load(assets);
    EXPECT_EQ(ads->KeyAndroid().size(), 8u);
}

// ---------------------------------------------------------------------------------------------
// Ingredient catalogue.

TEST(IngredientSettingsTest, AnEntryInTwoGroupsIsListedOnceAndBelongsToTheFirst) {
    const auto apple = MakeIngredient(IngredientType::Apple);
    const auto beet = MakeIngredient(IngredientType::Beet);
    const auto grape = MakeIngredient(IngredientType::Grape);
    // The groups are walked in tab order and an entry is kept at its first appearance. Fruits give
    // apple, Vegetables add beet and skip apple, and Berries add grape and skip beet, which leaves
    // three entries in that order.
    const IngredientSettings settings({apple}, {beet, apple}, {grape, beet});
    ASSERT_EQ(settings.AllIngredients().size(), 3u);
    EXPECT_EQ(settings.AllIngredients()[0], apple);
    EXPECT_EQ(settings.AllIngredients()[1], beet);
    EXPECT_EQ(settings.AllIngredients()[2], grape);
    EXPECT_EQ(settings.GetTabType(*apple), TabType::Fruits);
    EXPECT_EQ(settings.GetTabType(*beet), TabType::Vegetables);
    EXPECT_EQ(settings.GetTabType(*grape), TabType::Berries);
}

TEST(IngredientSettingsTest, TabOfAnEntryNoGroupListsIsAnError) {
    const auto apple = MakeIngredient(IngredientType::Apple);
    const IngredientSettings settings({apple}, {}, {});
    // Same type, but another entry: identity decides, not the type.
    const auto twin = MakeIngredient(IngredientType::Apple);
    // A try block is used instead of EXPECT_THROW so that the message can be compared too. FAIL
    // returns from the test when nothing is thrown, and an exception of another type escapes the
    // handler and is reported by GoogleTest.
    try {
        settings.GetTabType(*twin);
        FAIL() << "no error";
    } catch (const WrongIngredientError& e) {
        // The type name follows the prefix directly, with no space between them.
        EXPECT_STREQ(e.what(), "Wrong ingredientApple");
    }
}

TEST(IngredientSettingsTest, LookUps) {
    const auto first = MakeIngredient(IngredientType::Kiwi, 10);
    const auto second = MakeIngredient(IngredientType::Kiwi, 20);
    // Two entries share a type but stand in different tabs. Looking up by type returns the one in
    // the earlier tab, here the entry priced 10.
    const IngredientSettings settings({first}, {}, {second});
    EXPECT_EQ(settings.GetIngredient(IngredientType::Kiwi), first);
    // A type that no group lists gives a null pointer, unlike the tab look-up, which throws for an
    // unlisted entry.
    EXPECT_EQ(settings.GetIngredient(IngredientType::Mango), nullptr);
    EXPECT_EQ(settings.GetIngredients(TabType::Berries).size(), 1u);
    // Valid tabs are numbered 0 to 2, so these values fall just below, just above and far above
    // the range. Each gives an empty group rather than an exception.
    for (int outside : {-1, 3, 100})
        EXPECT_TRUE(settings.GetIngredients(static_cast<TabType>(outside)).empty());
}

TEST(IngredientSettingsTest, MissingIconIsLoggedByItsLowerCaseName) {
    TestSupport::TempDir dir;
    // The atlas holds an icon for just one of the two ingredients, so a single call meets both a
    // hit and a miss.
    SettingsTest::WriteAtlas(dir.Path(), "icons", {"apple"});
    Engine::Assets assets(dir.Path());
    ErrorLog log;
    IngredientSettings settings({MakeIngredient(IngredientType::Apple)},
                                {MakeIngredient(IngredientType::BolgPepper)}, {});
    settings.LoadIcons(assets.LoadAtlas("icons"));
    // Comparing the whole list also proves that the icon which was found logged nothing. The miss
    // is reported by the name that was searched for, and the entry keeps a null icon.
    EXPECT_EQ(log.errors, std::vector<std::string>{"bolgpepper"});
    EXPECT_EQ(settings.AllIngredients()[0]->IngredientImage().Icon()->name, "apple(Clone)");
    EXPECT_EQ(settings.AllIngredients()[1]->IngredientImage().Icon(), nullptr);
}

// Where the frame set `name` of an ingredient lives under the asset root `root`.
std::string FrameFolder(const std::string& root, const std::string& name) {
    // The platform part is computed the same way as at run time, so the tests write their frames
    // where the ingredient will look on whichever host runs them.
    return root + "/streaming/" +
           PlatformExtension::FolderName(PlatformExtension::GetRuntimeOrEditorPlatform()) + "/" + name;
}

TEST(IngredientSettingsTest, FramesLoadInNameOrderAndReloadAfterARelease) {
    TestSupport::TempDir dir;
    const std::string folder = FrameFolder(dir.Path(), "apple_ingredient") + "/";
    // The files are written out of order, so a loader that kept creation order would fail. The
    // colours tell them apart: red is 00, green is 01 and blue is 02.
    SettingsTest::WritePng(folder + "01.png", {0, 255, 0, 255});
    SettingsTest::WritePng(folder + "00.png", {255, 0, 0, 255});
    SettingsTest::WritePng(folder + "02.png", {0, 0, 255, 255});
    // A file that is not a frame in the same folder must neither become a frame nor change the
    // count of three.
    SettingsTest::WriteText(folder + "notes.txt", "not a frame");
    Engine::Assets assets(dir.Path());

    Ingredient apple(IngredientType::Apple, 0, IngredientImage());
    apple.SetStreamingAssetsPath(assets.StreamingAssetsPath());
    EXPECT_EQ(apple.FrameSetName(), "apple_ingredient");
    // The list is copied on purpose. The old frames stay alive in the copy, so after a reload the
    // new pointers can be compared with the old ones without an address being reused.
    const auto first = apple.Sprites();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0]->GetPixel32(0, 0), (Engine::Color32{255, 0, 0, 255}));
    EXPECT_EQ(first[1]->GetPixel32(0, 0), (Engine::Color32{0, 255, 0, 255}));
    EXPECT_EQ(first[2]->GetPixel32(0, 0), (Engine::Color32{0, 0, 255, 255}));

    // Kept while usable.
    EXPECT_EQ(apple.Sprites()[1], first[1]);
    // One released frame reloads the whole list.
    first[1]->Release();
    // Just the middle frame was released, yet all three pointers must change: the cached list is
    // usable as a whole or replaced as a whole.
    const auto reloaded = apple.Sprites();
    ASSERT_EQ(reloaded.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(reloaded[i], first[i]);
        EXPECT_FALSE(reloaded[i]->Released());
    }
}

// Each level start makes a fresh catalogue over the same assets: the frame set's listing is kept
// while the folder and its files stay as they were, and any change is seen at the next start.
TEST(IngredientSettingsTest, AFrameSetChangedBetweenLevelStartsIsListedAgain) {
    namespace fs = std::filesystem;
    // The test goes through four kinds of change in turn: a file added, a file rewritten in place,
    // a file removed and the whole folder deleted. After each one a new level start has to see the
    // current state.
    TestSupport::TempDir dir;
    const std::string folder = FrameFolder(dir.Path(), "pear_ingredient");
    SettingsTest::WritePng(folder + "/00.png", {255, 0, 0, 255});
    SettingsTest::WritePng(folder + "/01.png", {0, 255, 0, 255});
    // Files written long ago (times close to now are not trusted to show the next change).
    const auto start = fs::file_time_type::clock::now();
    // Times are counted back from one fixed start, so ago(50) gives exactly the same value at each
    // call. The rewrite step below depends on that.
    auto ago = [&](int minutes) { return start - std::chrono::minutes(minutes); };
    auto settle = [&](int minutesAgo) {
        // The files are dated first and the folder last, so that the folder ends up with the
        // requested time whatever happened to its entries before.
        for (const auto& e : fs::directory_iterator(folder)) fs::last_write_time(e.path(), ago(minutesAgo));
        fs::last_write_time(folder, ago(minutesAgo));
    };
    settle(60);
    Engine::Assets assets(dir.Path());
    // The ingredient is new at each call while the assets object is shared, so whatever survives
    // from one call to the next is held by the assets. The frames are returned by value and
    // outlive the ingredient.
    auto levelStart = [&] {
        Ingredient pear(IngredientType::Pear, 0, IngredientImage());
        pear.SetStreamingAssetsPath(assets.StreamingAssetsPath());
        pear.SetAssets(&assets);
        return pear.Sprites();
    };
    auto sizes = [](const std::vector<Engine::TexturePtr>& frames) {
        // Name and width are enough to recognise a frame here: the helper's default picture is 2
        // pixels wide and the rewritten one is 4.
        std::vector<std::pair<std::string, int>> out;
        for (const auto& f : frames) out.emplace_back(f->name, f->Width());
        return out;
    };
    using Sizes = std::vector<std::pair<std::string, int>>;
    const auto first = levelStart();
    const auto second = levelStart();
    EXPECT_EQ(sizes(second), (Sizes{{"00", 2}, {"01", 2}}));
    // Only the listing may be shared between level starts. If the textures were shared too,
    // releasing them in one catalogue would take them from another.
    EXPECT_NE(second[0], first[0]) << "each catalogue decodes frames of its own";
    EXPECT_EQ(second[1]->GetPixel32(0, 0), (Engine::Color32{0, 255, 0, 255}));

    // The times are left at the present for the next start, so this step covers a change that has
    // only just happened. Settling follows afterwards, and the count must remain three.
    SettingsTest::WritePng(folder + "/02.png", {0, 0, 255, 255});
    EXPECT_EQ(sizes(levelStart()), (Sizes{{"00", 2}, {"01", 2}, {"02", 2}}));
    settle(50);
    EXPECT_EQ(sizes(levelStart()).size(), 3u);

    // Written over in place: the folder's entries stay, the file's own size and time change.
    SettingsTest::WritePng(folder + "/01.png", {9, 9, 9, 255}, 4, 4);
    fs::last_write_time(folder + "/01.png", ago(40));
    // Puts the folder back to the time set by the last settle, so that only the size and time of
    // 01.png give the change away. A check of the folder alone would still return the frame that
    // is 2 pixels wide.
    fs::last_write_time(folder, ago(50));
    const auto rewritten = levelStart();
    EXPECT_EQ(sizes(rewritten), (Sizes{{"00", 2}, {"01", 4}, {"02", 2}}));
    // Pixel (3, 3) lies outside a picture of 2 by 2, so reading it confirms that the larger file
    // was decoded.
    EXPECT_EQ(rewritten[1]->GetPixel32(3, 3), (Engine::Color32{9, 9, 9, 255}));

    fs::remove(folder + "/00.png");
    settle(30);
    EXPECT_EQ(sizes(levelStart()), (Sizes{{"01", 4}, {"02", 2}}));
    fs::remove_all(folder);
    // Created after the earlier steps so that it counts this start alone. A deleted folder must
    // give no frames and exactly one error, not the listing kept from before.
    ErrorLog log;
    EXPECT_TRUE(levelStart().empty());
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST(IngredientSettingsTest, ABrokenFrameIsLoggedAndSkipped) {
    TestSupport::TempDir dir;
    const std::string folder = FrameFolder(dir.Path(), "lime_ingredient") + "/";
    SettingsTest::WritePng(folder + "00.png", {255, 0, 0, 255});
    // The text opens with the first bytes of a PNG signature, so it resembles a picture but cannot
    // be decoded. The escape ends after 89 because P is not a hexadecimal digit.
    SettingsTest::WriteText(folder + "01.png", "\x89PNG but cut short");
    SettingsTest::WritePng(folder + "02.png", {0, 0, 255, 255});
    Ingredient lime(IngredientType::Lime, 0, IngredientImage());
    // The path is set directly and no assets object is attached, so the ingredient also has to
    // load its frames without one.
    lime.SetStreamingAssetsPath(dir.Path() + "/streaming");
    ErrorLog log;
    const auto frames = lime.Sprites();
    // The broken frame leaves no gap: 02.png moves up to index 1. After a skip, an index in the
    // list no longer equals the number in the file name.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1]->GetPixel32(0, 0), (Engine::Color32{0, 0, 255, 255}));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find(folder + "01.png"), std::string::npos) << log.errors[0];
}

TEST(IngredientSettingsTest, AbsentFrameSetGivesNoFramesAndAnError) {
    TestSupport::TempDir dir;
    Ingredient kiwi(IngredientType::Kiwi, 0, IngredientImage());
    kiwi.SetStreamingAssetsPath(dir.Path() + "/streaming");
    ErrorLog log;
    // A frame set without a folder gives an empty list instead of an exception, and the one error
    // names the set so that it can be found.
    EXPECT_TRUE(kiwi.Sprites().empty());
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("kiwi_ingredient"), std::string::npos);
}

TEST(PlatformExtensionTest, EditorsCountAsAndroid) {
    EXPECT_EQ(PlatformExtension::RuntimeOrEditor(RuntimePlatform::WindowsEditor), RuntimePlatform::Android);
    EXPECT_EQ(PlatformExtension::RuntimeOrEditor(RuntimePlatform::OSXEditor), RuntimePlatform::Android);
    EXPECT_EQ(PlatformExtension::RuntimeOrEditor(RuntimePlatform::LinuxEditor), RuntimePlatform::Android);
    // A real device platform passes through unchanged; the mapping to Android applies to the
    // editors.
    EXPECT_EQ(PlatformExtension::RuntimeOrEditor(RuntimePlatform::IPhonePlayer),
              RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(PlatformExtension::FromEngineName("Linux"), RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(PlatformExtension::FromEngineName("Android"), RuntimePlatform::Android);
    EXPECT_EQ(PlatformExtension::FromEngineName("iOS"), RuntimePlatform::IPhonePlayer);
    // A round trip for the running host: engine name to enum and back to a folder name must give
    // the same text, otherwise frames would be looked up in a folder of another name.
    EXPECT_EQ(PlatformExtension::FolderName(PlatformExtension::FromEngineName(Engine::RuntimePlatformName())),
              Engine::RuntimePlatformName());
    // Pins the number itself, so reordering or inserting enumerators cannot shift it unnoticed.
    EXPECT_EQ(static_cast<int>(RuntimePlatform::Android), 11);
}

// ---------------------------------------------------------------------------------------------
// Level and match tables.

struct LevelCase {
    std::vector<int> rows;  // Level of each row, in table order
    std::uint32_t level;
    int expectedRow;  // index of the row used, -1 for none
};

// One set of cases drives both tables, because LevelSettings and MatchSettings have to choose the
// same row for the same level.
class LevelLookUp : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelLookUp, LastQualifyingRowInTableOrder) {
    const LevelCase& c = GetParam();
    std::vector<LevelSetting> levelRows;
    std::vector<MatchSettings::LevelSetting> matchRows;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        // The row number is folded into the maximum count, which keeps it within 1 to 5: row 0
        // gets 1, row 4 gets 5 and row 5 would start again at 1.
        levelRows.emplace_back(c.rows[i], std::vector<float>{}, 1, static_cast<std::uint8_t>(i % 5 + 1));
        // The threshold identifies its row: row 0 carries 0.1 and row 2 carries 0.3. The check
        // below computes the expected value from the same formula.
        matchRows.emplace_back(c.rows[i], 0.1f * static_cast<float>(i + 1));
    }
    const LevelSettings levels(levelRows);
    const MatchSettings match(matchRows);
    const LevelSetting* row = levels[c.level];
    const std::optional<float> threshold = match[c.level];
    if (c.expectedRow < 0) {
        EXPECT_EQ(row, nullptr);
        EXPECT_FALSE(threshold.has_value());
    } else {
        ASSERT_NE(row, nullptr);
        // Addresses are compared, so two rows with equal contents would still be told apart. The
        // expected row is taken from the table itself, not from levelRows, since the table holds
        // its own rows.
        EXPECT_EQ(row, &levels.Levels()[c.expectedRow]);
        ASSERT_TRUE(threshold.has_value());
        EXPECT_FLOAT_EQ(*threshold, 0.1f * static_cast<float>(c.expectedRow + 1));
    }
}

constexpr std::uint32_t kMaxLevel = std::numeric_limits<std::uint32_t>::max();
constexpr int kIntMax = std::numeric_limits<int>::max();

// A row qualifies when its level is not above the one asked for. With rows 1, 5 and 10, level 4
// admits only row 0, while level 250 admits all three and takes row 2. The extreme cases guard the
// mix of signed rows and unsigned levels: -1 converted to unsigned would become the largest value
// and never qualify at level 0, and the largest level converted to a signed int would turn
// negative and match no positive row.
INSTANTIATE_TEST_SUITE_P(
    Tables, LevelLookUp,
    ::testing::Values(LevelCase{{1, 5, 10}, 4, 0}, LevelCase{{1, 5, 10}, 5, 1}, LevelCase{{1, 5, 10}, 250, 2},
                      LevelCase{{1, 5, 10}, 1, 0}, LevelCase{{1, 5, 10}, 0, -1}, LevelCase{{5, 10}, 4, -1},
                      // Unsorted: the later row with the lower level wins everywhere.
                      LevelCase{{10, 1}, 1, 1}, LevelCase{{10, 1}, 10, 1}, LevelCase{{10, 1}, 500, 1},
                      LevelCase{{10, 1}, 0, -1},
                      // Negative rows always qualify.
                      LevelCase{{-1}, 0, 0}, LevelCase{{-1}, kMaxLevel, 0}, LevelCase{{3, -1}, 7, 1},
                      // Levels beyond the signed range still compare correctly.
                      LevelCase{{1, kIntMax}, kMaxLevel, 1},
                      LevelCase{{1, kIntMax}, static_cast<std::uint32_t>(kIntMax) - 1, 0},
                      LevelCase{{1, kIntMax}, static_cast<std::uint32_t>(kIntMax), 1}));

TEST(LevelSettingsTest, TableIsReadInAuthoredOrderWithoutSorting) {
    const auto levels =
        LevelSettings::FromJson(SettingsNode::Parse("LevelSettings.json", R"({"_levelSettings": [
        {"_level": 10, "_probability": [], "_minIngredientCount": 3, "_maxIngredientCount": 4},
        {"_level": 1, "_probability": [0.4, 1.0], "_minIngredientCount": 1, "_maxIngredientCount": 5}]})"));
    ASSERT_EQ(levels->Levels().size(), 2u);
    EXPECT_EQ(levels->Levels()[0].Level(), 10);
    // Both rows qualify at level 20 and the later one wins, though its level is lower. Had the
    // table been sorted by level, the row of level 10 with its empty list would have been
    // returned.
    EXPECT_EQ((*levels)[20]->Probability(), (std::vector<float>{0.4f, 1.0f}));
}

TEST(LevelSettingsTest, RecordsAndConstants) {
    // The percentage may be left out, and is then 0.
    EXPECT_EQ(LevelComplete(false).Percent(), 0);
    EXPECT_FALSE(LevelComplete(false).Win());
    EXPECT_EQ(LevelComplete(true, 87).Percent(), 87);
    // A row that sets nothing allows the full range of goal sizes.
    const LevelSetting row;
    EXPECT_EQ(row.MinIngredientCount(), LevelSettings::MIN_INGREDIENT_PER_LEVEL);
    EXPECT_EQ(row.MaxIngredientCount(), LevelSettings::MAX_INGREDIENT_PER_LEVEL);
    EXPECT_FLOAT_EQ(LevelSettings::MIN_INGREDIENT_PROBABILITY, 0.2f);

    const auto apple = MakeIngredient(IngredientType::Apple);
    // The number is written in its shortest form: 0.35 without the digits of its binary
    // approximation, and a whole 1 without a decimal point.
    EXPECT_EQ(GoalConfig(apple, 0.35f).ToString(), "Apple - 0.35");
    EXPECT_EQ(GoalConfig(MakeIngredient(IngredientType::BolgPepper), 1.0f).ToString(), "BolgPepper - 1");
    EXPECT_EQ(GoalConfig(apple, 0.7f).ToString(), "Apple - 0.7");
}

// The fill level is written in short decimals; the exponent form only below 1e-4.
TEST(LevelSettingsTest, GoalTextFormOfSmallAndLongFillLevels) {
    const auto kiwi = MakeIngredient(IngredientType::Kiwi);
    // The boundary needs care. The float 0.0001 is stored slightly below 1e-4, yet it has to print
    // in decimals, so comparing the stored value with an exact 1e-4 would choose the wrong form.
    // Exponents use a capital E and two digits. The last case shows that the short form still
    // keeps the digits that tell a float from its neighbour 1.
    const std::pair<float, const char*> cases[] = {
        {0.f, "Kiwi - 0"},          {0.2f, "Kiwi - 0.2"},          {0.001f, "Kiwi - 0.001"},
        {0.0005f, "Kiwi - 0.0005"}, {0.0001f, "Kiwi - 0.0001"},    {0.00012f, "Kiwi - 0.00012"},
        {0.00001f, "Kiwi - 1E-05"}, {9.99e-5f, "Kiwi - 9.99E-05"}, {1.0000001f, "Kiwi - 1.0000001"},
    };
    for (const auto& [persent, text] : cases) EXPECT_EQ(GoalConfig(kiwi, persent).ToString(), text);
}

// ---------------------------------------------------------------------------------------------
// Visual settings.

TabSettings Tab(TabType tab, std::uint32_t level, std::string background = "") {
    // Each sprite is named after its role and has no texture, so a test can read from the name
    // which one a look-up picked.
    auto sprite = [](std::string name) { return Engine::MakeSprite(std::move(name), nullptr); };
    return TabSettings(tab, level, sprite("normal"), std::move(background),
                       Engine::Color{0.5f, 0.5f, 0.5f, 1.f}, sprite("disabled"),
                       StateSpriteConfig(sprite("right off"), sprite("right on")),
                       StateSpriteConfig(sprite("left off"), sprite("left on")));
}

TEST(VisualSettingsTest, NewAssetDefaults) {
    const VisualSettings s;
    EXPECT_EQ(s.BlobInGlass(), 335u);
    EXPECT_EQ(s.BlobDestroyedNotification(), 10u);
    EXPECT_FLOAT_EQ(s.DropSpawnDelay(), 0.05f);
    EXPECT_FLOAT_EQ(s.SpeedIncreaseDelay(), 1.f);
    EXPECT_EQ(s.FreeHintLevel(), 3);
    EXPECT_EQ(s.TutorialLevel(), 3);
    EXPECT_EQ(s.FreeIngredientHintLevel(), 3);
    EXPECT_FLOAT_EQ(s.JuiceMultiplier(), 1.5f);
    EXPECT_FLOAT_EQ(s.SidePanelDelay(), 3.f);
    EXPECT_EQ(s.RvHintReward(), 2);
    EXPECT_EQ(s.IngredientPanelSetting().IngredientPerPage(), 4);
    // The tab list is the one part without a default: it stays empty until SetTabSettings fills
    // it.
    EXPECT_TRUE(s.TabSettings().empty());
}

TEST(VisualSettingsTest, TabMapAndBackgrounds) {
    auto atlas = std::make_shared<Engine::SpriteAtlas>("backgrounds");
    atlas->Add(Engine::MakeSprite("bg_fruits", nullptr));
    VisualSettings s;
    s.SetSpriteAtlas(atlas);
    // Berries are given before Fruits, so position in the list and tab number disagree. The
    // look-up has to go by tab, and it returns the element stored in the list rather than a copy.
    s.SetTabSettings({Tab(TabType::Berries, 8, "bg_berries"), Tab(TabType::Fruits, 1, "bg_fruits")});
    EXPECT_EQ(s.GetTabSettings(TabType::Berries).Level(), 8u);
    EXPECT_EQ(&s.GetTabSettings(TabType::Fruits), &s.TabSettings()[1]);
    ASSERT_NE(s.GetBackgroundSprite(TabType::Fruits), nullptr);
    EXPECT_EQ(s.GetBackgroundSprite(TabType::Fruits)->name, "bg_fruits(Clone)");
    EXPECT_EQ(s.GetBackgroundSprite(TabType::Berries), nullptr) << "the atlas lacks bg_berries";
    // Despite its name, this call returns the tab's colour, not a sprite.
    EXPECT_EQ(s.GetCarouselBackgroundSprite(TabType::Berries), (Engine::Color{0.5f, 0.5f, 0.5f, 1.f}));
    // A tab that was never set throws, so callers cannot use this look-up to ask whether a tab
    // exists.
    EXPECT_THROW(s.GetTabSettings(TabType::Vegetables), std::out_of_range);
    // Two entries for the same tab are rejected, since the map could hand out only one of them.
    EXPECT_THROW(s.SetTabSettings({Tab(TabType::Fruits, 1), Tab(TabType::Fruits, 2)}), std::invalid_argument);

    // Availability written into an entry is what the map hands out.
    s.SetTabSettings({Tab(TabType::Fruits, 1), Tab(TabType::Vegetables, 5), Tab(TabType::Berries, 8)});
    // The write goes through the returned reference into the stored list, where Vegetables stand
    // at index 1. A look-up that returned a copy would lose the flag.
    s.GetTabSettings(TabType::Vegetables).SetAvailable(true);
    EXPECT_TRUE(s.TabSettings()[1].Available());
    EXPECT_EQ(s.GetTabSettings(TabType::Vegetables).GetTabRightShadowSprite(true)->name, "right on");
    EXPECT_EQ(s.GetTabSettings(TabType::Vegetables).GetTabRightShadowSprite(false)->name, "right off");
    EXPECT_EQ(s.GetTabSettings(TabType::Vegetables).GetTabLeftShadowSprite(true)->name, "left on");
    EXPECT_EQ(s.GetTabSettings(TabType::Vegetables).GetTabLeftShadowSprite(false)->name, "left off");
}

TEST(VisualSettingsTest, StateConfigsPickByFlag) {
    const StateSpriteConfig sprites(Engine::MakeSprite("off", nullptr), Engine::MakeSprite("on", nullptr));
    EXPECT_EQ(sprites[true]->name, "on");
    EXPECT_EQ(sprites[false]->name, "off");
    // The argument order is the reverse of the sprite pair above: here the colour for true comes
    // first, while StateSpriteConfig takes the sprite for false first. Swapping the arguments
    // still compiles.
    const StateColorConfig colours(Engine::Color{1, 1, 1, 1}, Engine::Color{0, 0, 0, 1});
    EXPECT_EQ(colours[true], (Engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(colours[false], (Engine::Color{0, 0, 0, 1}));
    // One flag drives both parts: the background comes from the sprite pair and the text colour
    // from the colour pair.
    const WinWindowRVAvailableSetting win(sprites, colours);
    EXPECT_EQ(win.GetBackground(true)->name, "on");
    EXPECT_EQ(win.GetTextColor(false), (Engine::Color{0, 0, 0, 1}));
}

// ---------------------------------------------------------------------------------------------
// Sprite storage and store catalogue.

TEST(SpriteStorageTest, LooksUpAtlasCopiesByTheirPlainName) {
    auto first = std::make_shared<Engine::SpriteAtlas>("first");
    first->Add(Engine::MakeSprite("glass_star", nullptr));
    // Both atlases hold this name, but only this sprite has a texture, which later shows which
    // atlas answered.
    first->Add(Engine::MakeSprite("shared", Engine::Texture::White()));
    first->Add(Engine::MakeSprite("odd(Clone)", nullptr));
    auto second = std::make_shared<Engine::SpriteAtlas>("second");
    second->Add(Engine::MakeSprite("shared", nullptr));
    second->Add(Engine::MakeSprite("bg_snow", nullptr));
    const SpriteStorage storage({first, second});

    ASSERT_NE(storage["glass_star"], nullptr);
    EXPECT_EQ(storage["glass_star"]->name, "glass_star(Clone)");
    EXPECT_NE(storage["bg_snow"], nullptr);
    // The suffix belongs to the copy, not to the name searched for. Asking with the name read from
    // a returned sprite therefore finds nothing, unless the original was itself named that way.
    EXPECT_EQ(storage["glass_star(Clone)"], nullptr);
    // A sprite whose own name ends in "(Clone)" is found by that name.
    ASSERT_NE(storage["odd(Clone)"], nullptr);
    // The copy gains a second suffix, so just one may be taken off when names are matched.
    // Stripping both would file it under "odd" and this look-up would fail.
    EXPECT_EQ(storage["odd(Clone)"]->name, "odd(Clone)(Clone)");
    // The first atlas holding a name wins.
    EXPECT_EQ(storage["shared"]->texture, Engine::Texture::White());
    EXPECT_EQ(storage[""], nullptr);
    EXPECT_EQ(storage["missing"], nullptr);
}

TEST(StoreConfigTest, LookUpsByKindAndId) {
    TestSupport::TempDir dir;
    Engine::Assets assets(dir.Path());
    // The atlas lists are empty, so the store can be read against an empty assets folder and the
    // test concerns the look-ups alone.
    const auto store = StoreConfig::FromJson(SettingsNode::Parse("StoreConfig.json", R"({
        "_configs": [
          {"_storeType": "Glasses", "_storeLots": [{"_id": "a", "_price": 0}, {"_id": "b", "_price": 10}],
           "_mainSprites": {"_atlases": []}, "_lotSprites": {"_atlases": []}},
          {"_storeType": "Glasses", "_storeLots": [{"_id": "c", "_price": 5}],
           "_mainSprites": {"_atlases": []}, "_lotSprites": {"_atlases": []}}],
        "_items": 6})"),
                                             assets);
    EXPECT_EQ(store->Items(), 6);
    EXPECT_EQ((*store)[StoreType::Backgrounds], nullptr);
    const Config* glasses = (*store)[StoreType::Glasses];
    ASSERT_EQ(glasses, &store->Configs()[0]) << "the first config of a kind wins";
    ASSERT_NE((*glasses)["b"], nullptr);
    EXPECT_EQ((*glasses)["b"]->Price(), 10);
    // Lots of a second config of the same kind are not merged into the first, so "c" cannot be
    // reached through the kind.
    EXPECT_EQ((*glasses)["c"], nullptr);
    // Ids are matched with their case.
    EXPECT_EQ((*glasses)["B"], nullptr);
}

// ---------------------------------------------------------------------------------------------
// Event tables and the rest.

TEST(EventTablesTest, FirstEntryForAnEventWins) {
    // Click is listed twice with different clips, so the result shows which entry was used.
    const SoundConfig sound("sounds/squeeze.wav", {{GameEvent::Click, "sounds/click.wav"},
                                                   {GameEvent::Click, "sounds/other.wav"},
                                                   {GameEvent::LevelWin, "sounds/win.wav"}});
    EXPECT_EQ(sound[GameEvent::Click], "sounds/click.wav");
    EXPECT_EQ(sound[GameEvent::LevelWin], "sounds/win.wav");
    EXPECT_EQ(sound[GameEvent::LevelFailed], "");

    const HapticConfig haptics({{GameEvent::TabUnlock, HapticType::None},
                                {GameEvent::TabUnlock, HapticType::HeavyImpact},
                                {GameEvent::FillGlass, HapticType::LightImpact}});
    EXPECT_EQ(haptics[GameEvent::TabUnlock], HapticType::None) << "pattern None is an entry, not a miss";
    EXPECT_EQ(haptics[GameEvent::FillGlass], HapticType::LightImpact);
    // An event without an entry gives no value, which keeps it distinct from an entry that asks
    // for the pattern None.
    EXPECT_EQ(haptics[GameEvent::RouletteWon], std::nullopt);
    EXPECT_EQ(Sdk::HapticPatternName(HapticType::MediumImpact), "MediumImpact");
}

TEST(EventTablesTest, EventsAreStoredByNumber) {
    TestSupport::TempDir dir;
    Engine::Assets assets(dir.Path());
    ErrorLog quiet;
    // The asset stores the event as a number, here 45 for RouletteWon, so renumbering the enum
    // would silently attach authored sounds to other events. The clip is not in the temporary
    // folder, but its path is still kept.
    const auto sound =
        SoundConfig::FromJson(SettingsNode::Parse("SoundConfig.json", R"({"_smoothieSound": "sounds/s.wav",
            "_soundSettings": [{"_gameEvent": 45, "_audioClip": "sounds/r.wav"}]})"),
                              assets);
    EXPECT_EQ((*sound)[GameEvent::RouletteWon], "sounds/r.wav");
    // In the haptic table the event is likewise a number, 51 here, while the pattern is stored by
    // name.
    const auto haptics = HapticConfig::FromJson(SettingsNode::Parse(
        "HapticConfig.json", R"({"_haptics": [{"_gameEvent": 51, "_hapticType": "Selection"}]})"));
    EXPECT_EQ((*haptics)[GameEvent::BlobDestroyedNotification], HapticType::Selection);
}

TEST(ShopSettingsTest, LotsOfOtherPlatformsNeverAppear) {
    // A lot for another platform stands between the two Android lots, so the result also shows
    // that filtering keeps the authored order: 50, then 90.
    const ShopSettings shop({{PriceType::RV, 1.0, 50, RuntimePlatform::Android},
                             {PriceType::RV, 1.0, 70, RuntimePlatform::IPhonePlayer},
                             {PriceType::RV, 2.0, 90, RuntimePlatform::Android}});
    const auto android = shop.ShopLotsFor(RuntimePlatform::Android);
    ASSERT_EQ(android.size(), 2u);
    EXPECT_EQ(android[0].Count(), 50);
    EXPECT_EQ(android[1].Count(), 90);
    // A platform without lots of its own gets an empty list; there is no fallback to another
    // platform's lots.
    EXPECT_TRUE(shop.ShopLotsFor(RuntimePlatform::LinuxPlayer).empty());
    const auto running = PlatformExtension::GetRuntimeOrEditorPlatform();
    // The plain list must match the filter applied for the running platform. Where that platform
    // has no lots here, both sizes are 0 and the check still holds.
    EXPECT_EQ(shop.ShopLots().size(), shop.ShopLotsFor(running).size());
}

TEST(RouletteConfigTest, SectorBackgroundsComeFromTheAtlasByColourName) {
    auto atlas = std::make_shared<Engine::SpriteAtlas>("wheel");
    // A background is found by the colour followed by " sector". The sprite below is named just
    // "blue", so it does not match the blue item.
    atlas->Add(Engine::MakeSprite("red sector", nullptr));
    atlas->Add(Engine::MakeSprite("blue", nullptr));
    RouletteConfig config;
    // Red appears twice, before and after the item that fails, so the test also shows that sectors
    // can share a sprite and that a miss does not stop the loop.
    config.SetRouletteItems({RouletteItem("red", 10, nullptr, nullptr),
                             RouletteItem("blue", 20, nullptr, nullptr),
                             RouletteItem("red", 30, nullptr, nullptr)});
    ErrorLog log;
    config.LoadBackgrounds(atlas);
    // Exactly one error for three items, so neither red sector logged anything. The blue item is
    // left with a null background.
    EXPECT_EQ(log.errors, std::vector<std::string>{"Null background: "});
    ASSERT_NE(config.RouletteItems()[0].Background(), nullptr);
    EXPECT_EQ(config.RouletteItems()[0].Background()->name, "red sector(Clone)");
    EXPECT_EQ(config.RouletteItems()[1].Background(), nullptr);
    EXPECT_NE(config.RouletteItems()[2].Background(), nullptr);
}

TEST(RouletteConfigTest, NewAssetDefaults) {
    const RouletteConfig config;
    EXPECT_FLOAT_EQ(config.RotationDuration(), 3.f);
    EXPECT_FLOAT_EQ(config.ShowRewardDelay(), 1.f);
    EXPECT_EQ(config.Rotate(), 3);
    EXPECT_EQ(AdsConfig().BannerMinLevel(), 3);
}

// The json field holds the raw text of the value, so a string form carries its own quotes while an
// array has none.
struct ColourCase {
    std::string json;
    Engine::Color expected;
};

class ColourForms : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourForms, Read) {
    // The text is inserted as it stands, which lets one test body cover strings and arrays alike.
    const auto node = SettingsNode::Parse("c.json", "{\"c\": " + GetParam().json + "}");
    EXPECT_EQ(node["c"].Color(), GetParam().expected);
}

// Each pair of hex digits is divided by 255, so 80 gives 128/255, about 0.502, and digits may be
// in either case. Array components are taken as they are. A colour without a fourth component is
// opaque in both forms, while an explicit alpha of 0 is kept and not mistaken for an absent one.
INSTANTIATE_TEST_SUITE_P(Settings, ColourForms,
                         ::testing::Values(ColourCase{R"("#FF0000")", {1, 0, 0, 1}},
                                           ColourCase{R"("#00ff0080")", {0, 1, 0, 128.f / 255.f}},
                                           ColourCase{"[0.5, 0.25, 1]", {0.5f, 0.25f, 1, 1}},
                                           ColourCase{"[0, 0, 0, 0]", {0, 0, 0, 0}}));

}  // namespace
