// blendora_baker: draws the game's art and synthesises its sounds from assets/art_manifest.json.
//
//   blendora_baker --assets DIR [--platform NAME] [--jobs N]
//
// Reads DIR/art_manifest.json and writes every atlas sprite, ingredient frame set, sound and font it lists
// into DIR, following the manifest's "layout" section. --platform names the streaming-assets folder of the
// frame sets (default Linux); --jobs sets the number of worker threads (default: the cores, at most 8).
// Output is deterministic whatever the number of workers. On any problem it prints one line naming it and
// exits non-zero.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "audio.h"
#include "ingredients.h"
#include "meta_art.h"
#include "raster.h"
#include "results_art.h"
#include "scenery.h"
#include "selection_art.h"
#include "ui.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace baker {
namespace {

constexpr int kIconSize = 160;
constexpr int kFrameSize = 256;
constexpr int kTabIconSize = 96;
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// A problem that stops the bake; the message is printed as the one line of output.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The tab groups ingredients: SpriteRecipe matches it against tab sprite names and background
// themes.
struct Ingredient {
    IngredientArt art;
    std::string tab;  // lower-cased tab name: "fruits", "vegetables", "berries"
};

// The checked contents of the manifest. ReadManifest fills it completely or throws, so Plan can
// rely on plain names, known shapes and patterns that contain their holes. The order of the
// ingredients matters, because a tab without a favourite shows its first one.
struct Manifest {
    std::vector<Ingredient> ingredients;
    int frameCount = 0;
    std::vector<std::pair<std::string, std::vector<std::string>>> atlases;  // in file order
    std::vector<std::string> sounds;
    std::string atlasPattern, framesPattern, soundPattern;
};

std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Names end up in file paths, so they must be a single plain file name: letters, digits, spaces, '_',
// '-' and '.', not starting with a dot or a space.
bool SafeName(const std::string& s) {
    // Refusing a leading dot also rules out "." and "..", while the loop below refuses slashes, so
    // a name cannot add or climb a folder level.
    if (s.empty() || s.size() > 64 || s.front() == '.' || s.front() == ' ' || s.back() == ' ') return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' || c == '.'))
            return false;
    return true;
}

// Returns a reference into obj, so the parsed document must outlive it. The where argument is a
// prefix that ends in a dot, so "ingredients[3]." and "lower" are reported as
// 'ingredients[3].lower'.
const json& Field(const json& obj, const std::string& key, const std::string& where) {
    if (!obj.is_object() || !obj.contains(key))
        throw Failure("art_manifest.json: missing field '" + where + key + "'");
    return obj.at(key);
}

std::string Str(const json& obj, const std::string& key, const std::string& where) {
    const json& v = Field(obj, key, where);
    if (!v.is_string()) throw Failure("art_manifest.json: field '" + where + key + "' must be a string");
    return v.get<std::string>();
}

// Unlike in Field and Str, where is the full name of the value here, without a trailing dot,
// because array elements have no key to append.
std::string Name(const json& v, const std::string& where) {
    if (!v.is_string() || !SafeName(v.get<std::string>()))
        throw Failure("art_manifest.json: '" + where +
                      "' must be a plain file name (letters, digits, spaces, '_', '-', '.')");
    return v.get<std::string>();
}

// The path pattern of a layout entry is its first word; the rest is a comment.
std::string Pattern(const json& layout, const std::string& key, const std::vector<std::string>& holes) {
    std::string p = Str(layout, key, "layout.");
    // Without a space, find gives npos and substr keeps the whole text. "a/<name>.wav one per
    // sound" becomes "a/<name>.wav".
    p = p.substr(0, p.find(' '));
    // Each hole has to appear, or different outputs would share a path: without <NN>, all frames
    // of an ingredient would land in one file.
    for (const std::string& h : holes)
        if (p.find(h) == std::string::npos)
            throw Failure("art_manifest.json: layout." + key + " must contain " + h + " (got \"" + p + "\")");
    // Joining a root with an absolute path drops the root, and ".." would climb out of it, so both
    // are refused to keep output under the assets folder.
    if (p.empty() || p.front() == '/' || p.find("..") != std::string::npos)
        throw Failure("art_manifest.json: layout." + key + " must be a relative path (got \"" + p + "\")");
    return p;
}

std::string Fill(std::string pattern, const std::map<std::string, std::string>& values) {
    // The values passed in are checked names or frame numbers, which cannot contain '<', so a
    // replaced value never forms another hole and the order of the map does not matter.
    for (const auto& [hole, value] : values) {
        // Replaces every occurrence. The search resumes after the inserted value, so inserted text
        // is not scanned again.
        for (size_t at = pattern.find(hole); at != std::string::npos;
             at = pattern.find(hole, at + value.size()))
            pattern.replace(at, hole.size(), value);
    }
    return pattern;
}

// Checks the manifest field by field and throws a Failure naming the first bad one. Run calls it
// before planning, so a bad manifest stops the bake before any file is written.
Manifest ReadManifest(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Failure("cannot read manifest " + file.string() + ": " + std::strerror(errno));
    json m;
    try {
        m = json::parse(in);
    } catch (const json::parse_error& e) {
        throw Failure(file.string() + " is not valid JSON: " + e.what());
    }
    if (!m.is_object()) throw Failure("art_manifest.json: the top level must be an object");
    Manifest out;

    const json& ings = Field(m, "ingredients", "");
    if (!ings.is_array() || ings.empty())
        throw Failure("art_manifest.json: 'ingredients' must be a non-empty array");
    std::set<std::string> seen;
    for (size_t i = 0; i < ings.size(); ++i) {
        std::string where = "ingredients[" + std::to_string(i) + "].";
        const json& e = ings[i];
        Ingredient ing;
        ing.art.lower = Name(Field(e, "lower", where), where + "lower");
        // The lower name goes into the frame paths and is how icons find their ingredient, so it
        // has to be unique.
        if (!seen.insert(ing.art.lower).second)
            throw Failure("art_manifest.json: ingredient '" + ing.art.lower + "' is listed twice");
        std::string color = Str(e, "color", where);
        // Hex reports bad text as std::invalid_argument. It is turned into a Failure here, where
        // the field's position in the manifest is still known.
        try {
            ing.art.color = Hex(color);
        } catch (const std::invalid_argument&) {
            throw Failure("art_manifest.json: " + where + "color must look like #RRGGBB (got \"" + color +
                          "\")");
        }
        ing.art.shape = Str(e, "shape", where);
        if (!KnownShape(ing.art.shape)) {
            std::string known;
            for (const std::string& s : KnownShapes()) known += (known.empty() ? "" : ", ") + s;
            throw Failure("art_manifest.json: " + where + "shape '" + ing.art.shape + "' is not one of " +
                          known);
        }
        // Lower-cased so that "Fruits" in the manifest matches the sprite "tab_fruits" and the
        // background "bg_fruits".
        ing.tab = Lower(Str(e, "tab", where));
        out.ingredients.push_back(std::move(ing));
    }

    const json& fc = Field(m, "frameCount", "");
    // Read as long long so that a huge number is not narrowed to int before the range check. The
    // limit of 100 makes 99 the last frame index, which still fits two digits. A value written as
    // 12.0 is refused because it is not an integer in JSON terms.
    if (!fc.is_number_integer() || fc.get<long long>() < 2 || fc.get<long long>() > 100)
        throw Failure("art_manifest.json: 'frameCount' must be a whole number from 2 to 100");
    out.frameCount = fc.get<int>();

    const json& atlases = Field(m, "atlases", "");
    if (!atlases.is_object()) throw Failure("art_manifest.json: 'atlases' must be an object");
    // nlohmann::json keeps object keys sorted by default, so atlases arrive by name, and that sets
    // the order of their jobs.
    for (const auto& [atlas, sprites] : atlases.items()) {
        if (!SafeName(atlas))
            throw Failure("art_manifest.json: atlas name '" + atlas + "' is not a plain name");
        if (!sprites.is_array())
            throw Failure("art_manifest.json: 'atlases." + atlas + "' must be an array of names");
        std::vector<std::string> names;
        for (size_t i = 0; i < sprites.size(); ++i)
            names.push_back(Name(sprites[i], "atlases." + atlas + "[" + std::to_string(i) + "]"));
        out.atlases.emplace_back(atlas, std::move(names));
    }

    const json& sounds = Field(m, "sounds", "");
    if (!sounds.is_array()) throw Failure("art_manifest.json: 'sounds' must be an array of names");
    for (size_t i = 0; i < sounds.size(); ++i)
        out.sounds.push_back(Name(sounds[i], "sounds[" + std::to_string(i) + "]"));

    const json& layout = Field(m, "layout", "");
    out.atlasPattern = Pattern(layout, "atlas", {"<atlas>", "<sprite>"});
    out.framesPattern = Pattern(layout, "frames", {"<Platform>", "<lower>", "<NN>"});
    out.soundPattern = Pattern(layout, "sound", {"<name>"});
    return out;
}

// One piece of work: makes the bytes of one or more files (paths under the assets folder). Jobs are
// independent of each other, so they can run in any order or at the same time.
struct Output {
    std::string path;
    std::vector<uint8_t> bytes;
};
// Plan creates jobs and the workers in Run call make, possibly on another thread and long after
// planning, so make has to own what it uses. It may throw; Run records the message for that job.
// The kind only selects which counter the written files are added to.
struct Job {
    std::string name;  // the first path, for messages
    std::function<std::vector<Output>()> make;
    enum class Kind { Image, Sound } kind;
};

// Joins drawing and encoding into one deferred step: nothing is drawn until a worker calls the
// result, and the canvas is gone once its bytes exist.
std::function<std::vector<uint8_t>()> Png(std::function<Canvas()> draw) {
    return [draw = std::move(draw)] { return EncodePng(draw()); };
}

// Adapts a plain drawing function to a recipe that creates a new canvas on each call, so no canvas
// is shared between workers.
std::function<Canvas()> Sized(int w, int h, void (*fn)(Canvas&)) {
    return [w, h, fn] {
        Canvas c(w, h);
        fn(c);
        return c;
    };
}

// The recipe of one atlas sprite, or a failure naming what has no art.
std::function<Canvas()> SpriteRecipe(const Manifest& m, const std::string& atlas, const std::string& sprite) {
    // Builds the exception without throwing it, so each branch writes "throw none()". It captures
    // by reference and is only used while planning, never inside a returned recipe.
    auto none = [&]() -> Failure {
        return Failure("art_manifest.json: no art for sprite '" + sprite + "' of atlas '" + atlas + "'");
    };
    auto ingredient = [&m](const std::string& lower) -> const Ingredient* {
        for (const Ingredient& i : m.ingredients)
            if (i.art.lower == lower) return &i;
        return nullptr;
    };
    if (atlas == "icons") {
        const Ingredient* ing = ingredient(sprite);
        if (!ing) throw none();
        // Copied because the recipe runs later, while the pointer refers into the manifest.
        IngredientArt art = ing->art;
        return [art] { return IngredientIcon(art, kIconSize, 8); };
    }
    if (atlas == "tabs") {
        // Shadow sprites are looked up first, since their names need not start with "tab_".
        if (UiSprite s = FindShadowSprite(sprite); s.draw) return Sized(s.w, s.h, s.draw);
        if (sprite.rfind("tab_", 0) != 0) throw none();
        std::string tab = sprite.substr(4);
        bool locked = false;
        // "tab_fruits_locked" has become "fruits_locked", 13 characters, and dropping the last 7
        // leaves "fruits" with locked set. The size test keeps a bare "_locked" from turning into
        // an empty tab name.
        if (tab.size() > 7 && tab.compare(tab.size() - 7, 7, "_locked") == 0) {
            locked = true;
            tab.resize(tab.size() - 7);
        }
        // The tab shows one of its ingredients: a favourite when the tab has it, else its first.
        static const std::map<std::string, std::string> favourite = {
            {"fruits", "apple"}, {"vegetables", "carrot"}, {"berries", "strawberry"}};
        const Ingredient* pick = nullptr;
        for (const Ingredient& i : m.ingredients)
            if (i.tab == tab && (!pick || (favourite.count(tab) && i.art.lower == favourite.at(tab))))
                pick = &i;
        if (!pick)
            throw Failure("art_manifest.json: tab sprite '" + sprite + "' names a tab with no ingredients");
        IngredientArt art = pick->art;
        return [tab, art, locked] { return TabButton(tab, IngredientIcon(art, kTabIconSize, 4), locked); };
    }
    if (atlas == "backgrounds") {
        if (sprite.rfind("bg_", 0) != 0 || !KnownPlayBackground(sprite.substr(3))) throw none();
        std::string theme = sprite.substr(3);
        // Stamps are the ingredients whose tab has the same name as the theme. A theme that
        // matches no tab passes an empty list.
        std::vector<IngredientArt> stamps;
        for (const Ingredient& i : m.ingredients)
            if (i.tab == theme) stamps.push_back(i.art);
        return [theme, stamps] {
            Canvas c(kBgW, kBgH);
            DrawPlayBackground(c, theme, stamps);
            return c;
        };
    }
    if (atlas == "ui") {
        // A null draw pointer means the lookup found no such sprite. The hud, results, meta and
        // wheel branches below follow the same rule.
        UiSprite s = FindUiSprite(sprite);
        if (!s.draw) throw none();
        return Sized(s.w, s.h, s.draw);
    }
    if (atlas == "hud") {
        UiSprite s = FindSelectionSprite(sprite);
        if (!s.draw) throw none();
        return Sized(s.w, s.h, s.draw);
    }
    if (atlas == "results") {
        UiSprite s = FindResultsSprite(sprite);
        if (!s.draw) throw none();
        return Sized(s.w, s.h, s.draw);
    }
    if (atlas == "meta") {
        UiSprite s = FindMetaSprite(sprite);
        if (!s.draw) throw none();
        return Sized(s.w, s.h, s.draw);
    }
    if (atlas == "wheel") {
        // Sector names carry a colour instead of a drawing function, so they are tried before the
        // fixed wheel sprites.
        if (Rgba col; WheelSectorColour(sprite, &col)) return [col] { return WheelSector(col); };
        UiSprite s = FindWheelSprite(sprite);
        if (!s.draw) throw none();
        return Sized(s.w, s.h, s.draw);
    }
    if (atlas == "glass") {
        if (sprite == "glass") return Sized(kGlassW, kGlassH, DrawGlass);
        if (sprite == "glass_back") return Sized(kGlassW, kGlassH, DrawGlassBack);
        if (sprite == "juice_mask") return Sized(kGlassW, kGlassH, DrawJuiceMask);
        if (sprite == "drop")
            return [] {
                Canvas c(32, 32);
                // A radius of 14 about the centre spans 2 to 30, leaving 2 pixels free on each
                // side for the soft edge.
                c.Fill(Circle({16, 16}, 14), kWhite);
                return c;
            };
        throw none();
    }
    // Both atlases accept the same decoration names: main draws at full glass size, lots makes a
    // 200 by 200 picture.
    if (atlas == "store_glasses_main" || atlas == "store_glasses_lots") {
        if (!KnownGlassDecoration(sprite)) throw none();
        if (atlas == "store_glasses_lots") return [sprite] { return GlassLot(sprite, 200, 200); };
        return [sprite] {
            Canvas c(kGlassW, kGlassH);
            DrawGlassDecoration(c, sprite);
            return c;
        };
    }
    if (atlas == "store_backgrounds_main" || atlas == "store_backgrounds_lots") {
        if (!KnownStoreBackground(sprite)) throw none();
        bool lot = atlas == "store_backgrounds_lots";
        return [sprite, lot] {
            return lot ? ScaledBackground(sprite, 240, 400) : ScaledBackground(sprite, kBgW, kBgH);
        };
    }
    // Reached only for an atlas that lists at least one sprite, because Plan asks for recipes
    // sprite by sprite.
    throw Failure("art_manifest.json: no art for atlas '" + atlas + "'");
}

// Turns the manifest into a list of jobs without drawing anything. Unknown sprites, atlases and
// sounds throw here, before the first file is written. Every output path is entered in one set, so
// no two jobs write to the same path.
std::vector<Job> Plan(const Manifest& m, const std::string& platform) {
    std::vector<Job> jobs;
    std::set<std::string> paths;
    auto add = [&](std::string path, std::function<std::vector<uint8_t>()> make, Job::Kind kind) {
        // A sprite or sound listed twice gives the same path; the first job stays and the repeat
        // is dropped quietly.
        if (!paths.insert(path).second) return;
        jobs.push_back({path,
                        [path, make = std::move(make)] {
                            return std::vector<Output>{{path, make()}};
                        },
                        kind});
    };
    for (const auto& [atlas, sprites] : m.atlases)
        for (const std::string& sprite : sprites)
            add(Fill(m.atlasPattern, {{"<atlas>", atlas}, {"<sprite>", sprite}}),
                Png(SpriteRecipe(m, atlas, sprite)), Job::Kind::Image);
    // A frame set is drawn in one go, so one job writes all its files.
    for (const Ingredient& ing : m.ingredients) {
        std::vector<std::string> framePaths;
        for (int i = 0; i < m.frameCount; ++i) {
            char nn[16];
            // Pads to two digits, so frame 7 becomes "07" and the files sort in playing order.
            std::snprintf(nn, sizeof nn, "%02d", i);
            framePaths.push_back(
                Fill(m.framesPattern, {{"<Platform>", platform}, {"<lower>", ing.art.lower}, {"<NN>", nn}}));
            // A repeat is an error here, not skipped as in add, because the job pairs frames with
            // paths by index and needs the full list.
            if (!paths.insert(framePaths.back()).second)
                throw Failure("art_manifest.json: layout.frames gives the same file twice: " +
                              framePaths.back());
        }
        // Copied into locals so the job keeps its own values after the loop variable has moved on.
        IngredientArt art = ing.art;
        int count = m.frameCount;
        jobs.push_back({framePaths.front(),
                        [art, count, framePaths] {
                            std::vector<Canvas> frames = MashFrames(art, count, kFrameSize);
                            std::vector<Output> out;
                            // Frame i goes to path i, so MashFrames must not return more frames
                            // than the count it was given.
                            for (size_t i = 0; i < frames.size(); ++i)
                                out.push_back({framePaths[i], EncodePng(frames[i])});
                            return out;
                        },
                        Job::Kind::Image});
    }
    for (const std::string& name : m.sounds) {
        // Checked while planning, so an unknown sound stops the bake before any worker starts.
        if (!KnownSound(name)) throw Failure("art_manifest.json: no synthesiser for sound '" + name + "'");
        add(
            Fill(m.soundPattern, {{"<name>", name}}), [name] { return EncodeWav(SynthSound(name)); },
            Job::Kind::Sound);
    }
    return jobs;
}

// Writes next to the target and renames, so a reader never sees half a file.
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) throw Failure("cannot create folder " + path.parent_path().string() + ": " + ec.message());
    fs::path tmp = path;
    // The temporary file sits in the target's own folder, so the rename does not have to cross
    // file systems.
    tmp += ".tmp";
    {
        // The surrounding block closes the stream before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw Failure("cannot write " + path.string() + ": " + std::strerror(errno));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so a full disk shows up in the next check and the old
        // target is left alone.
        out.flush();
        if (!out) {
            fs::remove(tmp, ec);
            throw Failure("cannot write " + path.string() + ": " + std::strerror(errno));
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw Failure("cannot write " + path.string() + ": rename failed");
    }
}

// Returns an empty vector both for a file that cannot be opened and for one with no bytes. Run
// treats the two alike.
std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Usage(std::ostream& os, int code) {
    os << "usage: blendora_baker --assets DIR [--platform NAME] [--jobs N]\n";
    return code;
}

int Run(int argc, char** argv) {
    std::string assets, platform = "Linux";
    // hardware_concurrency may return 0 when the count is unknown, and the clamp raises that to 1.
    // A machine with 32 threads gets 8 workers.
    int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference and steps it past the value, so the loop does not read that
        // value as an option.
        auto value = [&](const char* opt) -> std::string {
            if (i + 1 >= argc) throw Failure(std::string("option ") + opt + " needs a value");
            return argv[++i];
        };
        if (a == "--assets") {
            assets = value("--assets");
        } else if (a == "--platform") {
            platform = value("--platform");
        } else if (a == "--jobs") {
            std::string v = value("--jobs");
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            // For "4x", end stops at the x and the text is refused. Empty text needs its own test
            // because end then already points at the terminator. Numbers too large for long come
            // back as its limit and fail the range check.
            if (v.empty() || *end != '\0' || n < 1 || n > 64)
                throw Failure("--jobs must be a whole number from 1 to 64");
            workers = static_cast<int>(n);
        } else if (a == "-h" || a == "--help") {
            // Returns at once, so help works without --assets, though an earlier bad option still
            // fails first.
            return Usage(std::cout, 0);
        } else {
            throw Failure("unknown option '" + a +
                          "' (usage: blendora_baker --assets DIR [--platform NAME] [--jobs N])");
        }
    }
    if (assets.empty())
        throw Failure(
            "missing --assets DIR (usage: blendora_baker --assets DIR [--platform NAME] [--jobs N])");
    // The platform name is inserted into the frame paths, so it follows the same rule as manifest
    // names.
    if (!SafeName(platform)) throw Failure("--platform must be a plain name such as Linux or Android");

    auto start = std::chrono::steady_clock::now();
    fs::path root = assets;
    Manifest m = ReadManifest(root / "art_manifest.json");
    std::vector<Job> jobs = Plan(m, platform);

    // Workers take jobs in order; the first failure (in job order) is the one reported.
    std::atomic<size_t> next{0};
    std::atomic<int> images{0}, sounds{0};
    // One slot per job, sized before the threads start. Each worker writes only the slot of the
    // job it took, so no lock is needed.
    std::vector<std::string> failures(jobs.size());
    auto work = [&] {
        // The atomic increment hands out every index once. A failed job does not stop the others,
        // so a bake that ends in an error may still have written many files.
        for (size_t j = next++; j < jobs.size(); j = next++) {
            try {
                // All files of a job are made before the first is written, so a drawing error in a
                // frame set leaves none of its files changed.
                std::vector<Output> outs = jobs[j].make();
                for (const Output& o : outs) WriteFile(root / o.path, o.bytes);
                (jobs[j].kind == Job::Kind::Image ? images : sounds) += static_cast<int>(outs.size());
            } catch (const Failure& f) {
                failures[j] = f.what();
            } catch (const std::exception& e) {
                // Exceptions of other types do not say which output they concern, so the job name
                // is added. Nothing derived from std::exception may leave this function, since an
                // exception escaping a thread ends the program.
                failures[j] = "cannot make " + jobs[j].name + ": " + e.what();
            }
        }
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works too: --jobs 4 starts three threads and --jobs
    // 1 starts none.
    for (int t = 1; t < workers; ++t) pool.emplace_back(work);
    work();
    // The joins must come before the failures are read, as they guarantee that the workers have
    // finished writing them.
    for (std::thread& t : pool) t.join();
    for (const std::string& f : failures)
        if (!f.empty()) throw Failure(f);

    int fonts = 0;
    for (auto [from, to] : {std::pair<const char*, const char*>{"DejaVuSans.ttf", "fonts/game.ttf"},
                            {"DejaVuSans-Bold.ttf", "fonts/game_bold.ttf"}}) {
        fs::path src = fs::path(kFontDir) / from;
        std::vector<uint8_t> bytes = ReadAll(src);
        // A missing font only gives a warning and the bake still succeeds, whereas a failure to
        // write one throws.
        if (bytes.empty()) {
            std::cerr << "blendora_baker: warning: " << src.string() << " not found, " << to
                      << " not written\n";
            continue;
        }
        WriteFile(root / to, bytes);
        ++fonts;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[256];
    // snprintf cuts the line at 255 characters, so a very long assets path shortens the message
    // instead of overrunning the buffer.
    std::snprintf(line, sizeof line,
                  "blendora_baker: wrote %d images, %d sounds and %d fonts to %s in %.1f s", images.load(),
                  sounds.load(), fonts, root.string().c_str(), secs);
    std::cout << line << "\n";
    return 0;
}

}  // namespace
}  // namespace baker

// Run returns 0 for a finished bake or for help. Either handler prints its message to stderr and
// falls through to return 1, so scripts can rely on the exit code.
int main(int argc, char** argv) {
    try {
        return baker::Run(argc, argv);
    } catch (const baker::Failure& f) {
        std::cerr << "blendora_baker: " << f.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "blendora_baker: " << e.what() << "\n";
    }
    return 1;
}
