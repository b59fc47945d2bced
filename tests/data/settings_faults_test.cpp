// A settings asset that cannot be used stops loading with one line naming the file and the field.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "data/AdNetworkSettings.h"
#include "data/AdsConfig.h"
#include "data/CrossPromotionConfig.h"
#include "data/DailyRewardConfig.h"
#include "data/HapticConfig.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/NotificationSettings.h"
#include "data/RouletteConfig.h"
#include "data/SettingsReader.h"
#include "data/ShopSettings.h"
#include "data/SoundConfig.h"
#include "data/StoreConfig.h"
#include "data/VisualSettings.h"
#include "platform/engine/Assets.h"
#include "support/BuildPaths.h"
#include "support/SettingsSupport.h"
#include "support/TempDir.h"

using namespace Data;
using Json = nlohmann::ordered_json;

namespace {

// Maps an asset name to a call of its loader. The key is also the file name without its extension,
// so one string in a case selects both the file to damage and the code that reads it. The loaded
// object is dropped, because the fault tests look only at the exception. A case for a new asset
// needs an entry here, otherwise at() throws.
const std::map<std::string, std::function<void(Engine::Assets&)>>& Loaders() {
    static const std::map<std::string, std::function<void(Engine::Assets&)>> loaders = {
        {"VisualSettings", [](Engine::Assets& a) { VisualSettings::Load(a); }},
        {"IngredientSettings", [](Engine::Assets& a) { IngredientSettings::Load(a); }},
        {"LevelSettings", [](Engine::Assets& a) { LevelSettings::Load(a); }},
        {"MatchSettings", [](Engine::Assets& a) { MatchSettings::Load(a); }},
        {"ShopSettings", [](Engine::Assets& a) { ShopSettings::Load(a); }},
        {"SoundConfig", [](Engine::Assets& a) { SoundConfig::Load(a); }},
        {"AdsConfig", [](Engine::Assets& a) { AdsConfig::Load(a); }},
        {"HapticConfig", [](Engine::Assets& a) { HapticConfig::Load(a); }},
        {"StoreConfig", [](Engine::Assets& a) { StoreConfig::Load(a); }},
        {"DailyRewardConfig", [](Engine::Assets& a) { DailyRewardConfig::Load(a); }},
        {"NotificationSettings", [](Engine::Assets& a) { NotificationSettings::Load(a); }},
        {"RouletteConfig", [](Engine::Assets& a) { RouletteConfig::Load(a); }},
        {"CrossPromotionConfig", [](Engine::Assets& a) { CrossPromotionConfig::Load(a); }},
        {"AttributionConfig", [](Engine::Assets& a) { AttributionConfig::Load(a); }},
        {"AdNetworkSettings", [](Engine::Assets& a) { AdNetworkSettings::Load(a); }},
    };
    return loaders;
}

// Reads the shipped asset from the source tree. The cases therefore start from real content, and
// their row numbers and quoted ids must be kept in step with those files.
Json Authored(const std::string& name) {
    return SettingsTest::ReadJson(std::string(BLENDORA_SOURCE_DIR) + "/assets/settings/" + name + ".json");
}

// One broken asset and the message it must cause. The fields are filled by position, both in Edit
// and in the list of cases, so their order matters.
struct FaultCase {
    std::string label;
    std::string asset;
    // The file is the authored asset changed by `edit`; `text` replaces it; neither: no file.
    std::function<void(Json&)> edit;
    // Raw text serves the faults that cannot be made by editing a parsed document, such as broken
    // syntax, a number that overflows or nesting that is too deep.
    std::optional<std::string> text;
    // Written from the top of the document with indexes from 0, as in
    // _configs[1]._storeLots[0]._price. Faults of the file as a whole use (document). For a
    // duplicate it names the later entry, and the problem text names the earlier one.
    std::string path;     // field path in the message
    // For a range fault this repeats the value and both limits: 70000 for a price gives "70000 is
    // out of range 0..65535".
    std::string problem;  // the problem, or its beginning when `prefixOnly`
    bool prefixOnly = false;
};

// Googletest finds this function by argument lookup, so it has to stay in the namespace of
// FaultCase. Failures then show the label instead of a dump of the object's bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.label;
}

// Builds the common kind of case, an authored asset with one change. It leaves text empty, which
// makes the test take the edit branch.
FaultCase Edit(std::string label, std::string asset, std::function<void(Json&)> edit, std::string path,
               std::string problem, bool prefixOnly = false) {
    return {std::move(label), std::move(asset),   std::move(edit), std::nullopt,
            std::move(path),  std::move(problem), prefixOnly};
}

class SettingsFault : public ::testing::TestWithParam<FaultCase> {};

// Writes the damaged file into a fresh folder, runs the loader picked by the asset name, and
// compares the text of the SettingsError with the expected line. An exception of another type is
// not caught here, so googletest reports it as a failure.
TEST_P(SettingsFault, OneLineNamesTheFileAndTheField) {
    const FaultCase& c = GetParam();
    TestSupport::TempDir dir;
    // Follows the layout of the real asset folder, settings/<asset>.json under the root, since
    // Assets is given only the root.
    const std::string file = dir.Path() + "/settings/" + c.asset + ".json";
    // Text is tested first and so wins over an edit. When neither is set nothing is written, and
    // that is how the MissingFile case gets its missing file.
    if (c.text) {
        SettingsTest::WriteText(file, *c.text);
    } else if (c.edit) {
        // Each case parses its own copy, so an edit cannot leak into another case.
        Json json = Authored(c.asset);
        c.edit(json);
        SettingsTest::WriteJson(file, json);
    }
    // Created only after the file is in place, so the loader sees the finished folder.
    Engine::Assets assets(dir.Path());
    SettingsTest::ErrorLog quiet;  // the temp folder has no art
    try {
        Loaders().at(c.asset)(assets);
        // Reached only if the loader returned normally. FAIL records a fatal failure and leaves
        // the test.
        FAIL() << "loaded without an error";
    } catch (const SettingsError& e) {
        const std::string message = e.what();
        // File, field path and problem are joined by a colon and a space. For MissingField the
        // line is the file path followed by ": _items: missing field".
        const std::string expected = file + ": " + c.path + ": " + c.problem;
        // Only the start is compared where the case leaves out the end of the message, as with the
        // details after a JSON parse error. If the message is shorter than expected, substr
        // returns all of it, so the comparison fails without throwing.
        if (c.prefixOnly)
            EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
        else
            EXPECT_EQ(message, expected);
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        // The limit is on the whole message, so the path of the temporary folder counts towards it
        // as well.
        EXPECT_LE(message.size(), 403u) << "a long value is quoted by a short prefix only";
    }
}

// Each row gives a label, an asset, the damage, the field path and the problem. The labels become
// test names through the lambda at the end, so they must be unique and made of letters, digits or
// underscores. Rows with a duplicate depend on shipped content: IngredientListedTwice expects
// Apple at _fruitIngredientGroup[1], and StoreIdUsedTwice expects bg_beach at
// _configs[0]._storeLots[1], so reordering those assets means updating the rows here.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsFault,
    ::testing::Values(
        FaultCase{"MissingFile", "VisualSettings", nullptr, std::nullopt, "(document)", "file not found"},
        FaultCase{"MalformedJson", "StoreConfig", nullptr, std::string("{\"_items\": 9,\n \"_configs\": [}"),
                  "(document)", "malformed JSON: parse error at line 2", true},
        FaultCase{"NumberTooLargeForAnyType", "DailyRewardConfig", nullptr,
                  std::string("{\"_slots\": [{\"_rewardType\": 1" + std::string(400, '1') + "}]}"),
                  "(document)", "malformed JSON: number overflow", true},
        FaultCase{"NotAnObject", "AdsConfig", nullptr, std::string("[1, 2]"), "(document)",
                  "expected an object, found an array"},
        Edit(
            "PlainHttpToARemoteServer", "CrossPromotionConfig", [](Json& j) { j["_scheme"] = "http"; },
            "_scheme", "expected \"https\" (\"http\" only for a server on this machine)"),
        Edit(
            "HostWithAPath", "CrossPromotionConfig", [](Json& j) { j["_host"] = "evil.example/x?y"; },
            "_host", "expected a host name with an optional port"),
        Edit(
            "AttributionKeyNotEchoed", "AttributionConfig",
            [](Json& j) { j["_apiKey"] = "SECRETKEY123lower"; }, "_apiKey",
            "expected 32 upper-case letters and digits"),
        Edit(
            "MissingField", "StoreConfig", [](Json& j) { j.erase("_items"); }, "_items", "missing field"),
        Edit(
            "MissingNestedField", "StoreConfig",
            [](Json& j) { j["_configs"][1]["_storeLots"][0].erase("_price"); },
            "_configs[1]._storeLots[0]._price", "missing field"),
        Edit(
            "WrongType", "StoreConfig",
            [](Json& j) { j["_configs"][1]["_storeLots"][0]["_price"] = "cheap"; },
            "_configs[1]._storeLots[0]._price", "expected an integer, found a string"),
        Edit(
            "FractionForAnInteger", "VisualSettings", [](Json& j) { j["_blobInGlass"] = 335.5; },
            "_blobInGlass", "expected an integer, found a number"),
        Edit(
            "OutOfRange", "StoreConfig", [](Json& j) { j["_configs"][0]["_storeLots"][2]["_price"] = 70000; },
            "_configs[0]._storeLots[2]._price", "70000 is out of range 0..65535"),
        Edit(
            "NegativeUnsigned", "DailyRewardConfig", [](Json& j) { j["_slots"][1]["_count"] = -1; },
            "_slots[1]._count", "-1 is out of range 0..65535"),
        Edit(
            "NumberOutOfRange", "MatchSettings", [](Json& j) { j["_levelSettings"][2]["_match"] = 1.5; },
            "_levelSettings[2]._match", "1.5 is out of range 0..1"),
        Edit(
            "WrongColour", "IngredientSettings",
            [](Json& j) { j["_berriesGroup"][3]["_ingredientImage"]["_juiceColor"] = "#12345"; },
            "_berriesGroup[3]._ingredientImage._juiceColor",
            "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"#12345\""),
        Edit(
            "UnknownTabName", "VisualSettings", [](Json& j) { j["_tabSettings"][1]["_tab"] = "Veggies"; },
            "_tabSettings[1]._tab", "unknown TabType name \"Veggies\""),
        Edit(
            "UnknownIngredientName", "IngredientSettings",
            [](Json& j) { j["_vegetablesGroup"][0]["_ingredientType"] = "Potato"; },
            "_vegetablesGroup[0]._ingredientType", "unknown IngredientType name \"Potato\""),
        Edit(
            "UnknownStoreType", "StoreConfig", [](Json& j) { j["_configs"][0]["_storeType"] = "Hats"; },
            "_configs[0]._storeType", "unknown StoreType name \"Hats\""),
        Edit(
            "UnknownRewardType", "DailyRewardConfig", [](Json& j) { j["_slots"][0]["_rewardType"] = "Gems"; },
            "_slots[0]._rewardType", "unknown RewardType name \"Gems\""),
        Edit(
            "UnknownPlatform", "ShopSettings",
            [](Json& j) { j["_shopLots"][0]["_runtimePlatform"] = "Amiga"; }, "_shopLots[0]._runtimePlatform",
            "unknown RuntimePlatform name \"Amiga\""),
        Edit(
            "UnknownHapticPattern", "HapticConfig", [](Json& j) { j["_haptics"][2]["_hapticType"] = "Buzz"; },
            "_haptics[2]._hapticType", "unknown HapticType name \"Buzz\""),
        Edit(
            "UnknownGameEventNumber", "SoundConfig",
            [](Json& j) { j["_soundSettings"][0]["_gameEvent"] = 28; }, "_soundSettings[0]._gameEvent",
            "unknown GameEvent value 28"),
        Edit(
            "GameEventByName", "HapticConfig",
            [](Json& j) { j["_haptics"][0]["_gameEvent"] = "LevelComplete"; }, "_haptics[0]._gameEvent",
            "expected an integer, found a string"),
        Edit(
            "TabListedTwice", "VisualSettings", [](Json& j) { j["_tabSettings"][2]["_tab"] = "Fruits"; },
            "_tabSettings[2]._tab", "Fruits is already listed at _tabSettings[0]"),
        Edit(
            "TabMissing", "VisualSettings", [](Json& j) { j["_tabSettings"].erase(1); }, "_tabSettings",
            "tab Vegetables is missing"),
        Edit(
            "IngredientListedTwice", "IngredientSettings",
            [](Json& j) { j["_berriesGroup"][4]["_ingredientType"] = "Apple"; },
            "_berriesGroup[4]._ingredientType", "Apple is already listed at _fruitIngredientGroup[1]"),
        Edit(
            "NoneIsNoIngredient", "IngredientSettings",
            [](Json& j) { j["_fruitIngredientGroup"][0]["_ingredientType"] = "None"; },
            "_fruitIngredientGroup[0]._ingredientType", "None is not an ingredient"),
        Edit(
            "StoreIdUsedTwice", "StoreConfig",
            [](Json& j) { j["_configs"][1]["_storeLots"][3]["_id"] = "bg_beach"; },
            "_configs[1]._storeLots[3]._id",
            "id \"bg_beach\" is already used at _configs[0]._storeLots[1]._id"),
        Edit(
            "NoStoreSlots", "StoreConfig", [](Json& j) { j["_items"] = 0; }, "_items",
            "0 is out of range 1..2147483647"),
        Edit(
            "NoFirstLevelRow", "LevelSettings",
            [](Json& j) {
                auto& rows = j["_levelSettings"];
                // Erasing comes first, so that rows[0] on the next line is the former second row.
                rows.erase(0);
                // Sets the level outright, so the case does not depend on which level the shipped
                // second row has. The fault concerns the list as a whole, hence the path without
                // an index.
                rows[0]["_level"] = 2;
            },
            "_levelSettings", "no row for level 1 or lower"),
        Edit(
            "NoFirstMatchRow", "MatchSettings", [](Json& j) { j["_levelSettings"][0]["_level"] = 2; },
            "_levelSettings", "no row for level 1 or lower"),
        Edit(
            "MinAboveMax", "LevelSettings",
            [](Json& j) {
                // The maximum of 3 lies within its allowed 1..5, so what is wrong is the relation
                // between the two fields. The message is placed on the minimum.
                j["_levelSettings"][5]["_minIngredientCount"] = 4;
                j["_levelSettings"][5]["_maxIngredientCount"] = 3;
            },
            "_levelSettings[5]._minIngredientCount", "is above _maxIngredientCount"),
        Edit(
            "RandomRowOfOneSize", "LevelSettings",
            [](Json& j) {
                // Equal counts pass the check that the minimum is not above the maximum, so this
                // reaches a separate rule: a random goal needs at least two sizes to choose from.
                // Here the message is placed on the maximum.
                j["_levelSettings"][4]["_minIngredientCount"] = 3;
                j["_levelSettings"][4]["_maxIngredientCount"] = 3;
            },
            "_levelSettings[4]._maxIngredientCount",
            "equals _minIngredientCount (3): a random goal needs two sizes", true),
        FaultCase{"NestedTooDeep", "LevelSettings", nullptr,
                  std::string("{\"_levelSettings\": [{\"_level\": ") + std::string(70000, '[') +
                      std::string(70000, ']') + ", \"_probability\": []}]}",
                  "(document)", "malformed JSON: nested deeper than 64 levels"},
        Edit(
            "LongValueIsQuotedShort", "IngredientSettings",
            [](Json& j) {
                // The expected text stops before the quoted value. Together with the length limit
                // in the test this shows that 100000 characters are cut down in the message.
                j["_berriesGroup"][3]["_ingredientImage"]["_juiceColor"] = std::string(100000, 'c');
            },
            "_berriesGroup[3]._ingredientImage._juiceColor", "expected a colour \"#RRGGBB\" or", true),
        Edit(
            "GoalTooLarge", "LevelSettings",
            [](Json& j) { j["_levelSettings"][6]["_maxIngredientCount"] = 6; },
            "_levelSettings[6]._maxIngredientCount", "6 is out of range 1..5"),
        Edit(
            "FixedGoalNotRising", "LevelSettings",
            [](Json& j) {
                // All three values lie within 0..1, so only their order is wrong. 0.3 does not
                // rise above the 0.35 before it, which is why the path ends in [1], the first
                // entry that breaks the rule.
                j["_levelSettings"][2]["_probability"] = Json::array({0.35, 0.3, 1.0});
            },
            "_levelSettings[2]._probability[1]",
            "fill levels must rise from layer to layer (and start above 0)"),
        Edit(
            "FixedGoalAboveFull", "LevelSettings",
            [](Json& j) { j["_levelSettings"][0]["_probability"] = Json::array({1.2}); },
            "_levelSettings[0]._probability[0]", "1.2 is out of range 0..1"),
        Edit(
            "NegativeDelay", "VisualSettings", [](Json& j) { j["_dropSpawnDelay"] = -0.1; },
            "_dropSpawnDelay", "-0.1 is out of range 0..3600"),
        Edit(
            "NoDropsPerGlass", "VisualSettings", [](Json& j) { j["_blobInGlass"] = 0; }, "_blobInGlass",
            "0 is out of range 1..4294967295"),
        Edit(
            "NoCarouselPage", "VisualSettings",
            [](Json& j) { j["_ingredientPanelSetting"]["_ingredientPerPage"] = 0; },
            "_ingredientPanelSetting._ingredientPerPage", "0 is out of range 1..2147483647"),
        Edit(
            "BadSpriteReference", "VisualSettings",
            [](Json& j) { j["_tabSettings"][0]["_normal"] = "tab_fruits"; }, "_tabSettings[0]._normal",
            "expected a sprite \"<atlas>/<sprite>\", found \"tab_fruits\""),
        Edit(
            "EmptyWheel", "RouletteConfig", [](Json& j) { j["_rouletteItems"] = Json::array(); },
            "_rouletteItems", "the wheel needs at least one sector"),
        Edit(
            "AdsKeyNotHex", "AdsConfig", [](Json& j) { j["_keyAndroid"] = "12345xyz"; }, "_keyAndroid",
            "expected 8 hexadecimal characters, found 8 characters that are not all hexadecimal"),
        Edit(
            "FillRateAboveOne", "AdNetworkSettings", [](Json& j) { j["_rewardedFillRate"] = 1.5; },
            "_rewardedFillRate", "1.5 is out of range 0..1"),
        Edit(
            "NegativeAdDelay", "AdNetworkSettings", [](Json& j) { j["_bannerLoadSeconds"] = -2; },
            "_bannerLoadSeconds", "-2 is out of range 0..600"),
        Edit(
            "EmptyCountdownText", "AdNetworkSettings", [](Json& j) { j["_countdownText"] = ""; },
            "_countdownText", "must not be empty"),
        Edit(
            "EmptyNotificationTitle", "NotificationSettings",
            [](Json& j) { j["_secondNotifications"][1]["_title"] = ""; }, "_secondNotifications[1]._title",
            "must not be empty"),
        Edit(
            "ArrayExpected", "ShopSettings", [](Json& j) { j["_shopLots"] = Json::object(); }, "_shopLots",
            "expected an array, found an object")),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.label; });

// Faults the game carries on with are logged in the same one-line form.
TEST(SettingsLoggedFaults, MissingArtIsLoggedAndLoadingGoesOn) {
    TestSupport::TempDir dir;
    // The atlas holds coin alone. The second wheel item must therefore use that sprite in the
    // shipped asset, or the checks on item 1 below would fail.
    SettingsTest::WriteAtlas(dir.Path(), "ui", {"coin"});
    Json json = Authored("RouletteConfig");
    // Only the first item is pointed at a sprite that does not exist, which leaves the second as
    // proof that loading went on past the fault.
    json["_rouletteItems"][0]["_currency"] = "ui/no_such_sprite";
    const std::string file = dir.Path() + "/settings/RouletteConfig.json";
    SettingsTest::WriteJson(file, json);
    Engine::Assets assets(dir.Path());
    // Has to exist before Load runs, because the errors are logged during loading.
    SettingsTest::ErrorLog log;
    const auto config = RouletteConfig::Load(assets);
    // A sprite that was not found is left as a null pointer, so code that uses Currency has to
    // expect null.
    EXPECT_EQ(config->RouletteItems()[0].Currency(), nullptr);
    // ASSERT instead of EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(config->RouletteItems()[1].Currency(), nullptr);
    // The loaded sprite's name carries the suffix "(Clone)", so a comparison with the bare name
    // from the atlas would fail.
    EXPECT_EQ(config->RouletteItems()[1].Currency()->name, "coin(Clone)");
    // Searches for one exact line instead of comparing the whole log, so other errors logged
    // during loading do not matter. The line has the same shape as the thrown ones: file, field
    // path, problem.
    EXPECT_NE(std::find(log.errors.begin(), log.errors.end(),
                        file + ": _rouletteItems[0]._currency: no sprite \"ui/no_such_sprite\""),
              log.errors.end());
}

}  // namespace
