/*
 * Builds scenes from JSON text through a SceneReader and checks the object tree, the component
 * fields, the references between objects and the wording of errors. The fixture writes a small PNG
 * and an animator controller into its asset folder before a test body runs. Its Read helper then
 * makes a new Scene and a new reader for one document, while assets and component registry stay
 * the same between reads. A test that reads twice therefore gets two separate scenes over the same
 * assets. The registry test at the end works without the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Components.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"
#include "support/EngineFixture.h"

using namespace Engine;
using Json = nlohmann::ordered_json;

namespace {

// A scene component that refers to another object's image by path.
class ImageLink : public Cloneable<ImageLink> {
  public:
    Image* target = nullptr;
    GameObject* optional = nullptr;
    bool targetSeenInAwake = false;
    // Ref gives a reference, so a path that leads nowhere or to an object without an Image has to
    // throw, as the error cases below expect. OptionalObject gives null when the field is absent,
    // as it is for Link in GOOD.
    void Load(const Json& fields, SceneReader& reader) override {
        target = &reader.Ref<Image>(fields, "target");
        optional = reader.OptionalObject(fields, "optional");
    }
    // Keeps what was known at the moment of waking: a target filled in only later would leave the
    // flag false even though the pointer looks right afterwards.
    void Awake() override { targetSeenInAwake = target != nullptr; }
};

// GoogleTest makes a new fixture object for each TEST_F, so SetUp can register ImageLink every
// time without meeting a name registered twice.
struct SceneReaderTest : ::testing::Test {
    TestSupport::EngineFixture f;
    ComponentRegistry registry = ComponentRegistry::WithEngineComponents();

    void SetUp() override {
        registry.Register<ImageLink>("ImageLink");
        namespace fs = std::filesystem;
        // The folders have to exist first: neither an ofstream nor the PNG writer creates missing
        // ones.
        fs::create_directories(f.assets.Path("atlases/ui"));
        fs::create_directories(f.assets.Path("animations"));
        // Only the size matters here; width and height differ, so a sprite rect that mixed them up
        // would show.
        Texture dot(6, 4);
        ASSERT_TRUE(SavePng(dot, f.assets.Path("atlases/ui/dot.png")));
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a test can read the file.
        std::ofstream(f.assets.Path("animations/window.json"))
            << R"({"parameters": {"hide": "trigger"}, "states": {"Open": {}, "Closed": {}},
                  "transitions": [{"from": "Open", "to": "Closed", "trigger": "hide"}]})";
    }
    // The reader ends with this call and the scene lives on with the caller. When Build throws,
    // the unique_ptr frees the partly built scene and the error passes on to the test.
    std::unique_ptr<Scene> Read(const Json& j) {
        auto scene = std::make_unique<Scene>(*f.runtime, "test", 0);
        SceneReader reader(*scene, f.assets, registry, "scenes/test.json");
        reader.Build(j);
        return scene;
    }
};

// Link stands before Panel on purpose: its target path names an object that comes later in the
// text. Panel is inactive, so the lookups below it also cover objects under an inactive parent.
const char* GOOD = R"({
  "values": {"level": 3},
  "objects": [
    {"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
     "children": [
       {"name": "Link", "components": [{"type": "ImageLink", "target": "Canvas/Panel/Icon"}]},
       {"name": "Panel", "active": false,
        "rect": {"pivot": [0, 1], "pos": [10, -20], "size": [300, 200], "rotation": 15, "scale": [2, 2]},
        "components": [{"type": "Animator", "controllerFile": "animations/window.json"},
                       {"type": "Button", "interactable": false}],
        "children": [
          {"name": "Icon", "components": [{"type": "Image", "sprite": "atlas:ui/dot", "color": "#FF800080",
                                            "fillMethod": "Vertical", "fillAmount": 0.25, "raycastTarget": false}]},
          {"name": "Label", "components": [{"type": "Text", "text": "Level {0}", "fontSize": 60,
                                            "color": [0, 0, 1], "align": "Left", "bold": true}]}
        ]}
     ]}
  ]
})";

}  // namespace

TEST_F(SceneReaderTest, BuildsTheTreeLoadsFieldsAndWakesTheScene) {
    auto scene = Read(Json::parse(GOOD));
    EXPECT_TRUE(scene->IsLive());
    EXPECT_EQ(scene->Values()["level"], 3);

    GameObject* panel = scene->Find("Canvas/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(panel->rect.pivot, (Vec2{0.f, 1.f}));
    EXPECT_EQ(panel->rect.anchoredPosition, (Vec2{10.f, -20.f}));
    EXPECT_EQ(panel->rect.sizeDelta, (Vec2{300.f, 200.f}));
    EXPECT_FLOAT_EQ(panel->rect.rotation, 15.f);
    EXPECT_EQ(panel->rect.scale, (Vec2{2.f, 2.f}));
    EXPECT_FALSE(panel->GetComponent<Button>()->interactable);
    // The controller file marks no state as the start; Open, the first one listed, is current
    // before any time has passed.
    EXPECT_EQ(panel->GetComponent<Animator>()->CurrentState(), "Open");

    auto* icon = scene->Find("Canvas/Panel/Icon")->GetComponent<Image>();
    ASSERT_NE(icon->sprite, nullptr);
    // The bare name, without the "(Clone)" that copies from SpriteAtlas::GetSprite carry.
    EXPECT_EQ(icon->sprite->name, "dot");
    EXPECT_FLOAT_EQ(icon->sprite->rect.w, 6.f);
    // Hex pairs in the order red, green, blue, alpha: FF is 255 and gives 1, 80 is 128 and gives
    // 128/255, 00 gives 0.
    EXPECT_EQ(icon->color, (Color{1.f, 128 / 255.f, 0.f, 128 / 255.f}));
    EXPECT_EQ(icon->fillMethod, Image::FillMethod::Vertical);
    EXPECT_FLOAT_EQ(icon->fillAmount, 0.25f);
    EXPECT_FALSE(icon->raycastTarget);

    auto* label = scene->Find("Canvas/Panel/Label")->GetComponent<Text>();
    EXPECT_EQ(label->text, "Level {0}");
    EXPECT_FLOAT_EQ(label->fontSize, 60.f);
    // The file gives three numbers only, so alpha falls back to 1.
    EXPECT_EQ(label->color, (Color{0.f, 0.f, 1.f, 1.f}));
    EXPECT_EQ(label->align, Text::Align::Left);
    EXPECT_TRUE(label->bold);

    // A reference to an object further down the file resolves, and before Awake.
    auto* link = scene->Find("Canvas/Link")->GetComponent<ImageLink>();
    EXPECT_EQ(link->target, icon);
    EXPECT_EQ(link->optional, nullptr);
    EXPECT_TRUE(link->targetSeenInAwake);
}

TEST_F(SceneReaderTest, ErrorsNameTheFileTheObjectAndTheField) {
    struct Case {
        const char* components;  // the components of Canvas/Panel
        const char* expected;
    };
    // Each expected text is the start of the message: file, object path, field, then the reason.
    // The colour case stops after the field, leaving the reason's wording open. The controller
    // case has a second file name inside, that of the asset that could not be loaded.
    const Case cases[] = {
        {R"([{"type": "Wobbler"}])",
         "scenes/test.json: Canvas/Panel: type: unknown component type 'Wobbler'"},
        {R"([{"type": "Image", "color": "orange"}])", "scenes/test.json: Canvas/Panel: color: "},
        {R"([{"type": "Image", "sprite": "atlas:ui/none"}])",
         "scenes/test.json: Canvas/Panel: sprite: atlas 'ui' has no sprite 'none'"},
        {R"([{"type": "Text", "fontSize": "big"}])",
         "scenes/test.json: Canvas/Panel: fontSize: has the wrong type"},
        {R"([{"type": "ImageLink", "target": "Canvas/Nowhere"}])",
         "scenes/test.json: Canvas/Panel: target: no object at 'Canvas/Nowhere'"},
        {R"([{"type": "ImageLink", "target": "Canvas"}])",
         "scenes/test.json: Canvas/Panel: target: object 'Canvas' has no such component"},
        {R"([{"type": "Animator", "controllerFile": "animations/gone.json"}])",
         "scenes/test.json: Canvas/Panel: controllerFile: animations/gone.json: file not found"},
        {R"([{"type": "Image", "fillMethod": "Spiral"}])",
         "scenes/test.json: Canvas/Panel: fillMethod: unknown fill method 'Spiral'"},
    };
    for (const auto& c : cases) {
        // Parsed anew for each case, so that no components of the case before remain; the
        // assignment below adds the "components" key to Panel.
        Json j = Json::parse(R"({"objects": [{"name": "Canvas", "children": [{"name": "Panel"}]}]})");
        j["objects"][0]["children"][0]["components"] = Json::parse(c.components);
        try {
            Read(j);
            ADD_FAILURE() << "accepted " << c.components;
        } catch (const SceneError& e) {
            // rfind with position 0 can match only at the very start, so it gives 0 for a message
            // with this prefix and npos for any other.
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
    }
}

TEST_F(SceneReaderTest, AnimatorsOfOneControllerFileKeepTheirOwnStateAcrossReads) {
    const Json j = Json::parse(R"({"objects": [
      {"name": "A", "components": [{"type": "Animator", "controllerFile": "animations/window.json"}]},
      {"name": "B", "components": [{"type": "Animator", "controllerFile": "animations/window.json"}]}]})");
    // Has to stay alive to the end of the test, because a and b point into it and a is looked at
    // again after the second read.
    auto first = Read(j);
    auto* a = first->Find("A")->GetComponent<Animator>();
    auto* b = first->Find("B")->GetComponent<Animator>();
    a->SetTrigger("hide");
    a->AdvanceBy(0.1f);
    // B gets the same time step without the trigger, so only the trigger can explain the different
    // states.
    b->AdvanceBy(0.1f);
    EXPECT_EQ(a->CurrentState(), "Closed");
    EXPECT_EQ(b->CurrentState(), "Open");
    // The file is parsed once; a scene read again starts from the controller, not from A's state.
    auto second = Read(j);
    auto* again = second->Find("A")->GetComponent<Animator>();
    EXPECT_EQ(again->CurrentState(), "Open");
    // Checked before and after a step, since a trigger left over from the first scene might show
    // only once time advances.
    again->AdvanceBy(0.1f);
    EXPECT_EQ(again->CurrentState(), "Open") << "the trigger set on the first scene's A is not carried";
    EXPECT_EQ(a->CurrentState(), "Closed");
}

TEST_F(SceneReaderTest, AssetJsonErrorsNameTheFile) {
    // The text breaks off after the colon. Only the start of the message is compared, as the rest
    // is the parser's own wording.
    std::ofstream(f.assets.Path("animations/bad.json")) << "{\"states\": ";
    try {
        f.assets.LoadJson("animations/bad.json");
        ADD_FAILURE();
    } catch (const AssetError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("animations/bad.json: malformed JSON: ", 0), 0u) << e.what();
    }
    EXPECT_THROW(f.assets.LoadJson("settings/Nope.json"), AssetError);
    // Both returned pointers last until the end of the statement, so two separately loaded atlases
    // could not show the same address by reuse.
    EXPECT_EQ(f.assets.LoadAtlas("ui").get(), f.assets.LoadAtlas("ui").get());  // cached
}

// A component name registered twice keeps the first factory and is reported in one line, which the
// game's start-up refuses.
TEST(ComponentRegistry, ANameRegisteredTwiceIsRefused) {
    ComponentRegistry registry = ComponentRegistry::WithEngineComponents();
    EXPECT_EQ(registry.Refused(), "");
    registry.Register<ImageLink>("ImageLink");
    EXPECT_EQ(registry.Refused(), "");
    registry.Register<Text>("Image");
    registry.Register<Text>("ImageLink");
    // Two names were refused by now, Image and then ImageLink; the message keeps the first.
    EXPECT_EQ(registry.Refused(), "component type \"Image\" is registered twice");
    // Text was the second type offered for both names, so these casts would give null if a later
    // registration had replaced the first.
    EXPECT_NE(dynamic_cast<Image*>(registry.Make("Image").get()), nullptr);
    EXPECT_NE(dynamic_cast<ImageLink*>(registry.Make("ImageLink").get()), nullptr);
}
