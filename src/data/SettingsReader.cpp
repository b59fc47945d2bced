/*
 * Reads JSON settings files and hands out checked views of their values. A file's text is parsed
 * into one shared Document, and a SettingsNode pairs a pointer into that tree with shared
 * ownership of it, so nodes stay valid after the root is gone. Field and element access yield
 * further nodes, and the typed accessors check a value before converting it. Wrong data ends in
 * Fail, which throws with the file and field path, while absent images and sounds are just logged.
 * Paths are worked out on demand, since they mainly serve messages.
 */
#include "data/SettingsReader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"

namespace Data {
namespace {

// The integer test must come before the general number test, which is true for integers too. An
// object is what remains once the other kinds are ruled out.
const char* TypeName(const nlohmann::ordered_json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a boolean";
    if (v.is_number_integer()) return "an integer";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "an array";
    return "an object";
}

// Messages are one line: control characters become spaces.
std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of `target` below `node` (whose path is `path`), as the field reads build it.
bool FindPath(const nlohmann::ordered_json& node, const nlohmann::ordered_json* target, std::string& path) {
    // Compares addresses, not values, so two equal numbers in different places still get their own
    // paths. The target must therefore be a node of this very tree, not a copy.
    if (&node == target) return true;
    const size_t length = path.size();
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            // No dot goes before a top-level field. Entering "a", then element 0, then "b" builds
            // "a", "a[0]" and "a[0].b".
            if (length > 0) path += '.';
            path += it.key();
            if (FindPath(it.value(), target, path)) return true;
            // Cuts off the failed branch before the next sibling is tried. On success the path is
            // left complete for the caller.
            path.resize(length);
        }
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i) {
            path += '[' + std::to_string(i) + ']';
            if (FindPath(node[i], target, path)) return true;
            path.resize(length);
        }
    }
    return false;
}

std::string FormatNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Shared by file and text input. Throws on malformed JSON and also when the top level is not an
// object, so a returned root can be indexed by field name.
SettingsNode ParseDocument(std::string file, std::string_view text) {
    auto document = std::make_shared<SettingsNode::Document>();
    document->file = std::move(file);
    // Syntax errors, numbers too large for any type and too deep nesting all land here.
    std::string error;
    auto json = Engine::ParseJson(text, error);
    if (!json) throw SettingsError(SettingsMessage(document->file, "", "malformed JSON: " + error));
    document->json = std::move(*json);
    std::shared_ptr<const SettingsNode::Document> shared = document;
    // The pointer is taken after the tree has been moved into the document, because nodes refer to
    // that stored tree and keep it alive through the shared pointer.
    SettingsNode root(shared, &shared->json, "");
    if (!shared->json.is_object())
        root.Fail(std::string("expected an object, found ") + TypeName(shared->json));
    return root;
}

}  // namespace

std::string SettingsMessage(std::string_view file, std::string_view path, std::string_view problem) {
    std::string message(file);
    message += ": ";
    message += path.empty() ? std::string_view("(document)") : path;
    message += ": ";
    message += problem;
    // Values quoted in a problem may be long: the line stays short.
    return Engine::TextPrefix(OneLine(message), 400);
}

SettingsNode::SettingsNode(std::shared_ptr<const Document> document, const nlohmann::ordered_json* value,
                           std::string path)
    : document_(std::move(document)), value_(value), path_(std::move(path)) {}

// Used for fields and elements: it skips building a path string for values that are never
// reported.
SettingsNode::SettingsNode(std::shared_ptr<const Document> document, const nlohmann::ordered_json* value)
    : document_(std::move(document)), value_(value), pathKnown_(false) {}

// The first call on a node without a path searches the whole document and caches the result in
// mutable members, so later calls just return it. The root's path is empty.
const std::string& SettingsNode::Path() const {
    if (!pathKnown_) {
        path_.clear();
        FindPath(document_->json, value_, path_);
        pathKnown_ = true;
    }
    return path_;
}

SettingsNode SettingsNode::Open(const Engine::Assets& assets, std::string_view name) {
    const std::string path = assets.Path("settings/" + std::string(name) + ".json");
    // Every level start reads every settings asset; a file unchanged since then is not parsed again.
    auto document = assets.Parsed<Document>(path, [&] { return OpenFile(path).document_; });
    return SettingsNode(document, &document->json, "");
}

SettingsNode SettingsNode::OpenFile(const std::string& path) {
    // The error code overload returns false instead of throwing a filesystem error, so a missing
    // path or a directory is reported as a SettingsError.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw SettingsError(SettingsMessage(path, "", "file not found"));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SettingsError(SettingsMessage(path, "", "file cannot be read"));
    std::stringstream text;
    text << in.rdbuf();
    return ParseDocument(path, text.str());
}

SettingsNode SettingsNode::Parse(std::string file, std::string_view text) {
    return ParseDocument(std::move(file), text);
}

void SettingsNode::Fail(std::string_view problem) const {
    throw SettingsError(SettingsMessage(File(), Path(), problem));
}

void SettingsNode::LogError(std::string_view problem) const {
    Engine::Log::Error(SettingsMessage(File(), Path(), problem));
}

std::string SettingsNode::Describe() const {
    return TypeName(*value_);
}

bool SettingsNode::Has(std::string_view field) const {
    return value_->is_object() && value_->contains(field);
}

SettingsNode SettingsNode::operator[](std::string_view field) const {
    if (!value_->is_object()) Fail("expected an object, found " + Describe());
    const auto it = value_->find(field);
    if (it == value_->end()) {
        // A missing field has no value to search for, so its path is made from the parent's:
        // `_price` absent in `_items[2]` gives `_items[2]._price`.
        const std::string& at = Path();
        const std::string path = at.empty() ? std::string(field) : at + "." + std::string(field);
        throw SettingsError(SettingsMessage(File(), path, "missing field"));
    }
    return SettingsNode(document_, &*it);
}

std::vector<SettingsNode> SettingsNode::Elements() const {
    if (!value_->is_array()) Fail("expected an array, found " + Describe());
    std::vector<SettingsNode> out;
    out.reserve(value_->size());
    // The elements point into the document's array rather than copying it, and each shares
    // ownership of the document.
    for (std::size_t i = 0; i < value_->size(); ++i) out.emplace_back(document_, &(*value_)[i]);
    return out;
}

bool SettingsNode::Bool() const {
    if (!value_->is_boolean()) Fail("expected a boolean, found " + Describe());
    return value_->get<bool>();
}

std::int64_t SettingsNode::Integer(std::int64_t min, std::int64_t max) const {
    // A number written as 1.0 is rejected here, because the parser stores it as floating point.
    if (!value_->is_number_integer()) Fail("expected an integer, found " + Describe());
    const auto range = [&] { return " is out of range " + std::to_string(min) + ".." + std::to_string(max); };
    // Large unsigned values must be caught before the signed conversion: 18446744073709551615
    // would turn into -1 and could pass a range that allows negatives.
    if (value_->is_number_unsigned() &&
        value_->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        Fail(std::to_string(value_->get<std::uint64_t>()) + range());
    const auto v = value_->get<std::int64_t>();
    if (v < min || v > max) Fail(std::to_string(v) + range());
    return v;
}

double SettingsNode::Number() const {
    if (!value_->is_number()) Fail("expected a number, found " + Describe());
    return value_->get<double>();
}

double SettingsNode::Number(double min, double max) const {
    const double v = Number();
    // Both bounds are inclusive. The negated form also rejects a NaN, for which every comparison
    // is false.
    if (!(v >= min && v <= max))
        Fail(FormatNumber(v) + " is out of range " + FormatNumber(min) + ".." + FormatNumber(max));
    return v;
}

std::string SettingsNode::String() const {
    if (!value_->is_string()) Fail("expected a string, found " + Describe());
    return value_->get<std::string>();
}

std::string SettingsNode::NonEmptyString() const {
    std::string s = String();
    if (s.empty()) Fail("must not be empty");
    return s;
}

Engine::Color SettingsNode::Color() const {
    if (value_->is_string()) {
        const std::string s = value_->get<std::string>();
        const bool shapeOk = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        float c[4] = {1.f, 1.f, 1.f, 1.f};
        // A wrong length or a missing '#' skips the loop. The two accepted lengths leave an even
        // number of digits, so reading s[i + 1] stays inside the string.
        bool digitsOk = shapeOk;
        for (std::size_t i = 1; digitsOk && i < s.size(); i += 2) {
            const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0)
                digitsOk = false;
            else
                c[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
        }
        if (!digitsOk) Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
        return {c[0], c[1], c[2], c[3]};
    }
    if (value_->is_array()) {
        const auto parts = Elements();
        // Must precede the loop below, which writes into an array of four.
        if (parts.size() != 3 && parts.size() != 4) Fail("expected a colour of 3 or 4 components");
        float c[4] = {1.f, 1.f, 1.f, 1.f};
        for (std::size_t i = 0; i < parts.size(); ++i) c[i] = parts[i].Float(0.f, 1.f);
        return {c[0], c[1], c[2], c[3]};
    }
    Fail("expected a colour, found " + Describe());
}

std::vector<float> SettingsNode::FloatArray(float min, float max) const {
    std::vector<float> out;
    for (const SettingsNode& e : Elements()) out.push_back(e.Float(min, max));
    return out;
}

Engine::SpritePtr SettingsNode::Sprite(Engine::Assets& assets) const {
    if (value_->is_null()) return nullptr;
    if (!value_->is_string()) Fail("expected a sprite \"<atlas>/<sprite>\", found " + Describe());
    const std::string ref = value_->get<std::string>();
    const auto slash = ref.find('/');
    // Exactly one slash with text on both sides is required: "icons/coin" splits into "icons" and
    // "coin", while "/coin", "icons/" and "a/b/c" throw.
    if (slash == std::string::npos || slash == 0 || slash + 1 == ref.size() ||
        ref.find('/', slash + 1) != std::string::npos)
        Fail("expected a sprite \"<atlas>/<sprite>\", found \"" + ref + "\"");
    const std::string atlasName = ref.substr(0, slash);
    const auto atlas = assets.LoadAtlas(atlasName);
    if (!atlas) {
        LogError("no atlas \"" + atlasName + "\" for sprite \"" + ref + "\"");
        return nullptr;
    }
    auto sprite = atlas->GetSprite(ref.substr(slash + 1));
    if (!sprite) LogError("no sprite \"" + ref + "\"");
    return sprite;
}

Engine::SpriteAtlasPtr SettingsNode::Atlas(Engine::Assets& assets) const {
    // Unlike Sprite, null is not accepted here and throws as a non-string.
    const std::string name = NonEmptyString();
    if (name.find('/') != std::string::npos) Fail("expected an atlas name, found \"" + name + "\"");
    auto atlas = assets.LoadAtlas(name);
    if (!atlas) LogError("no atlas \"" + name + "\"");
    return atlas;
}

std::string SettingsNode::Clip(const Engine::Assets& assets) const {
    const std::string path = NonEmptyString();
    if (!assets.Exists(path)) LogError("no sound file \"" + path + "\"");
    return path;
}

}  // namespace Data
