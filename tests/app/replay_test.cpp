// Replays of real runs: recorded by the program (headless autoplay, the window with real X input, a
// run killed mid-level, a crash), played back by it, compared by their saved state.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/storage/PreferenceStore.h"
#include "support/BuildPaths.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XDriver.h"

using TestSupport::RunProgram;
using TestSupport::TempDir;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error. The polling in the killed-run
// test relies on this, as the replay may not exist yet when it first looks.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces what the file held. The temporary stream is closed when the statement ends, so a
// program started next reads the whole text.
void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The saved state (PREFS) of a data folder, byte for byte.
std::string SavedState(const std::string& folder) {
    // A store that cannot be opened gives a text that no saved JSON equals, so a comparison with a
    // real state fails with a readable reason.
    auto store = Storage::PreferenceStore::Open(folder);
    return store ? store->ReadString("PREFS").value : std::string("(no store)");
}

// Counts newline characters; an unterminated last line is not counted.
int LineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// The one line of standard error that starts with "blendora:".
std::string BlendoraLine(const std::string& err) {
    std::istringstream in(err);
    std::string found;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("blendora: ", 0) == 0) found += line + "\n";
    // Joins every matching line, each with its newline. A comparison with one expected line
    // therefore also shows that there was no second one, and an empty result means there was none.
    return found;
}

// One headless autoplay run of five levels, recorded once for the whole suite.
class RecordedAutoplay : public ::testing::Test {
  protected:
    // GoogleTest calls this once, before the first test of the suite. The tests share the recorded
    // folder and must leave it unchanged, so they put their own output into other temporary
    // folders. dir_ has to be set first, since Replay() and the argument list read it.
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        run_ = new TestSupport::ProgramRun(
            RunProgram({"--headless", "--autoplay", "5", "--seed", "11", "--data-dir", dir_->File("played"),
                        "--record", Replay()}));
    }
    // Runs after the last test of the suite; deleting dir_ ends the life of the recording, so
    // nothing may use Replay() after this.
    static void TearDownTestSuite() {
        delete run_;
        delete dir_;
    }
    static std::string Replay() { return dir_->File("run.blendora-replay"); }
    // Static because the suite's set-up runs without a fixture object, and pointers so that the
    // folder and the run are made and deleted at the suite's own times.
    static TempDir* dir_;
    static TestSupport::ProgramRun* run_;
};
TempDir* RecordedAutoplay::dir_ = nullptr;
TestSupport::ProgramRun* RecordedAutoplay::run_ = nullptr;

TEST_F(RecordedAutoplay, ReplaysToTheSameSavedStateAndAnalyticsLines) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    ASSERT_EQ(run_->OutLines().size(), 5u);
    TempDir replayed;
    // The replay gets a data folder of its own, so a matching state can come only from playing the
    // recording and not from the save of the first run.
    const auto replay = RunProgram({"--replay", Replay(), "--headless", "--data-dir", replayed.File("d")});
    ASSERT_EQ(replay.code, 0) << replay.err;
    EXPECT_NE(replay.out.find("the saved state matches the recording"), std::string::npos) << replay.out;
    const std::string played = SavedState(dir_->File("played"));
    // The run starts at level 1 and finishes five levels, so the next one to play is 6. This also
    // rules out a match between two empty states.
    EXPECT_NE(played.find("\"Level\":6"), std::string::npos) << played;
    EXPECT_EQ(SavedState(replayed.File("d")), played);
    // The analytics lines carry the clock as it was read: the replay writes them byte for byte.
    const std::string lines = Slurp(dir_->File("played/analytics.jsonl"));
    // Without this, two missing files would compare as equal.
    EXPECT_GT(LineCount(lines), 10);
    EXPECT_EQ(Slurp(replayed.File("d/analytics.jsonl")), lines);
}

TEST_F(RecordedAutoplay, ReplayOfAnotherVersionOrAssetSetOrABrokenFileIsRefusedInOneLine) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    const std::string text = Slurp(Replay());
    // Keeps the first two lines, the format line and the JSON header, without the newline that
    // ends the second. The inner find locates the first newline and the outer one the second; that
    // is why the cases below start their records with a newline of their own.
    const std::string header = text.substr(0, text.find('\n', text.find('\n') + 1));
    struct Case {
        const char* name;
        std::string bytes;
        const char* said;
    };
    const Case cases[] = {
        {"another asset set",
         std::regex_replace(text, std::regex("\"assets\":\"[0-9a-f]+\""), "\"assets\":\"0000000000000000\""),
         "with asset set 0000000000000000; this game is version"},
        {"another version",
         std::regex_replace(text, std::regex("\"version\":\"[^\"]+\""), "\"version\":\"0.0-old\""),
         "was recorded by version 0.0-old"},
        {"not a replay", "PK\x03\x04 something else", "not a replay"},
        {"a newer format", "blendora-replay 9\n{}\n", "is not \"blendora-replay 1\""},
        {"a header cut short", header.substr(0, header.size() / 2), "header"},
        {"a record in the middle that is not one", header + "\n[3,\"p\",0,1.0]\n[4,\"c\",\"00\"]\n",
         "line 3 is not a replay record"},
        {"steps going back", header + "\n[30,\"c\",\"00\"]\n[20,\"c\",\"00\"]\n", "goes back in steps"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so nothing of the previous one is left in it.
        Spit(dir.File("r.blendora-replay"), c.bytes);
        const auto run = RunProgram({"--replay", dir.File("r.blendora-replay"), "--headless"});
        EXPECT_EQ(run.code, 4);
        // The refusal has to come as one line, with no other log output around it.
        EXPECT_EQ(LineCount(run.err), 1) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}

TEST_F(RecordedAutoplay, VerifyNamesTheReplayThatPlaysDifferentlyAndTheStepWhereItLeftTheRecording) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    TempDir folder;
    // The folder holds one untouched and one changed replay, so the check must tell them apart and
    // go on past a good file to report both.
    fs::copy_file(Replay(), folder.File("a-good.blendora-replay"));
    // The third tap of the run lands somewhere else.
    std::string text = Slurp(Replay());
    std::size_t at = 0;
    // Each round searches from just behind the last hit, so after three rounds `at` is the comma
    // that follows the step number in the third matching record.
    for (int n = 0; n < 3; ++n) at = text.find(",\"p\",0,", at + 1);
    ASSERT_NE(at, std::string::npos);
    // Goes back to the start of that record's line. The number is read one character further on,
    // behind the opening bracket: a line that begins with [412,"p",0, gives step 412, as stoll
    // stops at the comma.
    const std::size_t lineStart = text.rfind('\n', at) + 1;
    const std::int64_t step = std::stoll(text.substr(lineStart + 1));
    const std::size_t x = at + std::string(",\"p\",0,").size();
    // Swaps the first number after the matched text, up to the next comma, and leaves the rest of
    // the record alone, so the file stays readable and just plays differently.
    text.replace(x, text.find(',', x) - x, "40.0");
    Spit(folder.File("b-moved-tap.blendora-replay"), text);

    const auto run = RunProgram({"--verify-replays", folder.Path()});
    EXPECT_EQ(run.code, 5) << run.out << run.err;
    EXPECT_NE(run.out.find("ok      a-good.blendora-replay"), std::string::npos) << run.out;
    // The match holds iterators into run.out, which must therefore outlive it. The dot does not
    // match a newline, so the file name and the step have to be on the same line of output.
    const std::smatch m = [&] {
        std::smatch found;
        std::regex_search(run.out, found,
                          std::regex("FAILED  b-moved-tap.blendora-replay: .*differs at step ([0-9]+)"));
        return found;
    }();
    ASSERT_FALSE(m.empty()) << run.out;
    // The runs are equal up to the moved tap, so a difference cannot be reported before its step;
    // it may be noticed at a later one.
    EXPECT_GE(std::stoll(m[1].str()), step);
    EXPECT_NE(run.out.find("1 of 2 replays match"), std::string::npos) << run.out;
}

TEST_F(RecordedAutoplay, RerecordingWithChangedAssetsRecordsTheNewEndAndWithoutAChangeTheSameFile) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    TempDir dir;
    const auto same =
        RunProgram({"--replay", Replay(), "--headless", "--rerecord", dir.File("same.blendora-replay")});
    ASSERT_EQ(same.code, 0) << same.err;
    EXPECT_NE(same.out.find("it plays as before"), std::string::npos) << same.out;
    // Recording an unchanged run again must give the same file byte for byte, so a replay that is
    // kept does not change without cause.
    EXPECT_EQ(Slurp(dir.File("same.blendora-replay")), Slurp(Replay()));

    // A designer doubles the daily reward's coins.
    const std::string assets = dir.File("assets");
    fs::copy(BLENDORA_TEST_ASSETS, assets, fs::copy_options::recursive);
    const std::string reward = assets + "/settings/DailyRewardConfig.json";
    std::string config = Slurp(reward);
    config.replace(config.find("\"_count\": 100"), 14, "\"_count\": 200");
    Spit(reward, config);
    // A plain replay is refused once a settings file differs, because the assets no longer match
    // those named in the header. Of the two calls, only the one with --rerecord may go on with the
    // changed assets.
    const auto refused = RunProgram({"--replay", Replay(), "--headless", "--assets", assets});
    EXPECT_EQ(refused.code, 4) << refused.err;
    const auto rerecorded = RunProgram({"--replay", Replay(), "--headless", "--assets", assets, "--rerecord",
                                        dir.File("new.blendora-replay")});
    ASSERT_EQ(rerecorded.code, 0) << rerecorded.err;
    EXPECT_NE(rerecorded.out.find("it now plays differently"), std::string::npos) << rerecorded.out;
    // The new recording has to play cleanly with the changed assets, without --rerecord this time.
    const auto played = RunProgram({"--replay", dir.File("new.blendora-replay"), "--headless", "--assets",
                                    assets, "--data-dir", dir.File("d")});
    ASSERT_EQ(played.code, 0) << played.err;
    const std::string saved = SavedState(dir.File("d"));
    // The saved state must differ from the first run's, yet the same input still has to carry the
    // player through five levels.
    EXPECT_NE(saved, SavedState(dir_->File("played")));
    EXPECT_NE(saved.find("\"Level\":6"), std::string::npos) << saved;
}

TEST_F(RecordedAutoplay, ScreenshotAtAStepOfTheReplay) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    TempDir dir;
    const auto run =
        RunProgram({"--replay", Replay(), "--headless", "--screenshot-at", "400", dir.File("at-400.png")});
    EXPECT_EQ(run.code, 0) << run.err;
    // file_size throws if the picture was not written, which fails the test too; the size limit
    // rules out an empty or nearly empty file.
    EXPECT_GT(fs::file_size(dir.File("at-400.png")), 10000u);
    const auto late =
        RunProgram({"--replay", Replay(), "--headless", "--screenshot-at", "999999", dir.File("late.png")});
    // The options are well formed, so this is not the 4 of a refused command line: the replay ends
    // before step 999999 and the program reports 1.
    EXPECT_EQ(late.code, 1);
    EXPECT_NE(late.err.find("the replay has only"), std::string::npos) << late.err;
}

TEST(Replay, ARunKilledMidLevelLeavesAReplayThatReachesWhatItHadSaved) {
    TempDir dir;
    const std::string replay = dir.File("killed.blendora-replay");
    // Started in the background, unlike RunProgram, which returns the finished run. Forty levels
    // leave plenty of play to be cut off.
    TestSupport::DisplayProgram game({BLENDORA_BINARY, "--headless", "--autoplay", "40", "--seed", "5",
                                      "--data-dir", dir.File("d"), "--record", replay},
                                     "", "/dev/null", "/dev/null");
    ASSERT_TRUE(game.Started());
    // A few levels in (about fifty seconds of play, one checkpoint a second), then the run is
    // killed where it stands.
    auto checkpoints = [&] {
        // Reads the whole file again at each call while the game is still writing it. A replay
        // that is not there yet counts as no checkpoints.
        const std::string text = Slurp(replay);
        int n = 0;
        for (std::size_t at = text.find(",\"c\","); at != std::string::npos;
             at = text.find(",\"c\",", at + 1))
            ++n;
        return n;
    };
    // Thirty seconds of real time at most, so a game that stops recording cannot hang the test.
    // Headless play is not tied to the clock and covers its fifty seconds of game time sooner.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (checkpoints() < 50 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The kill comes a little after the checkpoint count was reached, so it need not fall on a
    // checkpoint.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(game.Kill());
    const std::string saved = SavedState(dir.File("d"));
    ASSERT_NE(saved.find("\"Level\":"), std::string::npos);
    // The comma is part of the search so that levels 10 to 19 do not match. A save still at level
    // 1 would prove little, as a replay that did nothing much could reach it.
    ASSERT_EQ(saved.find("\"Level\":1,"), std::string::npos) << saved;

    const auto run = RunProgram({"--replay", replay, "--headless", "--data-dir", dir.File("replayed")});
    // A recording without a proper end still counts as a success and is just described as cut
    // short.
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("cut short"), std::string::npos) << run.out;
    // Holds only if the input behind a save is in the replay file by the time that save is in the
    // store. Recording that lagged behind would leave the replay short of the saved state.
    EXPECT_EQ(SavedState(dir.File("replayed")), saved);
}

TEST(Replay, AWindowRunWithRealInputReplaysHeadlessToTheSameState) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command runs under Xvfb)";
#ifdef __SANITIZE_ADDRESS__
    // Driven by real input with a person's timing: the sanitizer build's window runs too slowly.
    GTEST_SKIP() << "runs in the release build (the sanitizer build's window is too slow for its waits)";
#endif
    TempDir dir;
    const std::string replay = dir.File("window.blendora-replay");
    // A private X server: no other test's window can cover this one or take its pointer.
    TestSupport::XServer server{720, 1280};
    ASSERT_FALSE(server.Display().empty()) << server.Error();
    TestSupport::XDriver x(server.Display());
    ASSERT_TRUE(x.Connected());
    TestSupport::DisplayProgram game(
        {BLENDORA_BINARY, "--data-dir", dir.File("d"), "--seed", "21", "--record", replay}, server.Display(),
        "/dev/null", dir.File("err.txt"));
    ASSERT_TRUE(game.Started());
    TestSupport::ScreenRect window;
    // Fills `window` with the place and size that the helpers below use, so it has to succeed
    // before the first tap.
    ASSERT_TRUE(x.WaitForWindow("Blendora", window, 60.0));
    // Turns fractions of the window into screen pixels, rounded down. With a window of 720 by 1280
    // at the origin, (0.385, 0.84) becomes (277, 1075).
    auto at = [&](double fx, double fy) {
        return std::pair{window.x + static_cast<int>(window.width * fx),
                         window.y + static_cast<int>(window.height * fy)};
    };
    auto pause = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
    pause(1.5);  // the splash
    // Presses for 0.08 seconds, then waits `after` seconds for the game to react. The waits are
    // real time, because the window runs by the clock.
    auto tap = [&](double fx, double fy, double after) {
        const auto [px, py] = at(fx, fy);
        x.Tap(px, py, 0.08);
        pause(after);
    };
    // The same press made long, at one spot a little below the middle of the window. The half
    // second afterwards lets the pour settle before the next tap.
    auto hold = [&](double seconds) {
        const auto [px, py] = at(0.5, 0.55);
        x.Tap(px, py, seconds);
        pause(0.5);
    };
    // The order matters: the start screen has to go first, and an ingredient is picked before each
    // hold.
    tap(0.5, 0.5, 1.0);     // the start screen
    tap(0.385, 0.84, 0.4);  // an ingredient
    hold(1.4);
    tap(0.62, 0.84, 0.4);  // another
    hold(1.0);
    // F9 saves what the window kept of the run into the data folder.
    x.Key("F9");
    pause(0.5);
    // Ends the run in the normal way, with F9 already handled. The recording is read only after
    // the program has exited with 0.
    x.Key("Escape");
    ASSERT_EQ(game.Wait(60.0), 0) << Slurp(dir.File("err.txt"));
    const std::string text = Slurp(replay);
    // The header has to say that this came from a window, or the test would prove nothing about
    // window runs.
    ASSERT_NE(text.find("\"window\":true"), std::string::npos);
    EXPECT_NE(text.find(",\"p\",0,"), std::string::npos) << "no pointer input was recorded";

    const auto run = RunProgram({"--replay", replay, "--headless", "--data-dir", dir.File("replayed")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("the saved state matches the recording"), std::string::npos) << run.out;
    EXPECT_EQ(SavedState(dir.File("replayed")), SavedState(dir.File("d")));
    // The analytics lines carry clock times, so equal files mean the replay used the recorded
    // clock and not the present one.
    EXPECT_EQ(Slurp(dir.File("replayed/analytics.jsonl")), Slurp(dir.File("d/analytics.jsonl")));
    // And in the window, eight times as fast as it was played.
    const auto watched = RunProgram({"--replay", replay, "--replay-speed", "8"});
    EXPECT_EQ(watched.code, 0) << watched.err;
    EXPECT_NE(watched.out.find("the saved state matches the recording"), std::string::npos) << watched.out;

    std::string saved;
    // The name F9 gives its file is not known here, so the data folder is searched by extension.
    // The --record file lies one folder up and cannot be taken for it.
    for (const auto& e : fs::directory_iterator(dir.File("d")))
        if (e.path().extension() == ".blendora-replay") saved = e.path().string();
    ASSERT_FALSE(saved.empty()) << "F9 saved no replay";
    // The log line has to name the very file that was found.
    EXPECT_NE(Slurp(dir.File("err.txt")).find("Replay saved to " + saved), std::string::npos);
    const auto f9 = RunProgram({"--replay", saved, "--headless"});
    EXPECT_EQ(f9.code, 0) << f9.err;
    EXPECT_NE(f9.out.find("the saved state matches the recording"), std::string::npos) << f9.out;
}

TEST(CrashReport, ACrashInAStepLeavesASymbolisedReportWithTheLogAndAReplayAndTheNextStartNamesIt) {
    struct Case {
        const char* mode;
        int signal;
        const char* what;
        const char* frame;
    };
    // The first probe dies inside its own step, so that function's name has to be in the report.
    // The second throws an exception that nobody catches; std::terminate then ends in SIGABRT, and
    // the frame to look for is the terminate handler.
    const Case cases[] = {
        {"signal", SIGSEGV, "what: SIGSEGV", "CrashingStepOfTheProbe"},
        {"exception", SIGABRT, "what: uncaught exception: the probe's own exception", "OnTerminate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        // The probe goes through the shell so that its standard error can be sent to a file and
        // its death comes back as an exit code: 139 for SIGSEGV (11) and 134 for SIGABRT (6) on
        // Linux.
        const std::string cmd = std::string(BLENDORA_CRASH_PROBE) + " " + dir.Path() + " " + c.mode + " 2>" +
                                dir.File("probe-err.txt");
        const int status = std::system(cmd.c_str());
        // The shell reports the probe's death by signal as 128 + the signal.
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
        std::string report;
        // The middle of the report's name varies, so it is found by its prefix and extension.
        for (const auto& e : fs::directory_iterator(dir.Path()))
            if (e.path().filename().string().rfind("crash-", 0) == 0 && e.path().extension() == ".txt")
                report = e.path().string();
        ASSERT_FALSE(report.empty());
        const std::string text = Slurp(report);
        EXPECT_NE(text.find(c.what), std::string::npos) << text;
        EXPECT_NE(text.find(c.frame), std::string::npos) << text;
        EXPECT_NE(text.find("last log lines:"), std::string::npos);
        EXPECT_NE(text.find("Ad network: initialised"), std::string::npos) << text;
        // Keys are never logged, so they are not in the report or its replay.
        const std::string key = "B7QK2M9XW4TZ8RN3HC6VJ1PD5LF0GYAE";
        EXPECT_EQ(text.find(key), std::string::npos);
        // The path runs to the first white space, so it must not contain any. The match points
        // into `text`, which has to stay alive as long as it is used.
        const std::smatch replay = [&] {
            std::smatch m;
            std::regex_search(text, m, std::regex("replay of the run up to the crash: (\\S+)"));
            return m;
        }();
        ASSERT_FALSE(replay.empty()) << text;
        // An unreadable file would give an empty string and pass here; the run below is what needs
        // the file to exist.
        EXPECT_EQ(Slurp(replay[1].str()).find(key), std::string::npos);
        // The replay the crash left plays in the real game.
        const auto played = RunProgram({"--replay", replay[1].str(), "--headless"});
        EXPECT_EQ(played.code, 0) << played.err;

        // The first start after a crash has to name the report and still exit with 0. The full
        // line is compared, path included.
        const auto next = RunProgram({"--headless", "--frames", "2", "--data-dir", dir.Path()});
        EXPECT_EQ(next.code, 0);
        EXPECT_EQ(BlendoraLine(next.err), "blendora: the last run crashed; its report is " + report + "\n");
        const auto after = RunProgram({"--headless", "--frames", "2", "--data-dir", dir.Path()});
        // A second start in the same folder says nothing, so a crash is announced once.
        EXPECT_EQ(BlendoraLine(after.err), "");
    }
}

// These three options change how a replay is played, so without --replay they are refused with the
// code for a bad command line instead of being ignored.
TEST(Replay, ReplayOptionsWithoutAReplayAreRefused) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--headless", "--replay-speed", "2"},
                                               {"--headless", "--rerecord", "x.blendora-replay"},
                                               {"--headless", "--screenshot-at", "3", "a.png"}}) {
        const auto run = RunProgram(args);
        EXPECT_EQ(run.code, 4);
        EXPECT_NE(run.err.find("goes with --replay"), std::string::npos) << run.err;
    }
}

}  // namespace
