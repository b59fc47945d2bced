#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Math.h"
#include "platform/engine/Sprite.h"

namespace Data {

// A settings asset that cannot be used. The message is one line:
// "<file>: <field path>: <problem>", e.g.
// "/game/assets/settings/StoreConfig.json: _configs[1]._storeLots[0]._price: expected an integer".
// Problems with the document as a whole use the field path "(document)".
struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Builds the one-line message of a SettingsError.
std::string SettingsMessage(std::string_view file, std::string_view path, std::string_view problem);

// A value inside a parsed settings file, with the path that leads to it. Every accessor checks
// the JSON type (and range) and throws SettingsError naming the file and the path.
//
// Value forms:
//   integers   JSON integers within the range of the field's type
//   numbers    any JSON number
//   colours    "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with components in 0..1
//   sprites    "<atlas>/<sprite>" (atlases/<atlas>/<sprite>.png), or null for no sprite
//   atlases    "<atlas>" (the folder atlases/<atlas>/)
//   clips      a path under the assets folder, "sounds/click.wav"
//   enums      the member name as a string ("Fruits"); GameEvent values are numbers
class SettingsNode {
  public:
    struct Document {
        std::string file;
        nlohmann::ordered_json json;
    };

    SettingsNode(std::shared_ptr<const Document> document, const nlohmann::ordered_json* value,
                 std::string path);
    // A node whose path is found in its document when first asked for (error messages, mostly).
    SettingsNode(std::shared_ptr<const Document> document, const nlohmann::ordered_json* value);

    // Reads and parses settings/<name>.json of the assets folder; the document's root.
    static SettingsNode Open(const Engine::Assets& assets, std::string_view name);
    // Parses a text as if it were the file `file`.
    static SettingsNode Parse(std::string file, std::string_view text);
    // Reads any JSON file.
    static SettingsNode OpenFile(const std::string& path);

    const std::string& File() const { return document_->file; }
    const std::string& Path() const;
    const nlohmann::ordered_json& Json() const { return *value_; }

    [[noreturn]] void Fail(std::string_view problem) const;
    // Error log line in the same form, for faults the game carries on with.
    void LogError(std::string_view problem) const;

    // Objects.
    bool Has(std::string_view field) const;
    SettingsNode operator[](std::string_view field) const;  // required field
    // Arrays.
    std::vector<SettingsNode> Elements() const;

    bool IsNull() const { return value_->is_null(); }

    bool Bool() const;
    std::int64_t Integer(std::int64_t min, std::int64_t max) const;
    template <typename T>
    T Int() const {
        return static_cast<T>(Integer(static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                                      static_cast<std::int64_t>(std::numeric_limits<T>::max())));
    }
    double Number() const;
    double Number(double min, double max) const;
    float Float() const { return static_cast<float>(Number()); }
    float Float(float min, float max) const { return static_cast<float>(Number(min, max)); }
    std::string String() const;
    std::string NonEmptyString() const;
    Engine::Color Color() const;
    std::vector<float> FloatArray(float min, float max) const;

    // An enumeration written by member name. `fromName` maps a name to the member or nullopt.
    template <typename E, typename FromName>
    E Enum(FromName fromName, std::string_view typeName) const {
        const std::string name = String();
        if (const std::optional<E> value = fromName(name)) return *value;
        Fail("unknown " + std::string(typeName) + " name \"" + name + "\"");
    }

    // "<atlas>/<sprite>" resolved through the assets; null gives nullptr. An absent atlas or sprite
    // is logged as an error and gives nullptr.
    Engine::SpritePtr Sprite(Engine::Assets& assets) const;
    // "<atlas>" resolved through the assets; an absent atlas is logged and gives nullptr.
    Engine::SpriteAtlasPtr Atlas(Engine::Assets& assets) const;
    // A clip path under the assets folder; a missing file is logged as an error, the path is kept.
    std::string Clip(const Engine::Assets& assets) const;

  private:
    std::string Describe() const;

    std::shared_ptr<const Document> document_;
    const nlohmann::ordered_json* value_;
    mutable std::string path_;
    mutable bool pathKnown_ = true;
};

}  // namespace Data
