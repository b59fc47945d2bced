/*
 * Checks texture painting, collection helpers, random offsets, positioning, particle start and
 * atlas sprites against small hand-worked tables and scenes. The texture tests build goal layers
 * from shared ingredients, paint them through ViewExtensions and read columns back from the bottom
 * row up, so colours and row order are compared exactly. Textures made by Generate and Get come
 * from a cache keyed by size, so calls with equal dimensions work on one object. The random tests
 * depend on seeding before each draw sequence. The atlas tests write PNG files to disk, build a
 * scene from JSON and watch the sprite on its image component.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/AtlasImage.h"
#include "data/CollectionExtensions.h"
#include "data/GoalTextureStorage.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/ViewExtensions.h"
#include "platform/engine/Components.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneReader.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

using Data::CollectionExtensions;
using Data::GoalConfig;
using Data::IngredientType;
using Data::ViewExtensions;
using Engine::Color32;

namespace {

using TestSupport::LogCapture;

constexpr Color32 APPLE{255, 0, 0, 255};
constexpr Color32 BANANA{255, 255, 0, 255};
// Alpha below 255 and a mid-range green make this the demanding colour: painting that forced full
// opacity, or lost precision converting to Engine::Color and back, would not match it.
constexpr Color32 KIWI{0, 128, 0, 200};
constexpr Color32 CLEAR{0, 0, 0, 0};

// The juice colour is what Generate paints for a layer, so a test can predict pixels from the
// constant passed here. It is stored as an Engine::Color, not as the 32-bit value.
Data::IngredientPtr MakeIngredient(IngredientType type, Color32 juice) {
    return std::make_shared<Data::Ingredient>(type, 0,
                                              Data::IngredientImage(Engine::Color::FromColor32(juice)));
}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// and every layer that uses it points at the same ingredient.
const Data::IngredientPtr& Apple() {
    static auto p = MakeIngredient(IngredientType::Apple, APPLE);
    return p;
}
const Data::IngredientPtr& Banana() {
    static auto p = MakeIngredient(IngredientType::Banana, BANANA);
    return p;
}
const Data::IngredientPtr& Kiwi() {
    static auto p = MakeIngredient(IngredientType::Kiwi, KIWI);
    return p;
}

// Column x of the texture, bottom row first.
std::vector<Color32> Column(const Engine::Texture& t, int x) {
    std::vector<Color32> out;
    for (int y = 0; y < t.Height(); ++y) out.push_back(t.GetPixel32(x, y));
    return out;
}

// The expectations fit this rule: row y stands for level y / height, and the first layer in the
// list whose end is strictly above that level paints it. With ends 0.3, 0.6 and 0.9 and four rows,
// levels 0 and 0.25 are kiwi, 0.5 is apple and 0.75 is banana. A level that no layer covers is
// clear.
TEST(GoalTexture, GenerateStripesBottomUp) {
    struct Case {
        const char* name;
        std::vector<GoalConfig> layers;
        std::vector<Color32> rows;  // bottom row first
    };
    const std::vector<Case> cases = {
        {"apple half, banana to the top",
         {{Apple(), 0.5f}, {Banana(), 1.0f}},
         {APPLE, APPLE, BANANA, BANANA}},
        {"banana ends at 0.75", {{Apple(), 0.5f}, {Banana(), 0.75f}}, {APPLE, APPLE, BANANA, CLEAR}},
        {"first layer in list order wins",
         {{Banana(), 1.0f}, {Apple(), 0.5f}},
         {BANANA, BANANA, BANANA, BANANA}},
        {"level exactly at a layer's end belongs above it",
         {{Apple(), 0.25f}, {Kiwi(), 0.5f}},
         {APPLE, KIWI, CLEAR, CLEAR}},
        {"three layers", {{Kiwi(), 0.3f}, {Apple(), 0.6f}, {Banana(), 0.9f}}, {KIWI, KIWI, APPLE, BANANA}},
        {"nothing above zero", {{Apple(), 0.f}}, {CLEAR, CLEAR, CLEAR, CLEAR}},
        {"a layer without an ingredient is empty",
         {{nullptr, 0.5f}, {Apple(), 1.f}},
         {CLEAR, CLEAR, APPLE, APPLE}},
    };
    for (const Case& c : cases) {
        // Each case reuses the cached 3 by 4 texture, so clear rows must be written, not just
        // skipped. The second case expects a clear top row right after the first one left banana
        // there.
        auto t = ViewExtensions::Generate(c.layers, 3, 4);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->Width(), 3);
        ASSERT_EQ(t->Height(), 4);
        // Stripes run the full width, so each column must show the same sequence.
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Column(*t, x), c.rows) << c.name << ", column " << x;
    }
}

TEST(GoalTexture, GenerateAcceptsSharedLayers) {
    std::vector<std::shared_ptr<GoalConfig>> layers = {std::make_shared<GoalConfig>(Kiwi(), 0.5f),
                                                       std::make_shared<GoalConfig>(Banana(), 1.f)};
    auto t = ViewExtensions::Generate(layers, 1, 4);
    EXPECT_EQ(Column(*t, 0), (std::vector<Color32>{KIWI, KIWI, BANANA, BANANA}));
}

// A texture returned by Generate stays current only until the next Generate of the same size,
// which repaints it for every holder.
TEST(GoalTexture, GeneratePaintsIntoTheCachedTextureOfItsSize) {
    const std::vector<GoalConfig> apple = {{Apple(), 1.f}};
    const std::vector<GoalConfig> banana = {{Banana(), 1.f}};
    auto first = ViewExtensions::Generate(apple, 7, 9);
    // The number has to be taken before the second call, because first and second turn out to be
    // the same object and would report the same version afterwards.
    const auto version = first->Version();
    auto second = ViewExtensions::Generate(banana, 7, 9);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, ViewExtensions::Get(7, 9));
    EXPECT_GT(second->Version(), version);  // uploaded again
    // Read through the older pointer on purpose: it now shows the banana picture.
    EXPECT_EQ(first->GetPixel32(3, 4), BANANA);
    // Width and height are not interchangeable in the cache key, so 9 by 7 gets its own texture.
    EXPECT_NE(ViewExtensions::Generate(apple, 9, 7), first);
}

// An empty list and a null list pointer are treated alike: the shared white texture comes back
// instead of null, and each call logs one error.
TEST(GoalTexture, GenerateWithoutLayersGivesWhite) {
    LogCapture log;
    const std::vector<GoalConfig> none;
    EXPECT_EQ(ViewExtensions::Generate(none, 4, 4), Engine::Texture::White());
    const std::vector<GoalConfig>* absent = nullptr;
    EXPECT_EQ(ViewExtensions::Generate(absent, 4, 4), Engine::Texture::White());
    EXPECT_EQ(log.errors, (std::vector<std::string>{"GoalVisualConfigs is null or empty",
                                                    "GoalVisualConfigs is null or empty"}));
}

TEST(GoalTexture, GetCachesOneTexturePerSize) {
    auto a = ViewExtensions::Get(100, 100);
    EXPECT_EQ(ViewExtensions::Get(100, 100), a);
    auto b = ViewExtensions::Get(100, 300);
    EXPECT_NE(b, a);
    EXPECT_EQ(ViewExtensions::Get(100, 300), b);
    EXPECT_NE(ViewExtensions::Get(300, 100), b);
    // Point filtering keeps the stripe edges hard when the texture is scaled, and clamping stops
    // the top and bottom rows from bleeding into each other.
    EXPECT_EQ(a->filterMode, Engine::FilterMode::Point);
    EXPECT_EQ(a->wrapMode, Engine::WrapMode::Clamp);
    // Create is never cached.
    auto c = ViewExtensions::Create(100, 100);
    EXPECT_NE(c, a);
    EXPECT_NE(ViewExtensions::Create(100, 100), c);
    EXPECT_EQ(c->Width(), 100);
    // A created texture starts fully transparent.
    EXPECT_EQ(c->GetPixel32(50, 50), CLEAR);
}

// The expected counts follow from showing row y when y / height is at most the fill. For fill 0.3,
// levels 0 and 0.25 pass, giving two rows; 0.74 gives three and 0.75 gives four. Fill 0 still
// shows the bottom row, and only a negative fill hides everything.
TEST(GoalTexture, HorizontalFillRevealsFromTheBottom) {
    const std::vector<GoalConfig> layers = {
        {Apple(), 0.25f}, {Banana(), 0.5f}, {Kiwi(), 0.75f}, {Apple(), 1.f}};
    // Each layer covers a quarter, so the four rows differ from their neighbours and a shifted cut
    // would show.
    auto source = ViewExtensions::Generate(layers, 2, 4);
    const std::vector<Color32> full = {APPLE, BANANA, KIWI, APPLE};
    struct Case {
        float fill;
        int visibleRows;
    };
    const Case cases[] = {{0.f, 1},   {1.f, 4},   {0.5f, 3},  {0.3f, 2},
                          {0.74f, 3}, {0.75f, 4}, {-0.1f, 0}, {2.f, 4}};
    for (const Case& c : cases) {
        auto filled = ViewExtensions::UpdateHorizontalFill(source, c.fill);
        ASSERT_NE(filled, nullptr);
        EXPECT_NE(filled, source);
        EXPECT_EQ(filled->filterMode, Engine::FilterMode::Point);
        EXPECT_EQ(filled->wrapMode, Engine::WrapMode::Clamp);
        std::vector<Color32> expected = full;
        // Rows from visibleRows upward are hidden; with 0 the whole column is clear, with 4 the
        // loop does nothing.
        for (int i = c.visibleRows; i < 4; ++i) expected[i] = CLEAR;
        for (int x = 0; x < 2; ++x) EXPECT_EQ(Column(*filled, x), expected) << "fill " << c.fill;
    }
    EXPECT_EQ(Column(*source, 1), full);  // the source is left as it was
    // Both results are alive while they are compared, so different pointers really mean two
    // textures and not one address used twice.
    EXPECT_NE(ViewExtensions::UpdateHorizontalFill(source, 1.f),
              ViewExtensions::UpdateHorizontalFill(source, 1.f));
}

// Null in gives null out with one logged error, unlike Generate, which falls back to white.
TEST(GoalTexture, HorizontalFillOfNoTexture) {
    LogCapture log;
    EXPECT_EQ(ViewExtensions::UpdateHorizontalFill(nullptr, 0.5f), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST(GoalTexture, StorageStartsEmpty) {
    Data::GoalTextureStorage storage;
    EXPECT_EQ(storage.GoalTexture, nullptr);
    EXPECT_EQ(storage.ProgressTexture, nullptr);
}

// The sizes fit this rule: chunk = count / parts, at least 1, and element i goes to group (i + 1)
// / chunk, with empty groups left out. For 10 in 2 the chunk is 5, so indexes 0 to 3, 4 to 8 and 9
// form groups of 4, 5 and 1. An even division therefore often yields one group more than asked.
TEST(Collections, SplitGroupsByTheChunkRule) {
    struct Case {
        int count;
        int parts;
        std::vector<size_t> sizes;
    };
    const Case cases[] = {
        {10, 2, {4, 5, 1}},  // not 5 + 5
        {4, 2, {1, 2, 1}},
        {6, 3, {1, 2, 2, 1}},
        {9, 1, {8, 1}},
        {12, 4, {2, 3, 3, 3, 1}},
        {20, 2, {9, 10, 1}},
        {3, 3, {1, 1, 1}},
        {3, 5, {1, 1, 1}},  // fewer elements than parts: one group
                            // per element
        {1, 2, {1}},
        {0, 2, {}},
        {5, 0, {5}},
        {5, -1, {5}},  // no parts: one group
    };
    for (const Case& c : cases) {
        std::vector<int> items;
        // Values are ten times the index, so groups filled with positions instead of elements
        // would be noticed.
        for (int i = 0; i < c.count; ++i) items.push_back(i * 10);
        const auto groups = CollectionExtensions::Split(items, c.parts);
        std::vector<size_t> sizes;
        std::vector<int> flat;
        for (const auto& g : groups) {
            sizes.push_back(g.size());
            // Joining the groups again shows that no element is lost, repeated or moved, which the
            // sizes alone cannot prove.
            flat.insert(flat.end(), g.begin(), g.end());
        }
        EXPECT_EQ(sizes, c.sizes) << c.count << " elements in " << c.parts << " parts";
        EXPECT_EQ(flat, items) << "order kept for " << c.count << "/" << c.parts;
    }
}

// A linked list has no index access, so Split has to work by iterating. The groups come back as
// vectors: a, then b and c, then d.
TEST(Collections, SplitTakesAnySequence) {
    const std::list<std::string> frames = {"a", "b", "c", "d"};
    const auto groups = CollectionExtensions::Split(frames, 2);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[1], (std::vector<std::string>{"b", "c"}));
}

// Covers containers, pointers to containers and text. A null pointer counts as empty, and a valid
// pointer is judged by the container it points to.
TEST(Collections, IsNullOrEmpty) {
    const std::vector<int> none;
    const std::vector<int> one = {1};
    const std::vector<int>* absent = nullptr;
    const std::string emptyText;
    const char* noText = nullptr;
    EXPECT_TRUE(CollectionExtensions::IsNullOrEmpty(none));
    EXPECT_FALSE(CollectionExtensions::IsNullOrEmpty(one));
    EXPECT_TRUE(CollectionExtensions::IsNullOrEmpty(absent));
    EXPECT_FALSE(CollectionExtensions::IsNullOrEmpty(&one));
    EXPECT_TRUE(CollectionExtensions::IsNullOrEmpty(emptyText));
    EXPECT_TRUE(CollectionExtensions::IsNullOrEmpty(""));
    EXPECT_TRUE(CollectionExtensions::IsNullOrEmpty(noText));
    EXPECT_TRUE(CollectionExtensions::IsNullOrEmpty(std::string_view{}));
    EXPECT_FALSE(CollectionExtensions::IsNullOrEmpty("a"));
    EXPECT_FALSE(CollectionExtensions::IsNullOrEmpty(std::string("a")));
}

TEST(Collections, GetRandomSkipsExcludedElements) {
    // A fixed seed makes the 300 picks repeatable, so the checks that both allowed fruits turn up
    // cannot fail at random.
    Engine::Random::Seed(7);
    const std::vector<IngredientType> list = {IngredientType::Apple, IngredientType::Kiwi,
                                              IngredientType::Pear};
    const std::vector<IngredientType> except = {IngredientType::Kiwi};
    int apples = 0, pears = 0;
    for (int i = 0; i < 300; ++i) {
        const auto pick = CollectionExtensions::GetRandom(list, except);
        ASSERT_NE(pick, IngredientType::Kiwi);
        (pick == IngredientType::Apple ? apples : pears)++;
    }
    EXPECT_GT(apples, 0);
    EXPECT_GT(pears, 0);
    // These are the exclusions; they leave Pear as the sole candidate. A plain array is accepted
    // as well as a vector.
    const IngredientType onlyPear[] = {IngredientType::Apple, IngredientType::Kiwi};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(CollectionExtensions::GetRandom(list, onlyPear), IngredientType::Pear);
}

// An empty or null list quietly gives the default value, 0 for int. A list whose elements are all
// excluded also gives the default but logs an error.
TEST(Collections, GetRandomOfNothing) {
    LogCapture log;
    const std::vector<int> empty;
    const std::vector<int>* absent = nullptr;
    const std::vector<int> excludeNothing;
    EXPECT_EQ(CollectionExtensions::GetRandom(empty, excludeNothing), 0);
    EXPECT_EQ(CollectionExtensions::GetRandom(absent, excludeNothing), 0);
    EXPECT_TRUE(log.errors.empty());
    // Every element excluded: no element can be picked; the empty value instead of an endless loop.
    const std::vector<std::string> one = {"glass"};
    EXPECT_EQ(CollectionExtensions::GetRandom(one, one), "");
    EXPECT_EQ(log.errors.size(), 1u);
}

// Replays the expected draws by hand and compares them with GetRandom under the same seed. Adding,
// dropping or reordering a draw in GetRandom changes its results for a given seed and fails here.
TEST(ViewRandom, OffsetsDrawTheSignFirstThenXThenY) {
    for (bool inside : {false, true}) {
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            // Unequal ranges expose swapped axes.
            const Engine::Vec2 range{30.f, 8.f};
            Engine::Random::Seed(seed);
            // This draw must come first, since each draw advances the shared generator and decides
            // what the following ones return.
            const float sign = Engine::Random::Value() > 0.5f ? 1.f : -1.f;
            Engine::Vec2 expected;
            if (inside) {
                float x = 0.f, y = 0.f;
                Engine::Random::InsideUnitCircle(x, y);
                expected = {x * range.x * sign, y * range.y * sign};
            } else {
                // Separate statements fix the order of the two draws, x before y.
                const float x = Engine::Random::Range(0.f, range.x);
                const float y = Engine::Random::Range(0.f, range.y);
                expected = {sign * x, sign * y};
            }
            // Seeding again rewinds the generator, so GetRandom sees the sequence just used for
            // the expected value.
            Engine::Random::Seed(seed);
            const Engine::Vec2 got = ViewExtensions::GetRandom(range, inside);
            EXPECT_EQ(got, expected) << "seed " << seed << (inside ? " inside" : " box");
            // Within the range; outside the circle one sign serves both axes.
            if (!inside) {
                EXPECT_GE(got.x * got.y, 0.f);
            }
            EXPECT_LE(std::abs(got.x), range.x);
            EXPECT_LE(std::abs(got.y), range.y);
            if (inside) {
                const float nx = got.x / range.x, ny = got.y / range.y;
                // Dividing by the range turns the ellipse back into a unit circle. The small
                // excess over 1 allows for float rounding.
                EXPECT_LE(nx * nx + ny * ny, 1.0001f);
            }
        }
    }
}

TEST(ViewPosition, SetOneCoordinateKeepingTheOther) {
    Engine::GameObject root("Root");
    Engine::GameObject& parent = root.CreateChild("Parent");
    parent.rect.anchoredPosition = {40.f, -25.f};
    // The scaled and shifted parent makes world and anchored coordinates differ, so a SetX that
    // wrote its value straight into anchoredPosition would miss 300.
    parent.rect.scale = {2.f, 2.f};
    Engine::GameObject& child = parent.CreateChild("Child");
    child.rect.anchoredPosition = {10.f, 20.f};

    const Engine::Vec2 start = child.WorldPosition();
    ViewExtensions::SetX(child, 300.f);
    EXPECT_NEAR(child.WorldPosition().x, 300.f, 1e-3f);
    EXPECT_NEAR(child.WorldPosition().y, start.y, 1e-3f);
    ViewExtensions::SetY(child, -80.f);
    EXPECT_NEAR(child.WorldPosition().x, 300.f, 1e-3f);
    EXPECT_NEAR(child.WorldPosition().y, -80.f, 1e-3f);

    // The anchored setters write the local value directly, with no parent conversion, hence the
    // exact comparisons. One is called with the rect and the other with the object.
    ViewExtensions::SetXAnchored(child.rect, 5.f);
    EXPECT_EQ(child.rect.anchoredPosition.x, 5.f);
    const float y = child.rect.anchoredPosition.y;
    ViewExtensions::SetYAnchored(child, 7.f);
    EXPECT_EQ(child.rect.anchoredPosition, (Engine::Vec2{5.f, 7.f}));
    // Confirms that y was not 7 beforehand, so the check above shows a real change.
    EXPECT_NE(y, 7.f);
}

// The starting object and its descendants are covered, at any depth tried here, while parents and
// siblings are left alone and inactive objects are skipped.
TEST(ViewParticles, PlayStartsEveryActiveEffectBelow) {
    Engine::GameObject root("Root");
    auto& own = root.AddComponent<Engine::ParticleEffect>();
    Engine::GameObject& child = root.CreateChild("Child");
    auto& nested = child.CreateChild("Nested").AddComponent<Engine::ParticleEffect>();
    Engine::GameObject& hidden = root.CreateChild("Hidden");
    auto& off = hidden.AddComponent<Engine::ParticleEffect>();
    // Deactivated before any call, so its effect must stay silent even when play starts from the
    // root.
    hidden.SetActive(false);
    Engine::GameObject& other = root.CreateChild("Sibling");
    auto& outside = other.AddComponent<Engine::ParticleEffect>();

    ViewExtensions::PlayParticles(child);
    EXPECT_TRUE(nested.IsPlaying());
    EXPECT_FALSE(own.IsPlaying());
    EXPECT_FALSE(outside.IsPlaying());

    // Starting from the root also reaches the effect on the root itself and the one on the
    // sibling.
    ViewExtensions::PlayParticles(root);
    EXPECT_TRUE(own.IsPlaying());
    EXPECT_TRUE(outside.IsPlaying());
    EXPECT_FALSE(off.IsPlaying());
}

// An atlas folder on disk and a scene that uses it.
class AtlasImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string folder = fx.dir.File("atlases/icons");
        std::filesystem::create_directories(folder);
        auto tex = std::make_shared<Engine::Texture>(2, 2);
        // File names without the extension become the sprite names of the atlas "icons". If a save
        // fails, the assertion ends SetUp and the test body does not run.
        for (const char* name : {"apple", "kiwi"})
            ASSERT_TRUE(Engine::SavePng(*tex, folder + "/" + name + ".png"));
        // Has to happen before Build, because the reader finds component types by name in this
        // registry.
        registry.Register<Data::AtlasImage>("AtlasImage");
    }
    Engine::Scene& Build(const nlohmann::ordered_json& atlasImageFields) {
        // Replacing the pointer destroys the scene from an earlier Build, so references obtained
        // from that one must not be used afterwards.
        scene = std::make_unique<Engine::Scene>(*fx.runtime, "atlas", 0);
        // Copied so that the type can be added without touching the caller's fields.
        nlohmann::ordered_json fields = atlasImageFields;
        fields["type"] = "AtlasImage";
        const nlohmann::ordered_json json = {
            {"name", "atlas"},
            {"objects", {{{"name", "Icon"}, {"components", {{{"type", "Image"}}, fields}}}}}};
        Engine::SceneReader reader(*scene, fx.assets, registry, "atlas.json");
        reader.Build(json);
        return *scene;
    }
    // Both accessors dereference without checking, so they need a scene made by Build, which puts
    // the two components on the object "Icon".
    static Engine::Image& ImageOf(Engine::Scene& s) { return *s.Find("Icon")->GetComponent<Engine::Image>(); }
    static Data::AtlasImage& AtlasImageOf(Engine::Scene& s) {
        return *s.Find("Icon")->GetComponent<Data::AtlasImage>();
    }

    // Members are destroyed in reverse order, so the scene goes first, while the runtime, assets
    // and registry it was built with still exist. Keep scene last.
    TestSupport::EngineFixture fx;
    Engine::ComponentRegistry registry = Engine::ComponentRegistry::WithEngineComponents();
    std::unique_ptr<Engine::Scene> scene;
};

TEST_F(AtlasImageTest, LoadsItsSpriteWhenTheSceneAwakes) {
    Engine::Scene& s = Build({{"image", "Icon"}, {"atlas", "icons"}, {"spriteName", "apple"}});
    ASSERT_NE(ImageOf(s).sprite, nullptr);
    // The suffix shows that the image holds a copy of the atlas sprite, while SpriteName still
    // reports the plain name.
    EXPECT_EQ(ImageOf(s).sprite->name, "apple(Clone)");
    EXPECT_EQ(AtlasImageOf(s).SpriteName(), "apple");

    AtlasImageOf(s).SetSpriteName("kiwi");
    EXPECT_EQ(ImageOf(s).sprite->name, "kiwi(Clone)");
    // A name the atlas lacks leaves the image without a sprite, as the atlas answers.
    AtlasImageOf(s).SetSpriteName("melon");
    EXPECT_EQ(ImageOf(s).sprite, nullptr);
}

// Loading needs all three parts. If one is absent, the image is left as it is and no exception is
// thrown.
TEST_F(AtlasImageTest, NeedsImageAtlasAndName) {
    Engine::Scene& s = Build({{"image", "Icon"}, {"atlas", "icons"}});
    EXPECT_EQ(ImageOf(s).sprite, nullptr);
    // A recognisable sprite tells "left untouched" apart from "cleared": an empty name keeps it,
    // whereas an unknown name would set null.
    auto marker = Engine::MakeSprite("marker", nullptr);
    ImageOf(s).sprite = marker;
    AtlasImageOf(s).SetSpriteName("");
    EXPECT_EQ(ImageOf(s).sprite, marker);
    AtlasImageOf(s).SetSpriteName("kiwi");
    EXPECT_EQ(ImageOf(s).sprite->name, "kiwi(Clone)");

    // From here on s refers to a destroyed scene, and the same happens to noAtlas at the next
    // Build.
    Engine::Scene& noAtlas = Build({{"image", "Icon"}, {"spriteName", "apple"}});
    EXPECT_EQ(ImageOf(noAtlas).sprite, nullptr);
    Engine::Scene& noImage = Build({{"atlas", "icons"}, {"spriteName", "apple"}});
    EXPECT_EQ(ImageOf(noImage).sprite, nullptr);
    AtlasImageOf(noImage).SetImage(&ImageOf(noImage));
    // The name is already "apple" from the JSON, so setting an unchanged name must not prevent the
    // sprite from being loaded.
    AtlasImageOf(noImage).SetSpriteName("apple");
    EXPECT_EQ(ImageOf(noImage).sprite->name, "apple(Clone)");
}

// An unknown atlas, an unknown object and a number in place of a name must each make Build throw a
// SceneError whose text contains the document name given to the reader.
TEST_F(AtlasImageTest, SceneErrorsNameTheField) {
    LogCapture log;
    for (const nlohmann::ordered_json& fields :
         {nlohmann::ordered_json{{"image", "Icon"}, {"atlas", "missing"}, {"spriteName", "apple"}},
          nlohmann::ordered_json{{"image", "Nowhere"}, {"atlas", "icons"}},
          nlohmann::ordered_json{{"image", "Icon"}, {"spriteName", 3}}}) {
        try {
            Build(fields);
            // Reached only when Build did not throw. The failure is recorded without stopping, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted " << fields.dump();
        } catch (const Engine::SceneError& e) {
            EXPECT_NE(std::string(e.what()).find("atlas.json"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
