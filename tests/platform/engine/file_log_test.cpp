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

// A file that cannot be opened gives an empty list, and the newline ending the last line adds no
// extra entry, so the size is the number of lines written.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(FileLog, NamesTheFileAfterTheUtcMinute) {
    EXPECT_EQ(Engine::FileLog::FileNameFor(0), "1970-01-01-00-00.txt");
    // This time is 17:40:59 UTC: the seconds are cut off, not rounded up to 17:41.
    EXPECT_EQ(Engine::FileLog::FileNameFor(1798047659), "2026-12-23-17-40.txt");
    EXPECT_TRUE(Engine::FileLog::IsLogFileName("2026-12-23-17-40.txt"));
    // Two of these are near misses, a valid name with a suffix and one with a letter in the
    // minute, so the whole name has to match.
    for (const char* other :
         {"prefs.db", "2026-12-23-17-40.txt.bak", "2026-12-23-17-4x.txt", "analytics.jsonl"})
        EXPECT_FALSE(Engine::FileLog::IsLogFileName(other)) << other;
}

TEST(FileLog, WritesEngineLinesWithTimeLevelFrameSceneAndMessage) {
    TestSupport::TempDir dir;
    TestSupport::LogCapture quiet;
    // The callback captures this by reference. Changing it from 41 to 42 between two messages
    // shows that the frame is asked for with each line, not once at the start.
    long long frame = 41;
    {
        // The inner scope ends the log's life before the file is read, and the message sent after
        // it must not reach the file.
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
    Engine::Log::Info("after the file closed");
    const auto lines = Lines(dir.File("2026-12-23-17-40.txt"));
    ASSERT_EQ(lines.size(), 2u);
    // Time, level, frame and scene contain no spaces, so the message can be everything after the
    // fourth one. Its line break is written as a backslash and an n, which keeps one message on
    // one line.
    const std::regex pattern(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (INFO|ERROR) \d+ \S+ .*$)");
    for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, pattern)) << l;
    EXPECT_NE(lines[0].find(" INFO 41 game Days:1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" ERROR 42 game two\\nlines"), std::string::npos) << lines[1];
}

TEST(FileLog, ARunInTheSameMinuteAppendsAndOldFilesArePruned) {
    TestSupport::TempDir dir;
    TestSupport::LogCapture quiet;
    // Seven older logs and two files that are not logs.
    for (int m = 0; m < 7; ++m)
        std::ofstream(dir.File("2026-12-20-10-0" + std::to_string(m) + ".txt")) << "old\n";
    std::ofstream(dir.File("prefs.db")) << "x";
    // Ends in .txt like a log but lacks the date pattern, so pruning must leave it alone.
    std::ofstream(dir.File("notes.txt")) << "x";
    {
        Engine::FileLog a(dir.Path(), {}, 1798047659);
        Engine::Log::Info("first");
    }
    {
        // 30 seconds earlier is 17:40:29, still the same minute and so the same file. The line of
        // the first run must survive.
        Engine::FileLog b(dir.Path(), {}, 1798047659 - 30);
        Engine::Log::Info("second");
    }
    EXPECT_EQ(Lines(dir.File("2026-12-23-17-40.txt")).size(), 2u);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.insert(e.path().filename().string());
    // Five logs remain, the current one included: of the seven old files 10-00 to 10-02 go and
    // 10-03 to 10-06 stay. The two other files neither count towards the five nor get deleted.
    const std::set<std::string> expected = {"2026-12-20-10-03.txt",
                                            "2026-12-20-10-04.txt",
                                            "2026-12-20-10-05.txt",
                                            "2026-12-20-10-06.txt",
                                            "2026-12-23-17-40.txt",
                                            "prefs.db",
                                            "notes.txt"};
    EXPECT_EQ(names, expected);
}

}  // namespace
