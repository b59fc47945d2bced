/*
 * Turns a parsed JSON scene into a live object tree in two passes. The first pass creates objects
 * depth first and attaches components made by name from a registry; the second hands each
 * component its JSON fields to load, and then the scene is woken. While loading, components call
 * back into the reader to resolve object paths, sprites, colours, vectors and ranges. A shared
 * pointer to the current object lets errors from either pass name the place in the scene that
 * caused them.
 */
#include "platform/engine/SceneReader.h"

#include <cctype>

#include "platform/engine/Assets.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/PagedScrollView.h"
#include "platform/physics/Physics2D.h"

namespace Engine {

ComponentRegistry ComponentRegistry::WithEngineComponents() {
    ComponentRegistry r;
    r.Register<Image>("Image");
    r.Register<Text>("Text");
    r.Register<Button>("Button");
    r.Register<Animator>("Animator");
    r.Register<ParticleEffect>("ParticleEffect");
    // In no scene today; kept because the game's scene data may use it (the game's rules define it).
    r.Register<CanvasGroup>("CanvasGroup");
    r.Register<HitTestGroup>("HitTestGroup");
    r.Register<PagedScrollView>("PagedScrollView");
    r.Register<TouchReader>("TouchReader");
    r.Register<Physics::Rigidbody2D>("Rigidbody2D");
    r.Register<Physics::BoxCollider2D>("BoxCollider2D");
    r.Register<Physics::CircleCollider2D>("CircleCollider2D");
    return r;
}

// A second registration never replaces the first, since emplace leaves an existing entry alone.
// Nothing is thrown here: the message is kept for the caller to check, and later duplicates do not
// overwrite it.
void ComponentRegistry::Register(const std::string& type, Factory f) {
    if (!factories_.emplace(type, std::move(f)).second && refused_.empty())
        refused_ = "component type \"" + type + "\" is registered twice";
}

// Names match exactly, including case. An unknown name gives nullptr, which BuildObject turns into
// a SceneError.
std::unique_ptr<Component> ComponentRegistry::Make(const std::string& type) const {
    auto it = factories_.find(type);
    return it == factories_.end() ? nullptr : it->second();
}

// The scene, assets and registry are held by reference, so they must outlive the reader. The file
// name is only used as text in error messages.
SceneReader::SceneReader(Scene& scene, Assets& assets, const ComponentRegistry& registry,
                         std::string fileName)
    : scene_(scene), assets_(assets), registry_(registry), fileName_(std::move(fileName)) {}

// The root has no parent, so it reads as "(scene)", the same as when no object is current.
std::string SceneReader::CurrentPath() const {
    return current_ && current_->Parent() ? current_->Path() : std::string("(scene)");
}

void SceneReader::Fail(const std::string& field, const std::string& what) {
    // Quoted values may be long: the line stays short.
    throw SceneError(TextPrefix(fileName_ + ": " + CurrentPath() + ": " + field + ": " + what, 400));
}

// The pending entries point into sceneJson, so it must stay alive and unchanged until this
// returns. Objects built before an error are not removed from the scene here.
void SceneReader::Build(const nlohmann::ordered_json& sceneJson) {
    current_ = nullptr;
    // A Build that threw may have left entries behind, pointing into JSON that is perhaps gone by
    // now.
    pending_.clear();
    if (!sceneJson.is_object()) Fail("(file)", "a scene must be a JSON object");
    if (const auto* values = Field(sceneJson, "values")) {
        if (!values->is_object()) Fail("values", "must be an object");
        // Without a "values" field this is skipped and the scene keeps the values it had.
        scene_.Values() = *values;
    }
    if (const auto* objects = Field(sceneJson, "objects")) {
        if (!objects->is_array()) Fail("objects", "must be a list");
        for (const auto& o : *objects) BuildObject(o, scene_.Root());
    }
    // Pass 2: every object exists, so references by path resolve.
    for (const Pending& p : pending_) {
        // Restores the context of the first pass, so that a Fail called from within Load names the
        // component's own object.
        current_ = p.object;
        try {
            p.component->Load(*p.fields, *this);
        } catch (const SceneError&) {
            // Already carries the file, path and field. SceneError is itself a std::exception, so
            // without this clause the next one would wrap the message a second time.
            throw;
        } catch (const std::exception& e) {
            // Other exceptions, such as a JSON type error, know nothing of the scene; the
            // component's type stands in for the field name.
            Fail(*p.type, e.what());
        }
    }
    current_ = nullptr;
    pending_.clear();
    // Runs only after every Load has succeeded, so no component is woken here with its fields half
    // read.
    scene_.AwakeAll();
}

void SceneReader::BuildObject(const nlohmann::ordered_json& j, GameObject& parent) {
    // The new object does not exist yet, so errors in the entry's form or name are reported
    // against its parent.
    current_ = &parent;
    if (!j.is_object()) Fail("objects", "an object entry must be a JSON object");
    // One walk over the entry's fields; each is then read in its fixed order.
    const nlohmann::ordered_json *nameValue = nullptr, *active = nullptr, *rect = nullptr,
                                 *components = nullptr, *children = nullptr;
    for (const auto& [field, value] : j.get_ref<const nlohmann::ordered_json::object_t&>()) {
        const std::string_view key = field;  // compared by length first
        const nlohmann::ordered_json** slot = key == "name"         ? &nameValue
                                              : key == "active"     ? &active
                                              : key == "rect"       ? &rect
                                              : key == "components" ? &components
                                              : key == "children"   ? &children
                                                                    : nullptr;
        // The first field of a given name wins, as in Field; unknown names are skipped without an
        // error.
        if (slot && !*slot) *slot = &value;
    }
    std::string name = "GameObject";
    if (nameValue) {
        if (!nameValue->is_string()) Fail("name", "must be a string");
        name = nameValue->get_ref<const std::string&>();
    }
    // A slash separates the parts of an object path, so it cannot be part of a name. A missing
    // name falls back to the default above, but an explicitly empty one is refused.
    if (name.empty() || name.find('/') != std::string::npos)
        Fail("name", "'" + name + "' is not a valid object name");
    GameObject& o = parent.CreateChild(std::move(name));
    current_ = &o;
    // A field of the wrong type counts as 0 here and is reported when its turn comes below.
    o.Reserve(children && children->is_array() ? children->size() : 0,
              components && components->is_array() ? components->size() : 0);
    if (active) {
        if (!active->is_boolean()) Fail("active", "must be true or false");
        o.SetActive(active->get<bool>());
    }
    if (rect) ReadRect(*rect, o.rect, *this);
    if (components) {
        if (!components->is_array()) Fail("components", "must be a list");
        for (const auto& c : *components) {
            const auto* type = Field(c, "type");
            // Field returns nullptr for a non-object too, so an entry such as 5 or "Image" also
            // ends here.
            if (!type || !type->is_string()) Fail("components", "each component needs a \"type\"");
            const auto& typeName = type->get_ref<const std::string&>();
            auto component = registry_.Make(typeName);
            if (!component) Fail("type", "unknown component type '" + typeName + "'");
            // Taken before the move below empties the unique_ptr; the pending entry needs the
            // pointer but does not own the component.
            Component* raw = component.get();
            o.Attach(std::move(component));
            pending_.push_back({raw, &c, &typeName, &o});
        }
    }
    if (children) {
        if (!children->is_array()) Fail("children", "must be a list");
        for (const auto& ch : *children) BuildObject(ch, o);
    }
    current_ = &parent;
}

// Fields that are absent leave the rect's existing values in place, and unknown ones are ignored.
void SceneReader::ReadRect(const nlohmann::ordered_json& j, RectTransform& r, SceneReader& reader) {
    if (!j.is_object()) reader.Fail("rect", "must be an object");
    // One pass over the fields (each lookup by name would walk them all again).
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string_view key = it.key();  // compared by length first
        const auto& v = it.value();
        if (key == "anchorMin")
            r.anchorMin = reader.Vec2Value(v, "rect.anchorMin");
        else if (key == "anchorMax")
            r.anchorMax = reader.Vec2Value(v, "rect.anchorMax");
        else if (key == "pivot")
            r.pivot = reader.Vec2Value(v, "rect.pivot");
        else if (key == "pos")
            r.anchoredPosition = reader.Vec2Value(v, "rect.pos");
        else if (key == "size")
            r.sizeDelta = reader.Vec2Value(v, "rect.size");
        else if (key == "rotation") {
            if (!v.is_number()) reader.Fail("rect.rotation", "must be a number");
            r.rotation = v.get<float>();
        } else if (key == "scale")
            r.scale = reader.Vec2Value(v, "rect.scale");
    }
}

// Meant for the second pass: during the first, objects later in the file would not be found yet.
GameObject& SceneReader::Object(const nlohmann::ordered_json& pathValue, const char* field) {
    if (!pathValue.is_string()) Fail(field, "must be an object path");
    const auto& path = pathValue.get_ref<const std::string&>();
    GameObject* o = path.empty() ? nullptr : scene_.Find(path);
    if (!o) Fail(field, "no object at '" + path + "'");
    return *o;
}

// Absent and null both mean "no object", but a path that is given and does not resolve still
// fails.
GameObject* SceneReader::OptionalObject(const nlohmann::ordered_json& fields, const char* field) {
    const auto* value = Field(fields, field);
    if (!value || value->is_null()) return nullptr;
    return &Object(*value, field);
}

SpritePtr SceneReader::Sprite(const nlohmann::ordered_json& value, const char* field) {
    if (!value.is_string()) Fail(field, "must be a sprite name");
    const auto& ref = value.get_ref<const std::string&>();
    constexpr std::string_view prefix = "atlas:";
    if (ref.rfind(prefix, 0) == 0) {
        const std::string_view rest = std::string_view(ref).substr(prefix.size());
        const size_t slash = rest.find('/');
        // Both parts must be non-empty. For "atlas:ui/glass" the rest is "ui/glass" with the slash
        // at 2, giving "ui" and "glass"; "atlas:ui/" fails because 2 + 1 equals its size of 3.
        // Only the first slash splits, so a sprite name may contain more.
        if (slash == std::string::npos || slash == 0 || slash + 1 == rest.size())
            Fail(field, "'" + ref + "' must be atlas:<atlas>/<sprite>");
        const std::string_view atlasName = rest.substr(0, slash);
        const std::string_view spriteName = rest.substr(slash + 1);
        auto atlas = assets_.LoadAtlas(atlasName);
        if (!atlas) Fail(field, "atlas '" + std::string(atlasName) + "' not found");
        // A scene image holds the sprite itself, not a "(Clone)" copy.
        auto sprite = atlas->CopySprite(spriteName);
        if (!sprite)
            Fail(field,
                 "atlas '" + std::string(atlasName) + "' has no sprite '" + std::string(spriteName) + "'");
        return sprite;
    }
    auto sprite = assets_.LoadSprite(ref);
    if (!sprite) Fail(field, "image '" + ref + "' not found");
    return sprite;
}

Color SceneReader::ColorValue(const nlohmann::ordered_json& value, const char* field) {
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        // Alpha stays 1 when only three components are given.
        float v[4] = {1.f, 1.f, 1.f, 1.f};
        for (size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number()) Fail(field, "colour components must be numbers");
            v[i] = value[i].get<float>();
        }
        return Color{v[0], v[1], v[2], v[3]};
    }
    if (value.is_string()) {
        const auto s = value.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            std::uint8_t bytes[4] = {255, 255, 255, 255};
            bool ok = true;
            // Each step reads the two digits after i, skipping the '#'. "#FF8000" gives i = 0, 2,
            // 4 and the bytes 255, 128, 0, with alpha left at 255; nine characters add i = 6 for
            // alpha.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    bytes[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
            }
            if (ok) return Color::FromColor32({bytes[0], bytes[1], bytes[2], bytes[3]});
        }
    }
    // Every unmatched form arrives here, including a string with a bad hex digit or a list of
    // five. Fail never returns, so no value is needed after it.
    Fail(field, "must be [r, g, b, a] or \"#RRGGBB[AA]\"");
}

Vec2 SceneReader::Vec2Value(const nlohmann::ordered_json& value, const char* field) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        Fail(field, "must be [x, y]");
    return {value[0].get<float>(), value[1].get<float>()};
}

FloatRange SceneReader::RangeValue(const nlohmann::ordered_json& value, const char* field) {
    if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number())
        return {value[0].get<float>(), value[1].get<float>()};
    // Accepts {"min": 1, "max": 2} as well as [1, 2]. Checking contains first keeps at() from
    // throwing a JSON error in place of the SceneError below.
    if (value.is_object() && value.contains("min") && value.contains("max") && value.at("min").is_number() &&
        value.at("max").is_number())
        return {value.at("min").get<float>(), value.at("max").get<float>()};
    Fail(field, "must be [min, max]");
}

}  // namespace Engine
