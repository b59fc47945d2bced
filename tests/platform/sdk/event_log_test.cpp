// The local analytics, attribution and social layers: one JSON object per line of analytics.jsonl.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/sdk/Analytics.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/Social.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Drives the local reporting layers over an EventLog, then in the tests that look at records reads
// analytics.jsonl back from disk. Analytics, attribution and social each take the log as a shared
// pointer, so a test may keep its own handle or hand the only one over. The record checks mostly
// run while the layer is still alive, so an event has to reach the file when it is reported, not
// when the log is destroyed.
constexpr const char* KEY = "B7QK2M9XW4TZ8RN3HC6VJ1PD5LF0GYAE";

// A line that is not complete JSON makes parse throw and fails the test, so reading the file
// already proves one whole object per line. A missing file gives an empty list, which the size
// checks of the callers catch.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<nlohmann::json> out;
    for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
    return out;
}

// Returns the raw text, so a search covers field names and values alike, whatever record they sit
// in.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(EventLog, AnalyticsEventsAreOneLineEach) {
    TestSupport::TempDir dir;
    auto log = std::make_shared<Sdk::EventLog>(dir.Path());
    Sdk::LocalAnalytics analytics(log);
    analytics.ProgressionEvent(Sdk::ProgressionStatus::Start, "level3");
    analytics.ProgressionEvent(Sdk::ProgressionStatus::Complete, "level3", 87);
    analytics.ProgressionEvent(Sdk::ProgressionStatus::Fail, "level4");
    // The item type holds a line break and quotes: written as they are, they would split this
    // record and the count of four lines would fail.
    analytics.ResourceEvent(Sdk::ResourceFlow::Sink, "Coins", 50.0, "Banana\n\"x\"", "level7");
    const auto lines = ReadLines(dir.File("analytics.jsonl"));
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines) {
        EXPECT_EQ(l["sdk"], "analytics");
        EXPECT_TRUE(l["t"].is_number_integer());
    }
    EXPECT_EQ(lines[0]["status"], "start");
    // An event reported without a score leaves the field out; it is not written as 0 or null.
    EXPECT_FALSE(lines[0].contains("score"));
    EXPECT_EQ(lines[1]["status"], "complete");
    EXPECT_EQ(lines[1]["progression"], "level3");
    EXPECT_EQ(lines[1]["score"], 87);
    EXPECT_EQ(lines[2]["status"], "fail");
    EXPECT_EQ(lines[3]["event"], "resource");
    EXPECT_EQ(lines[3]["flow"], "sink");
    EXPECT_EQ(lines[3]["currency"], "Coins");
    EXPECT_DOUBLE_EQ(lines[3]["amount"].get<double>(), 50.0);
    EXPECT_EQ(lines[3]["itemType"], "Banana\n\"x\"") << "texts are escaped, never break a line";
    EXPECT_EQ(lines[3]["itemId"], "level7");
}

// Years of play: analytics.jsonl moves to its older part at its cap, so the two stay bounded.
TEST(EventLog, TheFileIsBoundedByMovingToItsOlderPart) {
    TestSupport::TempDir dir;
    {
        Sdk::EventLog log(dir.Path());
        // The padding alone comes to 30000 * 100 = 3,000,000 bytes.
        for (int i = 0; i < 30000; ++i)
            ASSERT_TRUE(log.Append("analytics", {{"level", i}, {"pad", std::string(100, 'p')}}));
    }
    const std::string file = dir.File(Sdk::EventLog::FILE_NAME);
    EXPECT_LE(std::filesystem::file_size(file), static_cast<std::uintmax_t>(Sdk::EventLog::MAX_FILE_BYTES));
    // file_size throws when the file is missing, so this line also proves that a move took place.
    EXPECT_LE(std::filesystem::file_size(file + Sdk::EventLog::OLDER_SUFFIX),
              static_cast<std::uintmax_t>(Sdk::EventLog::MAX_FILE_BYTES));
    std::ifstream in(file);
    std::string last;
    // Keeps the newest record, which must be i = 29999: a move may not lose the event that caused
    // it.
    for (std::string l; std::getline(in, l);) last = l;
    EXPECT_NE(last.find("\"level\":29999"), std::string::npos) << last;
}

TEST(EventLog, AppendsToWhatEarlierRunsWrote) {
    TestSupport::TempDir dir;
    for (int run = 0; run < 2; ++run) {
        // Each pass builds and destroys its own log on the same folder, as two runs of the game
        // would. Opening that truncated the file would leave one line.
        Sdk::LocalAnalytics analytics(std::make_shared<Sdk::EventLog>(dir.Path()));
        analytics.ProgressionEvent(Sdk::ProgressionStatus::Start, "level" + std::to_string(run + 1));
    }
    const auto lines = ReadLines(dir.File("analytics.jsonl"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["progression"], "level2");
}

TEST(Attribution, TheKeyNeverReachesTheFileOrTheLog) {
    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    Sdk::LocalAttribution attribution(std::make_shared<Sdk::EventLog>(dir.Path()));
    auto instance = attribution.GetInstance(KEY);
    ASSERT_TRUE(instance);
    instance->Connect();
    instance->TrackEvent("cross_b");
    // Refused in turn: too short, the right 32 characters but in lower case, and one character too
    // long.
    for (const std::string& bad :
         {std::string("short"), std::string("b7qk2m9xw4tz8rn3hc6vj1pd5lf0gyae"), std::string(KEY) + "X"})
        EXPECT_FALSE(attribution.GetInstance(bad)) << bad;
    const std::string file = ReadAll(dir.File("analytics.jsonl"));
    EXPECT_EQ(file.find(KEY), std::string::npos);
    EXPECT_EQ(file.find("B7QK2M9X"), std::string::npos) << "not even a prefix";
    for (const auto& line : log.errors) EXPECT_EQ(line.find("b7qk2m9x"), std::string::npos) << line;
    const auto lines = ReadLines(dir.File("analytics.jsonl"));
    // Just Connect and TrackEvent leave a line; the refused keys add none.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "connect");
    EXPECT_EQ(lines[1]["event"], "custom");
    EXPECT_EQ(lines[1]["name"], "cross_b");
    EXPECT_EQ(lines[0]["key"], lines[1]["key"]) << "one fingerprint per key";
}

TEST(Social, InitialisesOnTheMainThreadLater) {
    TestSupport::TempDir dir;
    Engine::MainThreadQueue queue;
    // The social layer posts to this queue later, so the queue is declared first and destroyed
    // last.
    Sdk::LocalSocial social(std::make_shared<Sdk::EventLog>(dir.Path()), queue);
    bool done = false;
    social.Init([&] { done = true; });
    EXPECT_FALSE(done);
    EXPECT_FALSE(social.IsInitialized());
    // Draining runs the callback and turns the layer initialised; until then both checks above
    // stay false.
    queue.Drain();
    EXPECT_TRUE(done);
    EXPECT_TRUE(social.IsInitialized());
}

TEST(EventLog, AnUnwritableFolderDropsReportsWithOneError) {
    // Capturing starts before the log is built, so the single error covers both building it and
    // the dropped event.
    TestSupport::LogCapture log;
    Sdk::LocalAnalytics analytics(std::make_shared<Sdk::EventLog>("/nonexistent/folder"));
    analytics.ProgressionEvent(Sdk::ProgressionStatus::Start, "level1");
    EXPECT_EQ(log.errors.size(), 1u);
}

}  // namespace
