/*
 * Loads the ingredient catalogue, serves it by type, tab and identity, and maps platforms to the
 * folders of the frame pictures. FromJson reads the three groups, gives each entry what it needs
 * to find its frames later, then builds the union and fills the icons, in that order because
 * LoadIcons walks the union. Frame pictures are left alone until Sprites() is first called. Groups
 * and union share their entries by pointer, so an icon set through one is seen through the other.
 */
#include "data/IngredientSettings.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

#include "data/SettingsReader.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/Log.h"

namespace Data {
namespace {

// The platform numbers have gaps (2, then 7, 8, 11), so each name is paired with its member
// instead of relying on position.
constexpr auto kPlatformNames = Engine::MakeEnumNames<RuntimePlatform>({
    {RuntimePlatform::OSXEditor, "OSXEditor"},
    {RuntimePlatform::OSXPlayer, "OSXPlayer"},
    {RuntimePlatform::WindowsPlayer, "WindowsPlayer"},
    {RuntimePlatform::WindowsEditor, "WindowsEditor"},
    {RuntimePlatform::IPhonePlayer, "IPhonePlayer"},
    {RuntimePlatform::Android, "Android"},
    {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},
    {RuntimePlatform::LinuxEditor, "LinuxEditor"},
});

// The list is static because GetIngredients returns a reference, which must stay valid after the
// call.
const std::vector<IngredientPtr>& EmptyGroup() {
    static const std::vector<IngredientPtr> empty;
    return empty;
}

// Compares addresses, not types: another Ingredient object of the same type does not count as
// listed.
bool Lists(const std::vector<IngredientPtr>& group, const Ingredient* entry) {
    return std::any_of(group.begin(), group.end(), [&](const IngredientPtr& p) { return p.get() == entry; });
}

}  // namespace

// ---- platform ----

std::string_view RuntimePlatformName(RuntimePlatform p) {
    return kPlatformNames.Name(p);
}

std::optional<RuntimePlatform> RuntimePlatformFromName(std::string_view name) {
    return kPlatformNames.FromName(name);
}

RuntimePlatform PlatformExtension::FromEngineName(std::string_view engineName) {
    if (engineName == "Linux") return RuntimePlatform::LinuxPlayer;
    if (engineName == "Windows") return RuntimePlatform::WindowsPlayer;
    if (engineName == "Mac OS X" || engineName == "macOS") return RuntimePlatform::OSXPlayer;
    if (engineName == "iOS") return RuntimePlatform::IPhonePlayer;
    // Android, and anything the game has no content of its own for, uses the Android content.
    return RuntimePlatform::Android;
}

RuntimePlatform PlatformExtension::RuntimeOrEditor(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::LinuxEditor:
            return RuntimePlatform::Android;
        default:
            return p;
    }
}

RuntimePlatform PlatformExtension::GetRuntimeOrEditorPlatform() {
    return RuntimeOrEditor(FromEngineName(Engine::RuntimePlatformName()));
}

std::string PlatformExtension::FolderName(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::LinuxPlayer:
        case RuntimePlatform::LinuxEditor:
            return "Linux";
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::WindowsEditor:
            return "Windows";
        case RuntimePlatform::OSXPlayer:
        case RuntimePlatform::OSXEditor:
            return "OSX";
        case RuntimePlatform::IPhonePlayer:
            return "iOS";
        case RuntimePlatform::Android:
            return "Android";
    }
    // Reached only by a number outside the enum that was cast to RuntimePlatform. The switch has
    // no default label, so compilers that check switches can point out a new member without a
    // folder.
    return "Android";
}

// ---- Ingredient ----

std::string Ingredient::FrameSetName() const {
    return IngredientLowerName(type_) + std::string(POSTFIX);
}

std::string Ingredient::ToString() const {
    return std::string(IngredientName(type_));
}

const std::vector<Engine::TexturePtr>& Ingredient::Sprites() {
    // One null or released frame makes the whole set unusable, and it is rebuilt below. An empty
    // list is unusable too, so a set that gave no frames is looked up, and its error logged, again
    // on each call.
    const bool usable = !sprites_.empty() && std::none_of(sprites_.begin(), sprites_.end(),
                                                          [](const auto& t) { return !t || t->Released(); });
    if (usable) return sprites_;

    namespace fs = std::filesystem;
    const fs::path folder = fs::path(streamingAssetsPath_) /
                            PlatformExtension::FolderName(PlatformExtension::GetRuntimeOrEditorPlatform()) /
                            FrameSetName();
    const Engine::Assets local("");
    // Both branches are const Assets lvalues, so the conditional copies nothing and the shared
    // object is asked directly when there is one.
    const auto pictures = (assets_ ? *assets_ : local).FolderPictures(folder.string());

    // The vector is refilled in place. A reference returned by an earlier call stays valid and
    // shows the new frames, but iterators and references to its elements do not survive this.
    sprites_.clear();
    for (const auto& picture : *pictures) {
        // Fresh textures, not the asset cache: a released frame must come back as a new texture.
        // Each frame is decoded when it is first shown.
        if (picture.Readable()) {
            auto texture = std::make_shared<Engine::Texture>(picture.path, picture.width, picture.height);
            texture->name = picture.name;
            sprites_.push_back(std::move(texture));
        } else {
            Engine::Log::Error("Frame " + picture.path + " of " + FrameSetName() +
                               " cannot be read, skipped");
        }
    }
    if (sprites_.empty()) Engine::Log::Error("No frames for " + FrameSetName() + " in " + folder.string());
    return sprites_;
}

std::shared_ptr<Ingredient> Ingredient::FromJson(const SettingsNode& node, Engine::Assets&) {
    const SettingsNode typeNode = node["_ingredientType"];
    const auto type = typeNode.Enum<Data::IngredientType>(IngredientFromName, "IngredientType");
    // None is a real member of the enum and the default type of an Ingredient, so it needs a
    // refusal of its own.
    if (type == Data::IngredientType::None) typeNode.Fail("None is not an ingredient");
    const auto price = node["_price"].Int<std::uint16_t>();
    const SettingsNode image = node["_ingredientImage"];
    // The icon stays null here; LoadIcons sets it once the whole catalogue has been read.
    auto ingredient =
        std::make_shared<Ingredient>(type, price, Data::IngredientImage(image["_juiceColor"].Color()));
    return ingredient;
}

// ---- IngredientSettings ----

IngredientSettings::IngredientSettings(std::vector<IngredientPtr> fruits,
                                       std::vector<IngredientPtr> vegetables,
                                       std::vector<IngredientPtr> berries)
    : fruits_(std::move(fruits)), vegetables_(std::move(vegetables)), berries_(std::move(berries)) {
    // GetIngredient searches only the union, so without this step it would find nothing in a
    // catalogue built from groups.
    RebuildAllIngredients();
}

std::shared_ptr<IngredientSettings> IngredientSettings::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME), assets);
}

std::shared_ptr<IngredientSettings> IngredientSettings::FromJson(const SettingsNode& root,
                                                                 Engine::Assets& assets) {
    auto settings = std::make_shared<IngredientSettings>();
    // Where each type was first listed, so a second entry of a type names both places.
    std::map<Data::IngredientType, SettingsNode> seen;
    // The three calls share the map of seen types, so a type is refused when it comes back in
    // another group as well as in its own.
    const auto readGroup = [&](std::string_view field) {
        std::vector<IngredientPtr> group;
        for (const SettingsNode& e : root[field].Elements()) {
            auto ingredient = Ingredient::FromJson(e, assets);
            // When the type is already present, emplace keeps the earlier node, and the message
            // below can still give its path.
            const auto [it, fresh] = seen.emplace(ingredient->IngredientType(), e);
            if (!fresh)
                e["_ingredientType"].Fail(ingredient->ToString() + " is already listed at " +
                                          it->second.Path());
            ingredient->SetStreamingAssetsPath(assets.StreamingAssetsPath());
            // Only the address is kept, and Sprites() reads through it later, so assets must
            // outlive the use of the entries.
            ingredient->SetAssets(&assets);
            group.push_back(std::move(ingredient));
        }
        return group;
    };
    const SettingsNode atlasNode = root["_iconAtlas"];
    settings->fruits_ = readGroup("_fruitIngredientGroup");
    settings->vegetables_ = readGroup("_vegetablesGroup");
    settings->berries_ = readGroup("_berriesGroup");
    settings->iconAtlas_ = atlasNode.Atlas(assets);

    settings->RebuildAllIngredients();
    settings->LoadIcons(settings->iconAtlas_);
    return settings;
}

// An entry that several groups list is added once, at its first place: fruits {1, 2}, vegetables
// {2, 3} and berries {3, 4} give {1, 2, 3, 4}. Call this again after a group changes, as the union
// does not follow by itself.
void IngredientSettings::RebuildAllIngredients() {
    all_.clear();
    for (const auto* group : {&fruits_, &vegetables_, &berries_})
        for (const auto& entry : *group)
            if (!Lists(all_, entry.get())) all_.push_back(entry);
}

void IngredientSettings::LoadIcons(const Engine::SpriteAtlasPtr& atlas) {
    for (const auto& entry : all_) {
        const std::string name = IngredientLowerName(entry->IngredientType());
        // A null atlas is accepted: each entry then logs its name and loses the icon it had.
        Engine::SpritePtr icon = atlas ? atlas->GetSprite(name) : nullptr;
        if (!icon) Engine::Log::Error(name);
        entry->IngredientImage().SetIcon(std::move(icon));
    }
}

// Matches by type, where GetTabType matches by object. FromJson refuses repeated types, but the
// constructor does not, and then the order of the union decides.
IngredientPtr IngredientSettings::GetIngredient(Data::IngredientType type) const {
    for (const auto& entry : all_)
        if (entry->IngredientType() == type) return entry;
    return nullptr;
}

const std::vector<IngredientPtr>& IngredientSettings::GetIngredients(Data::TabType tab) const {
    switch (tab) {
        case Data::TabType::Fruits:
            return fruits_;
        case Data::TabType::Vegetables:
            return vegetables_;
        case Data::TabType::Berries:
            return berries_;
    }
    return EmptyGroup();
}

// Groups are tried in a fixed order, so an entry listed under both fruits and berries reports
// Fruits. A copy of a catalogue entry is a different object and ends in the throw.
Data::TabType IngredientSettings::GetTabType(const Ingredient& ingredient) const {
    if (Lists(fruits_, &ingredient)) return Data::TabType::Fruits;
    if (Lists(vegetables_, &ingredient)) return Data::TabType::Vegetables;
    if (Lists(berries_, &ingredient)) return Data::TabType::Berries;
    throw WrongIngredientError("Wrong ingredient" + ingredient.ToString());
}

}  // namespace Data
