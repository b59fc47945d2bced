// The file log: its name, its five-value lines, and the pruning of old files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "platform/engine/FileLog.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// An unreadable file gives an empty list, and the newline that ends the last record adds no empty
// entry, so the list's size is the number of records.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(FileLog, NamesTheFileAfterTheUtcMinute) {
    EXPECT_EQ(Engine::FileLog::FileNameFor(0), "1970-01-01-00-00.txt");
    // 1798047659 is 17:40:59 UTC, the last second of its minute, so the seconds are dropped and
    // not rounded up to 17:41.
    EXPECT_EQ(Engine::FileLog::FileNameFor(1798047659), "2026-12-23-17-40.txt");
    EXPECT_TRUE(Engine::FileLog::IsLogFileName("2026-12-23-17-40.txt"));
    // Two of these miss by only an extra ending or a single non-digit, so the whole name has to
    // match.
    for (const char* other :
         {"prefs.db", "2026-12-23-17-40.txt.bak", "2026-12-23-17-4x.txt", "analytics.jsonl"})
        EXPECT_FALSE(Engine::FileLog::IsLogFileName(other)) << other;
}

TEST(FileLog, WritesEngineLinesWithTimeLevelFrameSceneAndMessage) {
    TestSupport::TempDir dir;
    TestSupport::LogCapture quiet;
    long long frame = 41;
    {
        // The callback is asked for every line and reads frame by reference, so the first line
        // carries 41 and the second 42. The inner scope closes the log before the file is read
        // back.
        Engine::FileLog file(
            dir.Path(),
            [&] {
                return Engine::FileLog::Where{frame, "game"};
            },
            1798047659);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.Path(), dir.File("2026-12-23-17-40.txt"));
        Engine::Log::Info("Days:1");
        frame = 42;
        Engine::Log::Error("two\nlines");
    }
    // This must not reach the file, or the count of two lines below would be three.
    Engine::Log::Info("after the file closed");
    const auto lines = Lines(dir.File("2026-12-23-17-40.txt"));
    ASSERT_EQ(lines.size(), 2u);
    const std::regex pattern(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (INFO|ERROR) \d+ \S+ .*$)");
    for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, pattern)) << l;
    EXPECT_NE(lines[0].find(" INFO 41 game Days:1"), std::string::npos) << lines[0];
    // The line break in the message is written as a backslash and an n, so one message stays one
    // line.
    EXPECT_NE(lines[1].find(" ERROR 42 game two\\nlines"), std::string::npos) << lines[1];
}

TEST(FileLog, ARunInTheSameMinuteAppendsAndOldFilesArePruned) {
    TestSupport::TempDir dir;
    TestSupport::LogCapture quiet;
    // Seven older logs and two files that are not logs.
    for (int m = 0; m < 7; ++m)
        std::ofstream(dir.File("2026-12-20-10-0" + std::to_string(m) + ".txt")) << "old\n";
    std::ofstream(dir.File("prefs.db")) << "x";
    std::ofstream(dir.File("notes.txt")) << "x";
    {
        Engine::FileLog a(dir.Path(), {}, 1798047659);
        Engine::Log::Info("first");
    }
    {
        // Thirty seconds earlier is 17:40:29, still the same minute and so the same file name; the
        // line written by the first log has to survive this opening.
        Engine::FileLog b(dir.Path(), {}, 1798047659 - 30);
        Engine::Log::Info("second");
    }
    EXPECT_EQ(Lines(dir.File("2026-12-23-17-40.txt")).size(), 2u);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.insert(e.path().filename().string());
    // Seven old logs and the new one make eight; the three oldest (10-00 to 10-02) go and five
    // stay. The names are compared as a set because a directory is listed in no fixed order.
    const std::set<std::string> expected = {"2026-12-20-10-03.txt",
                                            "2026-12-20-10-04.txt",
                                            "2026-12-20-10-05.txt",
                                            "2026-12-20-10-06.txt",
                                            "2026-12-23-17-40.txt",
                                            "prefs.db",
                                            "notes.txt"};
    EXPECT_EQ(names, expected);
}

// A long run that floods the log: repeated lines are folded into one count, a line that quotes a
// huge text is cut, and the file moves to its older part at its cap, so the run's log stays bounded.
TEST(FileLog, RepeatsAreFoldedLongLinesCutAndTheFileBounded) {
    TestSupport::TempDir dir;
    TestSupport::LogCapture quiet;
    const std::string name = dir.File("2026-12-23-17-40.txt");
    {
        Engine::FileLog file(dir.Path(), {}, 1798047659);
        for (int i = 0; i < 5921; ++i) Engine::Log::Error("Preference store: cannot save changes: disk full");
        Engine::Log::Info("level 42");
        Engine::Log::Info("level 42");
        Engine::Log::Error("Ads request error: " + std::string(3 << 20, 'x'));
    }
    const auto lines = Lines(name);
    // 5924 calls give five records: the first error, its repeat count, the first level line, its
    // repeat count, and the cut line. With no callback the frame is written as 0 and the scene as
    // a dash.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("ERROR 0 - Preference store: cannot save changes"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("ERROR 0 - ... repeated 5920 times"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("INFO 0 - level 42"), std::string::npos);
    EXPECT_NE(lines[3].find("INFO 0 - ... repeated 1 time"), std::string::npos) << lines[3];
    EXPECT_LT(lines[4].size(), Engine::Log::MAX_MESSAGE_BYTES + 100);
    // The note gives the length before the cut: 3145728 x's plus the 19 characters in front of
    // them, 3145747.
    EXPECT_NE(lines[4].find("... (" + std::to_string((3 << 20) + 19) + " bytes)"), std::string::npos);

    // Distinct lines well past the cap: the file and its older part stay within twice the cap.
    {
        Engine::FileLog file(dir.Path(), {}, 1798047659);
        // The number makes each line different, so nothing is folded, and together they add more
        // than 4 million bytes.
        for (int i = 0; i < 40000; ++i)
            Engine::Log::Info("frame " + std::to_string(i) + std::string(100, '.'));
    }
    // file_size throws for a missing file, so this also requires that the older part exists.
    const auto size = fs::file_size(name), older = fs::file_size(name + Engine::FileLog::OLDER_SUFFIX);
    EXPECT_LE(size, static_cast<std::uintmax_t>(Engine::FileLog::MAX_FILE_BYTES));
    EXPECT_LE(older, static_cast<std::uintmax_t>(Engine::FileLog::MAX_FILE_BYTES));
    EXPECT_NE(Lines(name).back().find("frame 39999."), std::string::npos) << "the newest lines are kept";
}

}  // namespace
