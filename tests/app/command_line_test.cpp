// The real program's command line: every refused option or path says why in one line and ends
// with its exit code; the kept copies of the saved state can be listed and restored.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "data/UserData.h"
#include "platform/storage/PreferenceStore.h"
#include "support/BuildPaths.h"
#include "support/RawDb.h"
#include "support/RunBlendora.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Data::UserData;

namespace {

// Counts newline characters, so a message counts as one line when it ends in a newline;
// unterminated text after the last newline adds nothing.
int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The test body makes a new set for each case, so no case sees files left by another. The set has
// to outlive the program's run, because the command line points into it.
struct Folders {
    TestSupport::TempDir data, out, assets;
};

struct CliCase {
    const char* label;
    // A function rather than a fixed string, since the folder names are known only once the case
    // runs. Some cases also prepare files in those folders while they build their text.
    std::function<std::string(Folders&)> args;  // the command line, given the case's folders
    int code;
    const char* errHas;  // what the one error line says; "" for a clean run
};

// GoogleTest finds this overload through the argument's namespace and prints the label for a
// parameter, where it would otherwise dump the bytes of the struct.
void PrintTo(const CliCase& c, std::ostream* os) {
    *os << c.label;
}

// Two frames take a case through start-up and a clean end. Cases append their own option to this;
// those that need another frame count or data folder spell out the whole line.
std::string Headless(Folders& f) {
    return "--headless --frames 2 --data-dir " + f.data.Path();
}

// The baked assets with the splash leading to a scene that is not in the build.
std::string AssetsWithLostMainScene(Folders& f) {
    fs::copy(BLENDORA_TEST_ASSETS, f.assets.Path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string file = f.assets.File("scenes/splash.json");
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = "\"_mainScene\": \"game\"";
    // The searched text has to be in the baked splash scene exactly as written, spacing included:
    // if it is not found, replace is called with npos and throws std::out_of_range.
    text.replace(text.find(from), from.size(), "\"_mainScene\": \"gmae\"");
    // The temporary stream is closed at the end of this statement, so the changed scene is
    // complete on disk before the program is started with it.
    std::ofstream(file) << text;
    return f.assets.Path();
}

// In this table code 4 goes with refused options and arguments, 1 with a data or assets folder
// that cannot be used, 2 with a scene that cannot be reached, and 0 with a clean run. Several rows
// sit on a limit: 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit seed, and the next
// number up is refused; 99999999999 is beyond the 2147483647 of a 32-bit int.
const CliCase CASES[] = {
    {"a short headless run", [](Folders& f) { return Headless(f); }, 0, ""},
    {"--help", [](Folders&) { return std::string("--help"); }, 0, ""},
    {"the largest seed", [](Folders& f) { return Headless(f) + " --seed 18446744073709551615"; }, 0, ""},
    {"--frames 0", [](Folders& f) { return "--headless --frames 0 --data-dir " + f.data.Path(); }, 4,
     "--frames"},
    {"--frames -1", [](Folders& f) { return "--headless --frames -1 --data-dir " + f.data.Path(); }, 4,
     "--frames"},
    {"--frames 2.5", [](Folders& f) { return "--headless --frames 2.5 --data-dir " + f.data.Path(); }, 4,
     "--frames"},
    {"--frames beyond int",
     [](Folders& f) { return "--headless --frames 99999999999 --data-dir " + f.data.Path(); }, 4, "--frames"},
    {"--seed -1", [](Folders& f) { return Headless(f) + " --seed -1"; }, 4, "--seed"},
    {"--seed 1e23", [](Folders& f) { return Headless(f) + " --seed 1e23"; }, 4, "--seed"},
    {"--seed 2^64", [](Folders& f) { return Headless(f) + " --seed 18446744073709551616"; }, 4, "--seed"},
    {"--frames without a value", [](Folders&) { return std::string("--headless --frames"); }, 4, "--frames"},
    {"an unknown option", [](Folders& f) { return Headless(f) + " --fast"; }, 4, "--fast"},
    {"--screenshot into a missing folder",
     [](Folders& f) { return Headless(f) + " --screenshot " + f.out.File("missing/shot.png"); }, 4,
     "does not exist"},
    {"--screenshot naming a folder", [](Folders& f) { return Headless(f) + " --screenshot " + f.out.Path(); },
     4, "is a folder"},
    {"--data-dir naming a file",
     [](Folders& f) {
         // Writes a plain file where a folder is expected. This happens while the arguments are
         // built, so the file is there before the program starts.
         std::ofstream(f.out.File("file")) << "x";
         return "--headless --frames 2 --data-dir " + f.out.File("file");
     },
     1, "not a folder"},
    {"--assets without game assets", [](Folders& f) { return Headless(f) + " --assets " + f.assets.Path(); },
     1, "no game assets"},
    {"a splash leading to a scene not in the build",
     [](Folders& f) {
         // Headless() is not used here because it stops after two frames; 200 frames give the
         // splash time to try to lead on to the lost scene.
         return "--headless --frames 200 --data-dir " + f.data.Path() + " --assets " +
                AssetsWithLostMainScene(f);
     },
     2, "_mainScene"},
    {"--autoplay 0", [](Folders& f) { return Headless(f) + " --autoplay 0"; }, 4, "--autoplay"},
    {"--autoplay -3", [](Folders& f) { return Headless(f) + " --autoplay -3"; }, 4, "--autoplay"},
    {"--restore-save of no kept copy",
     [](Folders& f) { return "--restore-save PREFS_DAMAGED_x --data-dir " + f.data.Path(); }, 4,
     "no kept copy"},
    {"--list-saves with none", [](Folders& f) { return "--list-saves --data-dir " + f.data.Path(); }, 0, ""},
    {"balance --levels 0", [](Folders& f) { return "balance --levels 0 --out " + f.out.Path(); }, 4,
     "N >= 1"},
    {"balance --seeds -2", [](Folders& f) { return "balance --seeds -2 --out " + f.out.Path(); }, 4,
     "N >= 1"},
    {"--data-dir with a name too long",
     [](Folders& f) { return "--headless --frames 2 --data-dir " + f.out.File(std::string(300, 'd')); }, 1,
     "File name too long"},
};

class CommandLine : public ::testing::TestWithParam<CliCase> {};

TEST_P(CommandLine, ExitsWithItsCodeAndOneLineWhenRefused) {
    const CliCase& c = GetParam();
    Folders f;
    // Building the arguments also prepares the case's files, and `f` lives to the end of the test,
    // so they are still in place while the program runs.
    const auto r = TestSupport::Run(c.args(f));
    EXPECT_EQ(r.code, c.code) << r.err;
    // An empty errHas leaves the exit code as the one thing checked: a clean run may still write
    // to standard error.
    if (*c.errHas) {
        // The one line of the fault (a splash fault also logs the level's own lines first).
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        // Code 2 is not held to one line. The limit of 300 characters also means that the case
        // with a folder name of 300 letters passes only if its message does not print that name in
        // full.
        if (c.code == 4 || c.code == 3 || c.code == 1) {
            EXPECT_EQ(Lines(r.err), 1) << r.err;
            EXPECT_LT(r.err.size(), 300u) << r.err;
        }
    }
}

// The generated test names end in the row's index, so a row added in the middle of the table
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::ValuesIn(CASES));

// Asking what is kept in a folder that has no saved state leaves it as it was.
TEST(RestoreSave, ListingANewFolderCreatesNothing) {
    TestSupport::TempDir parent;
    // Names a folder inside the temporary one that does not exist yet, which is the state being
    // tested.
    const std::string fresh = parent.File("new");
    const auto list = TestSupport::Run("--list-saves --data-dir " + fresh);
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("no saved state"), std::string::npos) << list.out;
    EXPECT_FALSE(fs::exists(fresh)) << "the folder was made";
    // Now the folder exists but is empty. Neither listing nor a refused restore may leave a
    // prefs.db behind.
    fs::create_directories(fresh);
    EXPECT_EQ(TestSupport::Run("--list-saves --data-dir " + fresh).code, 0);
    EXPECT_EQ(TestSupport::Run("--restore-save PREFS_DAMAGED_x --data-dir " + fresh).code, 4);
    EXPECT_FALSE(fs::exists(fs::path(fresh) / "prefs.db")) << "an empty store was made";
}

// Support's way back: list the kept copies, restore one; the save it replaces is kept in turn.
TEST(RestoreSave, ListsAndRestoresAKeptCopy) {
    TestSupport::TempDir data;
    // Two kinds of damage: this text is valid JSON without a Level, while the next one breaks off
    // in the middle and cannot be parsed.
    const std::string noLevel = R"({"Hints": 3, "Coins": 4200, "DailyRewardClaimCollect": 1})";
    const std::string garbage = "{\"Level\": 42, \"Coins\": 9";
    // The order counts. Each pass plants one text as the saved state and lets a run set it aside,
    // so the first kept copy is noLevel and the second is garbage, as the checks on keys[0] and
    // keys[1] expect.
    for (const auto& text : {noLevel, garbage}) {
        {
            // The inner block closes the database before the program opens the same file.
            TestSupport::RawDb db(data.File("prefs.db"));
            db.Put(UserData::DATA, text);
        }
        ASSERT_EQ(TestSupport::Run("--headless --frames 120 --data-dir " + data.Path()).code, 0);
    }
    const auto list = TestSupport::Run("--list-saves --data-dir " + data.Path());
    ASSERT_EQ(list.code, 0) << list.err;
    ASSERT_EQ(Lines(list.out), 2) << list.out;
    std::vector<std::string> keys;
    {
        // The keys are read in process to be passed to the program below; the block closes the
        // store before those runs.
        auto store = Storage::PreferenceStore::Open(data.Path());
        keys = UserData::KeptCopies(*store);
    }
    ASSERT_EQ(keys.size(), 2u);
    // rfind with position 0 matches at the very start only, so the list has to begin with the
    // first key.
    EXPECT_EQ(list.out.rfind(keys[0], 0), 0u) << list.out;
    // The missing Level is listed as 0, next to the coins that could be read.
    EXPECT_NE(list.out.find("level 0, 4200 coins"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("cannot be restored"), std::string::npos) << list.out;

    // The damaged text cannot come back as it is; the readable one can.
    const auto refused = TestSupport::Run("--restore-save " + keys[1] + " --data-dir " + data.Path());
    EXPECT_EQ(refused.code, 4);
    EXPECT_EQ(Lines(refused.err), 1) << refused.err;
    const auto restored = TestSupport::Run("--restore-save " + keys[0] + " --data-dir " + data.Path());
    ASSERT_EQ(restored.code, 0) << restored.err;
    EXPECT_NE(restored.out.find("PREFS_REPLACED_"), std::string::npos) << restored.out;

    auto store = Storage::PreferenceStore::Open(data.Path());
    EXPECT_EQ(store->GetString(UserData::DATA), noLevel);
    const auto replaced = store->KeysWithPrefix(UserData::REPLACED_DATA);
    // The refused restore must have replaced nothing, so there is one replaced copy, from the
    // restore that worked. Its level is 1 because the run that set the garbage aside had started a
    // fresh save.
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(store->GetString(replaced[0]))["Level"], 1)
        << "the fresh save it replaced";
}

}  // namespace
