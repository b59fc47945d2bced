#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Components.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace Engine {

class Assets;

// Makes components by the type names used in scene files.
class ComponentRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    // Registry with the engine's own components (Image, Text, Button, Animator, ParticleEffect,
    // CanvasGroup, HitTestGroup, PagedScrollView, TouchReader, Rigidbody2D, BoxCollider2D, CircleCollider2D).
    static ComponentRegistry WithEngineComponents();
    // A name registered twice keeps its first factory and is reported by Refused().
    template <class T>
    void Register(const std::string& type) {
        Register(type, [] { return std::make_unique<T>(); });
    }
    void Register(const std::string& type, Factory f);
    std::unique_ptr<Component> Make(const std::string& type) const;
    bool Has(const std::string& type) const { return factories_.count(type) != 0; }
    // "component type \"X\" is registered twice" for the first name registered twice; empty if none.
    const std::string& Refused() const { return refused_; }

  private:
    std::unordered_map<std::string, Factory> factories_;
    std::string refused_;
};

struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Builds a scene from its data file:
// {
//   "name": "game",
//   "values": { ... scene values ... },
//   "objects": [ {"name": "Canvas", "active": true,
//                 "rect": {"anchorMin": [x,y], "anchorMax": [x,y], "pivot": [x,y], "pos": [x,y],
//                          "size": [w,h], "rotation": deg, "scale": [x,y]},
//                 "components": [ {"type": "Image", ...fields...}, ... ],
//                 "children": [ ... ] } ]
// }
// Component fields that name other objects hold their path from the scene root ("Canvas/Glass").
// Errors (unknown component type, bad field, missing reference) throw SceneError naming the file,
// the object path and the field.
class SceneReader {
  public:
    SceneReader(Scene& scene, Assets& assets, const ComponentRegistry& registry, std::string fileName);

    // Builds the tree of `sceneJson` into the scene, loads every component's fields, then wakes the
    // scene (AwakeAll).
    void Build(const nlohmann::ordered_json& sceneJson);

    // For Component::Load:
    Scene& GetScene() { return scene_; }
    Assets& GetAssets() { return assets_; }
    GameObject& Object(const nlohmann::ordered_json& pathValue, const char* field);
    GameObject* OptionalObject(const nlohmann::ordered_json& fields, const char* field);
    // The object named by a field that must be present.
    GameObject& RequiredObject(const nlohmann::ordered_json& fields, const char* field) {
        return Object(Required(fields, field), field);
    }
    template <class T>
    T& Ref(const nlohmann::ordered_json& fields, const char* field) {
        GameObject& o = Object(Required(fields, field), field);
        T* c = o.GetComponent<T>();
        if (!c) Fail(field, "object '" + o.Path() + "' has no such component");
        return *c;
    }
    template <class T>
    T* OptionalRef(const nlohmann::ordered_json& fields, const char* field) {
        GameObject* o = OptionalObject(fields, field);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // "atlas:<atlas>/<sprite>" or an image path under the asset root ("art/glass.png").
    SpritePtr Sprite(const nlohmann::ordered_json& value, const char* field);
    // Colours are [r, g, b, a] in 0..1 or "#RRGGBB[AA]".
    Color ColorValue(const nlohmann::ordered_json& value, const char* field);
    Vec2 Vec2Value(const nlohmann::ordered_json& value, const char* field);
    FloatRange RangeValue(const nlohmann::ordered_json& value, const char* field);

    // The value of a field of a JSON object, or nullptr when the object has no such field (or is
    // no object). One walk over the fields, names compared by length first.
    static const nlohmann::ordered_json* Field(const nlohmann::ordered_json& fields, std::string_view name) {
        if (!fields.is_object()) return nullptr;
        for (const auto& [key, value] : fields.get_ref<const nlohmann::ordered_json::object_t&>())
            if (key.size() == name.size() && key == name) return &value;
        return nullptr;
    }
    // The same for a field that must be present.
    const nlohmann::ordered_json& Required(const nlohmann::ordered_json& fields, const char* field) {
        const auto* value = Field(fields, field);
        if (!value) Fail(field, "missing");
        return *value;
    }

    // Typed field with a default when absent; a present field of the wrong type fails.
    template <class T>
    T Get(const nlohmann::ordered_json& fields, const char* field, T fallback) {
        const auto* value = Field(fields, field);
        if (!value) return fallback;
        try {
            return value->get<T>();
        } catch (const std::exception&) {
            Fail(field, "has the wrong type");
        }
    }
    [[noreturn]] void Fail(const std::string& field, const std::string& what);

    const std::string& FileName() const { return fileName_; }

  private:
    void BuildObject(const nlohmann::ordered_json& j, GameObject& parent);
    static void ReadRect(const nlohmann::ordered_json& j, RectTransform& r, SceneReader& reader);

    // The object whose fields are being read; its path is spelled only for an error.
    std::string CurrentPath() const;

    Scene& scene_;
    Assets& assets_;
    const ComponentRegistry& registry_;
    std::string fileName_;
    const GameObject* current_ = nullptr;  // nullptr: the scene itself
    // Components made in the first pass, loaded in the second once every object exists.
    struct Pending {
        Component* component;
        const nlohmann::ordered_json* fields;
        const std::string* type;
        const GameObject* object;
    };
    std::vector<Pending> pending_;
};

}  // namespace Engine
