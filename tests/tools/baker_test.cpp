// Checks the art and sound the build baked into its assets folder against art_manifest.json, and runs the
// baker itself on small manifests for its failure and determinism behaviour.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/BuildPaths.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kAssets = BLENDORA_TEST_ASSETS;

std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

json Manifest() {
    std::ifstream in(kAssets / "art_manifest.json");
    return json::parse(in);
}

// The manifest may put a note after a pattern; the text from the first space on is cut off.
// Without a space, find gives npos and the whole entry is kept. A pattern itself must therefore
// hold no space, and the key must exist, because operator[] on a const json has no defined result
// for a missing one.
std::string Pattern(const json& m, const char* key) {
    std::string p = m["layout"][key].get<std::string>();
    return p.substr(0, p.find(' '));
}

// Replaces every occurrence of every hole, so "atlases/<atlas>/<sprite>.png" with icons and apple
// becomes "atlases/icons/apple.png". The search goes on behind the inserted text, which keeps a
// value that contains its own hole from looping for ever. Holes are filled in the map's key order,
// so a value put in early is still searched for the later holes.
std::string Fill(std::string p, const std::map<std::string, std::string>& values) {
    for (const auto& [hole, value] : values)
        for (size_t at = p.find(hole); at != std::string::npos; at = p.find(hole, at + value.size()))
            p.replace(at, hole.size(), value);
    return p;
}

// PNG stores its numbers with the high byte first: 00 00 01 00 is 256. The bytes are widened
// before the shift so that a top byte of 0x80 or more does not land in the sign bit of an int. The
// caller must have checked that at + 3 is inside the data.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           uint32_t{b[at + 3]};
}
// RIFF stores the low byte first: 44 AC 00 00 is 0xAC44, which is 44100. The same bounds rule
// holds as for Be32.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) |
           (uint32_t{b[at + 3]} << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Size in pixels, bits per channel, and the colour type as PNG numbers it, where 6 means RGB with
// alpha.
struct PngInfo {
    uint32_t w, h;
    int depth, colour;
};

// Reads the PNG signature and IHDR chunk; nullopt when the file is not a PNG.
std::optional<PngInfo> PngHeader(const fs::path& p) {
    // A file that cannot be opened reads as empty and so falls out at the size check, which is why
    // callers can treat a missing file and a broken one alike.
    std::vector<uint8_t> b = ReadBytes(p);
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes are the 8 of the signature plus a whole IHDR chunk: 4 of length, 4 of type, 13 of
    // data and 4 of checksum. With that many present, every fixed offset used below is in range,
    // as are the last 8 bytes.
    if (b.size() < 33 || !std::equal(sig, sig + 8, b.begin())) return std::nullopt;
    if (Be32(b, 8) != 13 || std::string(b.begin() + 12, b.begin() + 16) != "IHDR") return std::nullopt;
    // The file must end with an IEND chunk (a truncated write would not).
    if (std::string(b.end() - 8, b.end() - 4) != "IEND") return std::nullopt;
    // The IHDR data starts at byte 16, behind the signature, the length and the type. Width and
    // height take four bytes each, so the depth is at 24 and the colour type at 25.
    return PngInfo{Be32(b, 16), Be32(b, 20), b[24], b[25]};
}

// The sizes the game's layouts are built around; nullopt where only "a valid picture" is required.
std::optional<std::pair<uint32_t, uint32_t>> DocumentedSize(const std::string& atlas,
                                                            const std::string& sprite) {
    // The length is compared first because the subtraction is unsigned and would wrap for a sprite
    // name shorter than the suffix.
    auto endsWith = [&](const std::string& s) {
        return sprite.size() >= s.size() && sprite.compare(sprite.size() - s.size(), s.size(), s) == 0;
    };
    if (atlas == "icons") return std::pair{160u, 160u};
    // rfind with position 0 can match only at the start, so this is a prefix test:
    // tab_fruits_locked must be 300 x 120, while a sprite of this atlas without the prefix falls
    // through to nullopt.
    if (atlas == "tabs" && sprite.rfind("tab_", 0) == 0) return std::pair{300u, 120u};
    if (atlas == "backgrounds" || atlas == "store_backgrounds_main") return std::pair{1080u, 1920u};
    if (atlas == "store_backgrounds_lots") return std::pair{240u, 400u};
    if (atlas == "store_glasses_main") return std::pair{600u, 800u};
    if (atlas == "store_glasses_lots") return std::pair{200u, 200u};
    if (atlas == "glass") return sprite == "drop" ? std::pair{32u, 32u} : std::pair{600u, 800u};
    // The space belongs to the suffix: "red sector" is held to 512 x 512, and other wheel pictures
    // need only be valid.
    if (atlas == "wheel" && endsWith(" sector")) return std::pair{512u, 512u};
    if (atlas == "ui" && (sprite.rfind("button_", 0) == 0 || sprite.rfind("rv_bg_", 0) == 0))
        return std::pair{360u, 140u};
    if (atlas == "ui" && (sprite == "coin" || sprite == "hint")) return std::pair{96u, 96u};
    return std::nullopt;
}

// A missing or cut-off picture ends the test at once, since there is no header to look at, while
// wrong sizes and formats are gathered over all sprites. The trace puts the file's path into each
// message.
TEST(BakedArt, EveryAtlasSpriteIsAnRgbaPngOfItsDocumentedSize) {
    json m = Manifest();
    std::string pattern = Pattern(m, "atlas");
    for (const auto& [atlas, sprites] : m["atlases"].items()) {
        for (const json& s : sprites) {
            std::string sprite = s.get<std::string>();
            fs::path file = kAssets / Fill(pattern, {{"<atlas>", atlas}, {"<sprite>", sprite}});
            SCOPED_TRACE(file.string());
            std::optional<PngInfo> png = PngHeader(file);
            ASSERT_TRUE(png.has_value()) << "missing or not a complete PNG";
            EXPECT_EQ(png->depth, 8);
            EXPECT_EQ(png->colour, 6) << "expected 8-bit RGBA";
            EXPECT_GT(png->w, 0u);
            EXPECT_GT(png->h, 0u);
            if (auto size = DocumentedSize(atlas, sprite)) {
                EXPECT_EQ(png->w, size->first);
                EXPECT_EQ(png->h, size->second);
            }
        }
    }
}

TEST(BakedArt, EveryIngredientHasExactlyItsFrameSetOf256Squares) {
    json m = Manifest();
    const int count = m["frameCount"].get<int>();
    // The comparisons at the end index frame 1 and the last frame, so fewer than two frames would
    // read outside the vector.
    ASSERT_GE(count, 2);
    std::string pattern = Pattern(m, "frames");
    for (const json& ing : m["ingredients"]) {
        std::string lower = ing["lower"].get<std::string>();
        SCOPED_TRACE(lower);
        std::vector<std::vector<uint8_t>> frames;
        fs::path folder;
        for (int i = 0; i < count; ++i) {
            char nn[16];
            // Two digits with a leading zero, 7 becoming 07, keep the order by name the same as
            // the order by number up to frame 99.
            std::snprintf(nn, sizeof nn, "%02d", i);
            fs::path file =
                kAssets / Fill(pattern, {{"<Platform>", "Linux"}, {"<lower>", lower}, {"<NN>", nn}});
            folder = file.parent_path();
            std::optional<PngInfo> png = PngHeader(file);
            ASSERT_TRUE(png.has_value()) << file;
            EXPECT_EQ(png->w, 256u);
            EXPECT_EQ(png->h, 256u);
            frames.push_back(ReadBytes(file));
        }
        // Nothing but the frames in the set's folder, so loading "all PNGs in order" gives the right list.
        size_t files = 0;
        // Subfolders are not counted. The folder is known to exist here, because every frame in it
        // has just been read.
        for (const auto& e : fs::directory_iterator(folder)) files += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, static_cast<size_t>(count));
        // The mash moves: the whole ingredient differs from the frames at the end of each half.
        EXPECT_NE(frames[0], frames[static_cast<size_t>(count / 2 - 2 > 0 ? count / 2 - 2 : 1)]);
        // The check above takes frame count / 2 - 2, or frame 1 where that is not positive: 10
        // frames give index 3, while 4 frames give 0 and so fall back to 1. This one takes the
        // last frame.
        EXPECT_NE(frames[0], frames[static_cast<size_t>(count - 1)]);
    }
}

TEST(BakedArt, IngredientIconsAndFirstFramesAllDiffer) {
    json m = Manifest();
    std::string atlas = Pattern(m, "atlas"), framesP = Pattern(m, "frames");
    // Whole files serve as keys, so two pictures count as equal when their bytes are equal; the
    // pixels are not decoded.
    std::map<std::string, std::string> icons, firsts;  // file contents -> ingredient
    for (const json& ing : m["ingredients"]) {
        std::string lower = ing["lower"].get<std::string>();
        auto text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
        std::string icon =
            text(ReadBytes(kAssets / Fill(atlas, {{"<atlas>", "icons"}, {"<sprite>", lower}})));
        std::string first = text(ReadBytes(
            kAssets / Fill(framesP, {{"<Platform>", "Linux"}, {"<lower>", lower}, {"<NN>", "00"}})));
        // A missing icon reads as empty text, and the first such one would otherwise enter the map
        // as a unique picture.
        ASSERT_FALSE(icon.empty()) << lower;
        // emplace leaves an existing entry alone and returns it, so on a clash it->second still
        // names the ingredient that came first.
        auto [it, fresh] = icons.emplace(icon, lower);
        EXPECT_TRUE(fresh) << lower << " has the same icon as " << it->second;
        auto [it2, fresh2] = firsts.emplace(first, lower);
        EXPECT_TRUE(fresh2) << lower << " has the same first frame as " << it2->second;
    }
}

// The samples stand in file order, whatever the number of channels, so their count divided by the
// rate is a length in seconds only for a mono clip.
struct Wav {
    uint16_t format, channels, bits;
    uint32_t rate;
    std::vector<int16_t> samples;
};

// Parses a RIFF/WAVE file chunk by chunk; nullopt when the structure is broken.
std::optional<Wav> ReadWav(const fs::path& p) {
    std::vector<uint8_t> b = ReadBytes(p);
    // 44 bytes are the smallest plain layout: 12 of RIFF header, 24 of fmt chunk and 8 of data
    // chunk header.
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return std::nullopt;
    // The stored size leaves out the 8 bytes of the RIFF tag and of the size itself: a file of
    // 2044 bytes must say 2036. A clip cut short while being written fails here.
    if (Le32(b, 4) + 8 != b.size()) return std::nullopt;
    Wav w{};
    bool fmt = false, data = false;
    // Chunks start behind the 12-byte header. The loop needs room for a chunk's own 8-byte header,
    // so a shorter rest at the end is ignored.
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        uint32_t len = Le32(b, at + 4);
        // This keeps the reads below inside the data, since the length comes from the file itself.
        if (at + 8 + len > b.size()) return std::nullopt;
        // 16 bytes hold the fields read here; a longer fmt chunk is accepted and its extra part
        // ignored. A shorter one leaves fmt false, so the file is refused at the end.
        if (id == "fmt " && len >= 16) {
            w.format = Le16(b, at + 8);
            w.channels = Le16(b, at + 10);
            w.rate = Le32(b, at + 12);
            // Bytes 16 to 21 of the chunk, the byte rate and block size, are skipped, which puts
            // the sample width at 22.
            w.bits = Le16(b, at + 22);
            fmt = true;
        } else if (id == "data") {
            // Samples are taken as 16-bit whatever the fmt chunk says, so the caller has to check
            // bits. The i + 1 bound drops a single odd byte at the end.
            for (uint32_t i = 0; i + 1 < len; i += 2)
                w.samples.push_back(static_cast<int16_t>(Le16(b, at + 8 + i)));
            data = true;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a length of 5 moves on
        // by 8 + 5 + 1 = 14.
        at += 8 + len + (len & 1);
    }
    // Both chunks must have been seen, in either order. An empty data chunk is enough here; the
    // length check in the test catches such a clip.
    if (!fmt || !data) return std::nullopt;
    return w;
}

TEST(BakedSound, EverySoundIsAShortAudibleMono16BitClip) {
    json m = Manifest();
    std::string pattern = Pattern(m, "sound");
    for (const json& s : m["sounds"]) {
        fs::path file = kAssets / Fill(pattern, {{"<name>", s.get<std::string>()}});
        SCOPED_TRACE(file.string());
        std::optional<Wav> w = ReadWav(file);
        ASSERT_TRUE(w.has_value()) << "missing or not a valid RIFF/WAVE file";
        EXPECT_EQ(w->format, 1) << "PCM";
        EXPECT_EQ(w->channels, 1);
        EXPECT_EQ(w->bits, 16);
        EXPECT_EQ(w->rate, 44100u);
        // At 44100 samples a second the bounds below stand for 2205 to 52920 samples.
        double seconds = static_cast<double>(w->samples.size()) / 44100.0;
        EXPECT_GE(seconds, 0.05);
        EXPECT_LE(seconds, 1.2);
        int peak = 0;
        double energy = 0;
        for (int16_t v : w->samples) {
            // The absolute value is taken as an int, where -32768 becomes 32768 and so fails the
            // clipping check.
            peak = std::max(peak, std::abs(static_cast<int>(v)));
            energy += static_cast<double>(v) * v;
        }
        // The divisor is at least 1, so an empty clip gets a level of 0 and fails the loudness
        // check rather than giving a NaN.
        double rms = std::sqrt(energy / static_cast<double>(std::max<size_t>(w->samples.size(), 1)));
        // Peak and mean level catch different faults: one sample of 20000 among 4410 silent ones
        // passes the peak check, but its RMS is only about 301.
        EXPECT_GT(peak, 8000) << "too quiet";
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_GT(rms, 500.0) << "mostly silent";
    }
}

TEST(BakedFiles, FontsAreCopiedAndNoTemporaryFilesRemain) {
    for (auto [system, copy] : {std::pair{"DejaVuSans.ttf", "fonts/game.ttf"},
                                std::pair{"DejaVuSans-Bold.ttf", "fonts/game_bold.ttf"}}) {
        fs::path src = fs::path("/usr/share/fonts/truetype/dejavu") / system;
        if (!fs::exists(src)) continue;  // the baker warns and goes on without it
        // A copy that is missing reads as empty and so differs from the installed font.
        EXPECT_EQ(ReadBytes(kAssets / copy), ReadBytes(src)) << copy;
    }
    // extension() gives the last suffix, so a leftover such as coin.png.tmp is found as well.
    for (const auto& e : fs::recursive_directory_iterator(kAssets))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// ---- the baker itself (built next to the game) ----

fs::path Baker() {
    return fs::path(BLENDORA_BINARY).parent_path() / "blendora_baker";
}

// The output holds standard output and standard error together. The code is -1 when the command
// could not be started or did not end by a normal exit.
struct Result {
    int code;
    std::string output;
};

// The arguments go through the shell as they are, so callers put paths in single quotes
// themselves, and a path must not contain one.
Result RunBaker(const std::string& args) {
    std::string cmd = "'";
    cmd.append(Baker().string()).append("' ").append(args).append(" 2>&1");
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    // Everything is read up to the end of the output before pclose waits; otherwise a baker with
    // much to say could block on a full pipe.
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    int status = pclose(p);
    // Exit statuses lie between 0 and 255, so -1 cannot be mistaken for one the baker chose.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Gives each test an empty folder of its own and removes it afterwards, so that manifests and
// baked files of one test are not seen by another.
class BakerRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping returns from here with dir_ still empty. The test body is then left out, but
        // TearDown still runs, hence its check before deleting.
        if (!fs::exists(Baker())) GTEST_SKIP() << "no baker at " << Baker();
        // The process id and the test's name keep test programs running side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("baker_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an interrupted run may already be here.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    fs::path Folder(const std::string& name) {
        fs::path f = dir_ / name;
        fs::create_directories(f);
        return f;
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the baker starts.
    static void WriteManifest(const fs::path& folder, const std::string& text) {
        std::ofstream(folder / "art_manifest.json") << text;
    }
    // A small but complete manifest: two ingredients, a few sprites of several atlases, two sounds.
    static json Small() {
        // Parsed anew on every call, so a test can alter its copy without touching another's.
        return json::parse(R"({
          "ingredients": [
            {"type": "Apple", "lower": "apple", "color": "#D62828", "tab": "Fruits", "shape": "round"},
            {"type": "Carrot", "lower": "carrot", "color": "#ED7117", "tab": "Vegetables", "shape": "cone"}],
          "frameCount": 4,
          "atlases": {"icons": ["apple", "carrot"], "ui": ["coin", "close"], "wheel": ["red sector"],
                      "tabs": ["tab_fruits_locked"]},
          "sounds": ["click", "coin"],
          "layout": {"atlas": "atlases/<atlas>/<sprite>.png", "frames": "streaming/<Platform>/<lower>_ingredient/<NN>.png",
                     "sound": "sounds/<name>.wav"}})");
    }
    fs::path dir_;
};

// Each case breaks one thing in an otherwise complete manifest, or leaves the manifest out. The
// baker must answer with a single line that names the trouble, and must do so before it writes
// pictures.
TEST_F(BakerRun, ProblemsStopWithOneLineAndNonZeroExit) {
    struct Case {
        const char* name;
        std::string manifest;  // empty: no manifest at all
        const char* mentions;
    };
    json unknownSprite = Small();
    unknownSprite["atlases"]["ui"].push_back("no_such_sprite");
    json badColour = Small();
    badColour["ingredients"][1]["color"] = "orange";
    json badShape = Small();
    badShape["ingredients"][0]["shape"] = "cube";
    json escape = Small();
    // Filled into the sound pattern, this name would climb out of the assets folder. It follows
    // the two sounds of Small, so the message must point at index 2.
    escape["sounds"].push_back("../../evil");
    json noLayout = Small();
    noLayout.erase("layout");
    const Case cases[] = {
        {"missing manifest", "", "art_manifest.json"},
        {"not json", "{ \"ingredients\": [", "not valid JSON"},
        {"unknown sprite", unknownSprite.dump(), "no_such_sprite"},
        {"bad colour", badColour.dump(), "ingredients[1].color"},
        {"unknown shape", badShape.dump(), "cube"},
        {"path escape", escape.dump(), "sounds[2]"},
        {"no layout", noLayout.dump(), "layout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop variable is a reference into the array, so the pointer difference is the case's
        // index. Separate folders keep a file from one case from hiding a failure in the next.
        fs::path f = Folder(std::string("case_") + std::to_string(&c - cases));
        if (!c.manifest.empty()) WriteManifest(f, c.manifest);
        Result r = RunBaker("--assets '" + f.string() + "'");
        EXPECT_NE(r.code, 0);
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_NE(r.output.find(c.mentions), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(f / "atlases")) << "nothing is written when the manifest is refused";
    }
}

TEST_F(BakerRun, UnwritableOutputIsReportedAsAFailure) {
    fs::path f = Folder("blocked");
    WriteManifest(f, Small().dump());
    // A plain file under the folder's name blocks the output even when the tests run as root, for
    // whom permission bits would not.
    std::ofstream(f / "sounds") << "a file where a folder must go";
    Result r = RunBaker("--assets '" + f.string() + "'");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("sounds"), std::string::npos) << r.output;
}

TEST_F(BakerRun, OutputIsTheSameForAnyNumberOfWorkersAndFollowsThePlatform) {
    fs::path a = Folder("a"), b = Folder("b");
    WriteManifest(a, Small().dump());
    WriteManifest(b, Small().dump());
    // The two runs differ in worker count and platform at once, so equal bytes below show that
    // neither reaches the contents of a file.
    Result ra = RunBaker("--assets '" + a.string() + "' --jobs 1");
    Result rb = RunBaker("--assets '" + b.string() + "' --jobs 4 --platform Android");
    ASSERT_EQ(ra.code, 0) << ra.output;
    ASSERT_EQ(rb.code, 0) << rb.output;
    EXPECT_EQ(std::count(ra.output.begin(), ra.output.end(), '\n'), 1) << ra.output;
    std::vector<std::string> expected = {"atlases/icons/apple.png",
                                         "atlases/icons/carrot.png",
                                         "atlases/ui/coin.png",
                                         "atlases/ui/close.png",
                                         "atlases/wheel/red sector.png",
                                         "atlases/tabs/tab_fruits_locked.png",
                                         "sounds/click.wav",
                                         "sounds/coin.wav"};
    // Two ingredients of four frames add 8 paths to the 8 above. <P> is a hole of this test's own,
    // filled with the platform of each run when the paths are compared.
    for (const char* lower : {"apple", "carrot"})
        for (const char* nn : {"00", "01", "02", "03"})
            expected.push_back(std::string("streaming/<P>/") + lower + "_ingredient/" + nn + ".png");
    for (const std::string& e : expected) {
        fs::path pa = a / Fill(e, {{"<P>", "Linux"}}), pb = b / Fill(e, {{"<P>", "Android"}});
        ASSERT_TRUE(fs::exists(pa)) << pa;
        ASSERT_TRUE(fs::exists(pb)) << pb;
        EXPECT_EQ(ReadBytes(pa), ReadBytes(pb)) << e;
    }
    // A frameCount of 4 means 00 to 03, so a fifth frame would be one too many.
    EXPECT_FALSE(fs::exists(a / "streaming/Linux/apple_ingredient/04.png"));
}

}  // namespace
