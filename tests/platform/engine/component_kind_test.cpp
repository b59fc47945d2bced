// Components the engine's walks look for by tag are found as the type system would find them:
// derived classes under their base, copies with their original's tag, untagged classes by type.
#include <gtest/gtest.h>

#include "platform/engine/Components.h"
#include "platform/engine/PagedScrollView.h"
#include "platform/physics/Physics2D.h"
#include "support/EngineFixture.h"

using namespace Engine;

namespace {

// A picture with something of its own, as a game view might derive one.
class BadgeImage : public Cloneable<BadgeImage, Image> {
  public:
    // The copy test sets 3, so a copy that was built anew instead of taking over its original's
    // value would show this 7.
    int badge = 7;
};

// A behaviour that is none of the tagged kinds.
class Plain : public Cloneable<Plain> {};

}  // namespace

// Checks the tag on components that belong to no object, then on their clones. BadgeImage sets no
// tag of its own and must report Image, and both collider shapes must report the common
// Collider2D.
TEST(ComponentKind, EachTaggedClassCarriesItsKindAndDerivedClassesTheirBase) {
    struct Case {
        const char* name;
        std::unique_ptr<Component> component;
        ComponentKind kind;
    };
    // Filled by push_back because a Case holds a unique_ptr and can only be moved, while the
    // elements of a braced list could only be copied.
    std::vector<Case> cases;
    cases.push_back({"Image", std::make_unique<Image>(), ComponentKind::Image});
    cases.push_back({"BadgeImage", std::make_unique<BadgeImage>(), ComponentKind::Image});
    cases.push_back({"Text", std::make_unique<Text>(), ComponentKind::Text});
    cases.push_back({"ParticleEffect", std::make_unique<ParticleEffect>(), ComponentKind::ParticleEffect});
    cases.push_back({"CanvasGroup", std::make_unique<CanvasGroup>(), ComponentKind::CanvasGroup});
    cases.push_back({"HitTestGroup", std::make_unique<HitTestGroup>(), ComponentKind::HitTestGroup});
    cases.push_back(
        {"Physics::Rigidbody2D", std::make_unique<Physics::Rigidbody2D>(), ComponentKind::Rigidbody2D});
    cases.push_back(
        {"Physics::BoxCollider2D", std::make_unique<Physics::BoxCollider2D>(), ComponentKind::Collider2D});
    cases.push_back({"Physics::CircleCollider2D", std::make_unique<Physics::CircleCollider2D>(),
                     ComponentKind::Collider2D});
    // From here on the classes have no tag of their own. They share Other, so the tag cannot tell
    // them apart and a lookup has to go by type.
    cases.push_back({"Button", std::make_unique<Button>(), ComponentKind::Other});
    cases.push_back({"TouchReader", std::make_unique<TouchReader>(), ComponentKind::Other});
    cases.push_back({"Plain", std::make_unique<Plain>(), ComponentKind::Other});
    for (const auto& c : cases) {
        EXPECT_EQ(c.component->Kind(), c.kind) << c.name;
        // Clone may return null; then only the original's tag is checked.
        if (auto copy = c.component->Clone()) {
            EXPECT_EQ(copy->Kind(), c.kind) << c.name << " copied";
        }
    }
}

// The order of the AddComponent calls is part of the test: a lookup returns the first match, so
// asking for Component must give plain, which was added first.
TEST(ComponentKind, GetComponentFindsWhatTheTypeSystemFinds) {
    GameObject o("Holder");
    auto& plain = o.AddComponent<Plain>();
    auto& badge = o.AddComponent<BadgeImage>();
    auto& box = o.AddComponent<Physics::BoxCollider2D>();
    auto& text = o.AddComponent<Text>();

    EXPECT_EQ(o.GetComponent<Image>(), &badge) << "a derived picture is an Image";
    EXPECT_EQ(o.GetComponent<BadgeImage>(), &badge);
    EXPECT_EQ(o.GetComponent<Physics::Collider2D>(), &box);
    EXPECT_EQ(o.GetComponent<Physics::BoxCollider2D>(), &box);
    // Box and circle carry the same Collider2D tag. A lookup that trusted the tag alone would
    // return the box as a circle, so for a concrete shape the type has to be checked as well.
    EXPECT_EQ(o.GetComponent<Physics::CircleCollider2D>(), nullptr);
    EXPECT_EQ(o.GetComponent<Text>(), &text);
    // The const-qualified type must lead to the same tag and the same component as the plain one.
    EXPECT_EQ(o.GetComponent<const Text>(), &text);
    EXPECT_EQ(o.GetComponent<Plain>(), &plain);
    EXPECT_EQ(o.GetComponent<Component>(), &plain) << "every component is a Component";
    EXPECT_EQ(o.GetComponent<CanvasGroup>(), nullptr);
    EXPECT_EQ(o.GetComponent<ParticleEffect>(), nullptr);

    // A plain Image is not taken for the derived one.
    GameObject p("Other");
    // The reverse of the badge lookup: this Image has the tag that BadgeImage inherits, but it is
    // not a BadgeImage and must not be returned as one.
    p.AddComponent<Image>();
    EXPECT_NE(p.GetComponent<Image>(), nullptr);
    EXPECT_EQ(p.GetComponent<BadgeImage>(), nullptr);

    // The same down a tree, in tree order.
    auto& child = o.CreateChild("Child");
    auto& second = child.AddComponent<Image>();
    // The holder's own component comes before the child's, and the derived badge counts as an
    // Image here too.
    EXPECT_EQ(o.GetComponentsInChildren<Image>(), (std::vector<Image*>{&badge, &second}));
    EXPECT_EQ(o.GetComponentsInChildren<BadgeImage>(), (std::vector<BadgeImage*>{&badge}));
    // The search goes down from the child only; the box sits on its parent and must stay unseen.
    EXPECT_EQ(child.GetComponentInChildren<Physics::Collider2D>(), nullptr);
}

// Instantiate clones the components, and the lookups by tag and by type must both work on the
// clones. Values that differ from the default, such as badge 3, show that the data came along.
TEST(ComponentKind, ACopiedTreeIsFoundByItsTagsToo) {
    TestSupport::EngineFixture f;
    f.UseScenes({"s"}, [](Scene& s) {
        auto& prefab = s.Root().CreateChild("Prefab");
        prefab.AddComponent<BadgeImage>().badge = 3;
        prefab.AddComponent<CanvasGroup>().alpha = 0.5f;
    });
    ASSERT_TRUE(f.runtime->LoadSceneNow("s"));
    Scene& s = *f.runtime->ActiveScene();
    GameObject& copy = s.Instantiate(*s.Find("Prefab"), s.Root());
    auto* image = copy.GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    // Looked up by base and by derived class, the copy must give one and the same component.
    EXPECT_EQ(copy.GetComponent<BadgeImage>(), image);
    EXPECT_EQ(copy.GetComponent<BadgeImage>()->badge, 3);
    ASSERT_NE(copy.GetComponent<CanvasGroup>(), nullptr);
    // Exact comparison is fine because 0.5 has an exact float representation.
    EXPECT_EQ(copy.GetComponent<CanvasGroup>()->alpha, 0.5f);
}
