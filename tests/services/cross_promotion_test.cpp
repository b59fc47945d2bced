// The cross-promotion list against a real HTTP server on loopback: fetching, caching, retrying,
// picking in turn, and everything a hostile server might send.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/sdk/System.h"
#include "services/ConfigController.h"
#include "support/BuildPaths.h"
#include "support/EngineFixture.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

namespace {

namespace fs = std::filesystem;
using DefaultNamespace::ConfigController;
using TestSupport::HttpTestServer;

// Serves both as the body the server sends and as the reference the cached files are compared
// with.
const std::string SAMPLE = std::string(BLENDORA_PROMO_DIR) + "/videos/fruitstack.mp4";

// Binary mode keeps the video's bytes unchanged. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the controller in an engine runtime, with a real HTTP client and hand-driven reachability.
// A test first shapes the server's routes and the config, then calls Init, then waits by running
// frames. WaitForList covers only the list; checks on files or video hits also need Settle,
// because the downloads go on after the list has arrived.
class CrossPromotion : public ::testing::Test {
  protected:
    // The limits are small so that tests can go over them cheaply: a list of 8 KiB, 8 entries,
    // nesting of 8 and videos of 1 MiB. The one-second stall limit lets a silent server fail well
    // before the ten-second timeouts.
    void SetUp() override {
        ASSERT_TRUE(server.Listening());
        config.scheme = "http";
        config.host = server.Host();
        config.maxListBytes = 8192;
        config.maxListDepth = 8;
        config.maxAds = 8;
        config.maxVideoBytes = 1 << 20;
        config.listTimeoutSeconds = 10;
        config.videoTimeoutSeconds = 10;
        config.stallSeconds = 1;
        fx.runtime->SetService<Net::HttpClient>(&http);
        fx.runtime->SetService<Net::Reachability>(&reachability);
        fx.runtime->SetService<Sdk::UrlOpener>(&opener);
        server.ServeBody("/videos/sample.mp4", ReadFile(SAMPLE));
    }

    // An entry whose video is the sample; links on https.
    nlohmann::json Entry(const std::string& id) const {
        // All entries made here share one video link, so the hit count of that path is the number
        // of downloads across the whole list.
        return {{"id", id},
                {"name", "App " + id},
                {"v", server.Url("/videos/sample.mp4")},
                {"s", "https://play.example/" + id},
                {"m", "market://details?id=" + id}};
    }
    // A vector, so that a one-entry list stays an array.
    void ServeList(const std::vector<nlohmann::json>& ads) {
        nlohmann::json list = nlohmann::json::object();
        list["ads"] = ads;
        server.ServeBody("/ads/ads.json", list.dump());
    }

    ConfigController& Controller() { return ConfigController::Instance(*fx.runtime); }
    // The config is handed over here, so a test has to make its changes to it before this call.
    void Init() { Controller().Init(config, &rewardedStateChanged); }
    bool WaitFor(const std::function<bool()>& done) { return TestSupport::RunFramesUntil(*fx.runtime, done); }
    bool WaitForList() {
        return WaitFor([&] { return Controller().Ads().has_value(); });
    }
    // Waits until the client has answered everything asked so far.
    bool Settle() {
        // Nothing is pending before the first request either. Without the check on Attempts the
        // wait could end before anything was asked.
        return WaitFor([&] { return http.Pending() == 0 && Controller().Attempts() > 0; });
    }
    // Each call moves the rotation on and stores the id it picked, so the result depends on
    // earlier picks. A dash marks a call that yielded nothing and makes it show in the comparison.
    std::vector<std::string> Picks(int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            auto pick = Controller().GetRandomData();
            out.push_back(pick ? pick->id : "-");
        }
        return out;
    }
    // The files of a folder, but for the preference store's journal or log, which it keeps while open.
    std::set<std::string> FilesIn(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name != "prefs.db-journal" && name != "prefs.db-wal" && name != "prefs.db-shm")
                names.insert(name);
        }
        return names;
    }

    HttpTestServer server;
    TestSupport::EngineFixture fx;
    // Needs the runtime's main thread, so it has to be declared after fx. Members are destroyed in
    // reverse order, so the client also goes before the runtime.
    Net::CurlHttpClient http{fx.runtime->MainThread()};
    Net::ManualReachability reachability{true};
    Sdk::RecordingUrlOpener opener;
    Engine::Signal<bool> rewardedStateChanged;
    Data::CrossPromotionConfig config;
    TestSupport::LogCapture log;
};

TEST_F(CrossPromotion, FetchesTheListOnceAndCachesEveryVideoInTheDataFolder) {
    ServeList({Entry("a"), Entry("b"), Entry("c")});
    Init();
    Init();  // a later scene's Init starts nothing
    ASSERT_TRUE(WaitForList());
    // The list is already there, but its videos may still be on their way; the files are complete
    // only after this.
    ASSERT_TRUE(Settle());
    for (const char* id : {"a", "b", "c"}) {
        SCOPED_TRACE(id);
        const std::string file = fx.folder.File(std::string(id) + ".mp4");
        EXPECT_EQ(ReadFile(file), ReadFile(SAMPLE));
        // No file under the temporary name may remain beside the finished one.
        EXPECT_FALSE(fs::exists(file + ".part"));
    }
    EXPECT_EQ(server.Hits("/ads/ads.json"), 1);
    // Three downloads of one and the same link: the cache goes by the entry's id, not by its
    // address.
    EXPECT_EQ(server.Hits("/videos/sample.mp4"), 3);
    EXPECT_EQ(Controller().Ads()->ads[1].path, fx.folder.File("b.mp4"));
    EXPECT_EQ(Controller().URL, "http://" + server.Host() + "/ads/ads.json");
}

// The file is written in its own block so that the stream is closed before the controller looks at
// it. Its text is no video, which shows that a file already present under the entry's name is
// taken as it is.
TEST_F(CrossPromotion, ACachedVideoIsNeverFetchedAgain) {
    { std::ofstream(fx.folder.File("a.mp4")) << "kept"; }
    ServeList({Entry("a")});
    Init();
    ASSERT_TRUE(WaitForList());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.Hits("/videos/sample.mp4"), 0);
    EXPECT_EQ(ReadFile(fx.folder.File("a.mp4")), "kept");
}

TEST_F(CrossPromotion, PicksInTurnByIdAndRemembersTheLastAcrossRuns) {
    ServeList({Entry("c"), Entry("a"), Entry("b")});
    Init();
    ASSERT_TRUE(WaitForList());
    // The candidates are ordered by id as a, b, c, whatever the list's order. With nothing stored
    // the first pick is the second candidate, b; then come c, a after the wrap, b and c.
    EXPECT_EQ(Picks(5), (std::vector<std::string>{"b", "c", "a", "b", "c"}));
    EXPECT_EQ(fx.prefs->GetString(ConfigController::LastShowedAdKey), "c");
    // A stored id that has left the list: the next pick is the second candidate.
    fx.prefs->SetString(ConfigController::LastShowedAdKey, "gone");
    EXPECT_EQ(Picks(1), (std::vector<std::string>{"b"}));
}

TEST_F(CrossPromotion, ThisAppAndAppsWithoutAUsableStoreLinkAreNeverPicked) {
    auto noLink = Entry("d");
    // Not empty, only blank, so a plain check for an empty link would let it through.
    noLink["s"] = "   ";
    auto script = Entry("e");
    script["s"] = "javascript:alert(1)";
    auto file = Entry("f");
    file["s"] = "file:///etc/passwd";
    auto plain = Entry("g");
    // Plain http is refused for a store link to another host, although the entry is otherwise
    // complete.
    plain["s"] = "http://play.example/g";
    auto ownApp = Entry("GAME");  // the end of this app's identifier, in other letter case
    // The test means something only if this id really counts as the running app, so that is
    // checked first and the identifier is printed if not.
    ASSERT_TRUE(ConfigController::IsOwnApp("GAME")) << Sdk::AppIdentifier();
    ServeList({ownApp, noLink, script, file, plain, Entry("b")});
    Init();
    ASSERT_TRUE(WaitForList());
    // With b as the only candidate left, the turn wraps back to it each time. The picks do not
    // wait for the videos, as only the list has been waited for.
    EXPECT_EQ(Picks(3), (std::vector<std::string>{"b", "b", "b"}));
}

TEST_F(CrossPromotion, AListOfOnlyThisAppYieldsNoPick) {
    ServeList({Entry("game")});
    Init();
    ASSERT_TRUE(WaitForList());
    EXPECT_FALSE(Controller().GetRandomData());
    // A call without a pick must not store anything, or a later run would start its turn from an
    // id that was never shown.
    EXPECT_FALSE(fx.prefs->HasKey(ConfigController::LastShowedAdKey));
}

TEST_F(CrossPromotion, NothingIsPickedBeforeTheListArrives) {
    reachability.Set(false);
    // The test server by a numeric address that is not spelled as loopback, so the controller waits
    // for the network like for any remote host (and no name is looked up).
    config.host = "[::ffff:127.0.0.1]:" + std::to_string(server.Port());
    Init();
    // 120 steps of a sixtieth make two seconds of game time in which a request could wrongly
    // start.
    for (int i = 0; i < 120; ++i) fx.runtime->Tick(1.0 / 60.0);
    EXPECT_EQ(Controller().Attempts(), 0) << "no request while the device reports no network";
    EXPECT_FALSE(Controller().GetRandomData());
    reachability.Set(true);
    // No list is served in this test, so it waits for an attempt that has ended and left an info
    // line, not for a list.
    ASSERT_TRUE(
        WaitFor([&] { return log.infos.size() > 0 && http.Pending() == 0 && Controller().Attempts() == 1; }));
}

TEST_F(CrossPromotion, AFailedRequestRetriesWhenARewardedVideoBecomesAvailable) {
    server.ServeBody("/ads/ads.json", "down", 503);
    Init();
    // A listener count of 1 shows that the retry is armed. Waiting for it together with the answer
    // keeps the signal from being raised too early.
    ASSERT_TRUE(WaitFor([&] { return http.Pending() == 0 && rewardedStateChanged.Count() == 1; }));
    EXPECT_EQ(log.CountInfo("Ads request error: HTTP 503"), 1);
    EXPECT_FALSE(Controller().Ads());

    // The good list replaces the failing route now, but nothing fetches it until the signal says
    // true.
    ServeList({Entry("a"), Entry("b")});
    rewardedStateChanged(false);  // not available: ignored
    // Half a second of frames gives an unwanted request time to reach the server and show up in
    // its hits.
    for (int i = 0; i < 30; ++i) fx.runtime->Tick(1.0 / 60.0);
    EXPECT_EQ(server.Hits("/ads/ads.json"), 1);
    rewardedStateChanged(true);
    ASSERT_TRUE(WaitForList());
    EXPECT_EQ(server.Hits("/ads/ads.json"), 2);
    // A finished fetch has to let go of the signal; otherwise each later video would ask for the
    // list again.
    EXPECT_EQ(rewardedStateChanged.Count(), 0u) << "the retry trigger is detached";
    rewardedStateChanged(true);
    for (int i = 0; i < 30; ++i) fx.runtime->Tick(1.0 / 60.0);
    EXPECT_EQ(server.Hits("/ads/ads.json"), 2) << "a list that arrived is not fetched again";
}

// Each case names one of the two prefixes and leaves the other null, which also decides which log
// is looked at. An answer that arrives but cannot be used is logged as an error; a request that
// fails on the way is logged as info.
TEST_F(CrossPromotion, MisbehavingServersLeaveALogLineAndNoList) {
    struct Case {
        const char* name;
        HttpTestServer::Route route;
        const char* infoPrefix;   // "Ads request error: ..." (then a retry is armed)
        const char* errorPrefix;  // "Getting video ads error: ..."
    };
    // Forty levels of arrays against a limit of 8. The brackets are balanced, so it is the depth
    // and not the syntax that gets refused.
    std::string deep(40, '[');
    deep += std::string(40, ']');
    const Case cases[] = {
        {"bad JSON",
         {200, "{\"ads\": [", "application/json", HttpTestServer::Kind::Body, 0},
         nullptr,
         "Getting video ads error: "},
        {"no ads array",
         {200, "{\"ads\": 5}", "application/json", HttpTestServer::Kind::Body, 0},
         nullptr,
         "Getting video ads error: the list has no"},
        {"nested too deep",
         {200, "{\"ads\": " + deep + "}", "application/json", HttpTestServer::Kind::Body, 0},
         nullptr,
         "Getting video ads error: the list is nested deeper"},
        {"over the cap",
         {200, "", "application/json", HttpTestServer::Kind::OversizeNoLength, 1 << 20},
         "Ads request error: response larger than",
         nullptr},
        {"stalled",
         {200, "", "application/json", HttpTestServer::Kind::Stall, 0},
         "Ads request error: ",
         nullptr},
        {"dropped",
         {200, "", "application/json", HttpTestServer::Kind::Drop, 0},
         "Ads request error: ",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own runtime and thus its own controller, with no attempts, list or
        // files from the case before.
        TestSupport::EngineFixture own;
        Net::CurlHttpClient client{own.runtime->MainThread()};
        own.runtime->SetService<Net::HttpClient>(&client);
        own.runtime->SetService<Net::Reachability>(&reachability);
        server.Serve("/ads/ads.json", c.route);
        // The log belongs to the fixture and spans all cases, so it is emptied for the count of
        // exactly one line to hold.
        log.infos.clear();
        log.errors.clear();
        auto& controller = ConfigController::Instance(*own.runtime);
        controller.Init(config, &rewardedStateChanged);
        ASSERT_TRUE(TestSupport::RunFramesUntil(
            *own.runtime, [&] { return client.Pending() == 0 && controller.Attempts() == 1; }));
        // A few more frames let work that follows the answer finish before the state is examined.
        for (int i = 0; i < 3; ++i) own.runtime->Tick(1.0 / 60.0);
        EXPECT_FALSE(controller.Ads());
        const auto& lines = c.infoPrefix ? log.infos : log.errors;
        const char* prefix = c.infoPrefix ? c.infoPrefix : c.errorPrefix;
        ASSERT_EQ(lines.size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix.
        EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
        EXPECT_EQ(FilesIn(own.folder.Path()), (std::set<std::string>{"prefs.db"}));
        EXPECT_FALSE(controller.GetRandomData());
        // The game destroys the client before the runtime; do the same here.
        own.runtime.reset();
    }
}

// Ids become file names in the data folder, so separators, dots in front, control characters and
// the like must stop an entry before its download. Entries of the wrong JSON type are dropped one
// by one, without losing the rest of the list.
TEST_F(CrossPromotion, HostileIdsAndVideoLinksAreSkippedAndNothingLandsOutsideTheDataFolder) {
    const char* hostile[] = {"../escape", "..",   ".",       "a/b",       "/abs",    "a\\b",
                             "",          "x\ny", ".hidden", "tab\there", "..%2f..", "nul\x7f"};
    std::vector<nlohmann::json> ads;
    for (const char* id : hostile) ads.push_back(Entry(id));
    auto nonString = Entry("x");
    nonString["id"] = 5;
    ads.push_back(nonString);
    // A null in place of an object must not break the reading of the entries after it.
    ads.push_back(nullptr);
    auto plainVideo = Entry("plainvideo");
    plainVideo["v"] = "http://videos.example/x.mp4";
    ads.push_back(plainVideo);
    auto fileVideo = Entry("filevideo");
    fileVideo["v"] = "file:///etc/passwd";
    ads.push_back(fileVideo);
    ads.push_back(Entry("ok"));
    ServeList(ads);
    Init();
    ASSERT_TRUE(WaitForList());
    ASSERT_TRUE(Settle());
    // "ok" is the seventeenth entry while the limit is 8, so the limit counts the entries that
    // were accepted, not those that were read.
    ASSERT_EQ(Controller().Ads()->ads.size(), 1u);
    EXPECT_EQ(Controller().Ads()->ads[0].id, "ok");
    EXPECT_EQ(FilesIn(fx.folder.Path()), (std::set<std::string>{"prefs.db", "ok.mp4"}));
    // Joined to the data folder, "../escape" would land one level up, so the parent folder is
    // searched as well.
    const fs::path parent = fs::path(fx.folder.Path()).parent_path();
    for (const char* escaped : {"escape.mp4", "escape.mp4.part", "abs.mp4"})
        EXPECT_FALSE(fs::exists(parent / escaped)) << escaped;
    // Joining an absolute path to a folder can discard the folder, which would put the file at the
    // root.
    EXPECT_FALSE(fs::exists("/abs.mp4"));
    // Loading a list must not open any link.
    EXPECT_TRUE(opener.Opened().empty());
}

// "Plain http only for this machine" read from the link as libcurl reads it: user info before the
// host would send the download elsewhere, so a link with any is refused.
TEST_F(CrossPromotion, VideoLinksWithUserInfoOrAnotherHostAreRefused) {
    const std::string path = "/videos/sample.mp4";
    // In the first link everything before the @ is user info, with "localhost" as the user and "1"
    // as the password. A reader that stops at the first colon would take it for the local host.
    const std::string refused[] = {
        "http://localhost:1@" + server.Host() + path,
        "http://localhost@" + server.Host() + path,
        "https://user:secret@" + server.Host() + path,
        "http://;login@" + server.Host() + path,
        "http://localhost.example" + path,
        "http://127.0.0.1.example" + path,
        "ftp://" + server.Host() + path,
        "http:///" + path,
    };
    std::vector<nlohmann::json> ads;
    int n = 0;
    for (const auto& link : refused) {
        // The numbered ids, refused0 to refused7, tell which link got through if the comparison
        // below fails.
        auto e = Entry("refused" + std::to_string(n++));
        e["v"] = link;
        ads.push_back(e);
    }
    auto upper = Entry("upper");
    // The scheme is recognised in capitals too, so a local link written this way is kept.
    upper["v"] = "HTTP://" + server.Host() + path;
    ads.push_back(upper);
    ads.push_back(Entry("ok"));
    ServeList(ads);
    Init();
    ASSERT_TRUE(WaitForList());
    ASSERT_TRUE(Settle());
    std::vector<std::string> kept;
    for (const auto& d : Controller().Ads()->ads) kept.push_back(d.id);
    EXPECT_EQ(kept, (std::vector<std::string>{"upper", "ok"}));
    // One download each for "upper" and "ok". Several refused links also lead to this server, so a
    // fetch of one would raise the count.
    EXPECT_EQ(server.Hits(path), 2);
    // These are put to the rule directly, since their hosts are not the test server: https to
    // another host, and plain http to the loopback address or localhost.
    for (const char* ok : {"https://cdn.example/v.mp4", "http://[::1]:8080/v.mp4", "http://localhost/v.mp4"})
        EXPECT_TRUE(ConfigController::IsVideoLinkAllowed(ok)) << ok;
}

// Texts of the list are capped: a name of thousands of characters is cut (the label fits what is
// left), an entry with a link of thousands of bytes is skipped.
TEST_F(CrossPromotion, LongNamesAreCutAndLongLinksSkipped) {
    auto longName = Entry("longname");
    longName["name"] = std::string(3000, 'N');
    auto longLink = Entry("longlink");
    // The prefix has 21 characters, so the link is 2121 bytes long. Together with the 3000-byte
    // name the list still stays below its 8192-byte limit, so only the limits on single texts act.
    longLink["s"] = "https://play.example/" + std::string(2100, 'l');
    ServeList({longName, longLink});
    Init();
    ASSERT_TRUE(WaitForList());
    ASSERT_EQ(Controller().Ads()->ads.size(), 1u);
    const auto& kept = Controller().Ads()->ads[0];
    EXPECT_EQ(kept.id, "longname");
    EXPECT_LE(kept.name.size(), ConfigController::MAX_NAME_BYTES + 3);
    // The start of the name has to survive: cutting must not empty or replace it.
    EXPECT_EQ(kept.name.rfind("NNNN", 0), 0u);
}

// The cache holds only the videos the current list names (old ones and half-done downloads go,
// other files stay), within its size cap in list order.
TEST_F(CrossPromotion, TheCacheKeepsOnlyTheListsVideosWithinItsCap) {
    // One video the list no longer names, two kinds of unfinished download, and a file that is not
    // the cache's business.
    for (const char* name : {"old.mp4", "half.mp4.part", "cut.mp4.download", "notes.txt"})
        std::ofstream(fx.folder.File(name)) << "bytes";
    const auto sample = fs::file_size(SAMPLE);
    config.maxVideoBytes = sample + 100;
    // With a stored, a second download at its full limit still fits: sample + (sample + 100) is
    // below 2 * sample + 150. After b only 150 bytes are left.
    config.maxCacheBytes = 2 * sample + 150;  // two videos, and not room enough for a third
    ServeList({Entry("a"), Entry("b"), Entry("c"), Entry("d")});
    Init();
    ASSERT_TRUE(WaitForList());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(FilesIn(fx.folder.Path()), (std::set<std::string>{"prefs.db", "notes.txt", "a.mp4", "b.mp4"}));
    // c and d are not even requested: room is judged before a download, not after it.
    EXPECT_EQ(server.Hits("/videos/sample.mp4"), 2);
}

// A repeated id would promote the same app every time: only its first entry counts.
TEST_F(CrossPromotion, RepeatedIdsAreSkipped) {
    // "A" counts as a repeat of "a", so ids are compared without regard to letter case. On a file
    // system that ignores case both would share one video file.
    ServeList({Entry("a"), Entry("b"), Entry("A"), Entry("a")});
    Init();
    ASSERT_TRUE(WaitForList());
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Controller().Ads()->ads.size(), 2u);
    // The two candidates are a and b, and the first pick is again the second of them.
    EXPECT_EQ(Picks(4), (std::vector<std::string>{"b", "a", "b", "a"}));
    EXPECT_EQ(server.Hits("/videos/sample.mp4"), 2);
}

// A download that ends early without a declared length, or sends nothing, or sends half a video,
// reports success over HTTP: it is kept only when it opens as a video.
TEST_F(CrossPromotion, ADownloadIsKeptOnlyWhenItOpensAsAVideo) {
    // 5000 bytes sent without a declared length, so the client cannot tell from the transfer
    // whether something is missing.
    HttpTestServer::Route noLength;
    noLength.kind = HttpTestServer::Kind::OversizeNoLength;
    noLength.size = 5000;
    server.Serve("/videos/nolength.mp4", noLength);
    server.ServeBody("/videos/empty.mp4", "");
    const std::string whole = ReadFile(SAMPLE);
    // The declared length matches the half that is sent, so the transfer itself is complete and
    // only opening the file shows the damage.
    server.ServeBody("/videos/half.mp4", whole.substr(0, whole.size() / 2));
    std::vector<nlohmann::json> ads;
    for (const char* id : {"nolength", "empty", "half"}) {
        auto e = Entry(id);
        e["v"] = server.Url(std::string("/videos/") + id + ".mp4");
        ads.push_back(e);
    }
    ads.push_back(Entry("whole"));
    ServeList(ads);
    Init();
    ASSERT_TRUE(WaitForList());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(FilesIn(fx.folder.Path()), (std::set<std::string>{"prefs.db", "whole.mp4"}));
    int notKept = 0;
    for (const auto& e : log.errors) notKept += e.find("the download is not kept") != std::string::npos;
    // One line for each of the three bad downloads; the good one adds none.
    EXPECT_EQ(notKept, 3);
}

TEST_F(CrossPromotion, VideosOverTheCapOrStalledAreNotKept) {
    HttpTestServer::Route big;
    big.kind = HttpTestServer::Kind::Oversize;
    // 4 MiB, four times the limit for one video.
    big.size = 4 << 20;
    server.Serve("/videos/big.mp4", big);
    HttpTestServer::Route stall;
    stall.kind = HttpTestServer::Kind::Stall;
    server.Serve("/videos/stall.mp4", stall);
    auto a = Entry("big");
    a["v"] = server.Url("/videos/big.mp4");
    auto b = Entry("stall");
    b["v"] = server.Url("/videos/stall.mp4");
    ServeList({a, b, Entry("fine")});
    Init();
    ASSERT_TRUE(WaitForList());
    // The stalled download counts as pending until the client gives it up, so this wait lasts at
    // least as long as the stall limit.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(FilesIn(fx.folder.Path()), (std::set<std::string>{"prefs.db", "fine.mp4"}));
    // Their entries can still be picked; their window will simply never appear.
    EXPECT_EQ(Picks(3), (std::vector<std::string>{"fine", "stall", "big"}));
}

TEST_F(CrossPromotion, OnlyTheFirstFewEntriesOfALongListAreKept) {
    std::vector<nlohmann::json> ads;
    for (int i = 0; i < 12; ++i) ads.push_back(Entry("app" + std::to_string(i)));
    ServeList(ads);
    Init();
    ASSERT_TRUE(WaitForList());
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Controller().Ads()->ads.size(), 8u);
    // The ids run from app0 to app11, and the cut is made in list order, so app7 is the eighth and
    // last.
    EXPECT_EQ(Controller().Ads()->ads.back().id, "app7");
    EXPECT_EQ(server.Hits("/videos/sample.mp4"), 8) << "no downloads for the entries left out";
}

TEST_F(CrossPromotion, NoServerNamedFetchesNothing) {
    config.host = "";
    Init();
    // One second of frames, in which no attempt may start. Having no server is a valid setup and
    // must not log an error either.
    for (int i = 0; i < 60; ++i) fx.runtime->Tick(1.0 / 60.0);
    EXPECT_EQ(Controller().Attempts(), 0);
    EXPECT_EQ(http.Pending(), 0);
    EXPECT_FALSE(Controller().GetRandomData());
    EXPECT_TRUE(log.errors.empty());
}

TEST(CrossPromotionList, IdsMustBePlainFileNames) {
    for (const char* ok : {"a", "fruit_stack", "berry-pop", "v1.2", "ABC123"})
        EXPECT_TRUE(ConfigController::IsPlainFileName(ok)) << ok;
    using namespace std::string_literals;
    // The literals are built as std::string so that the last one keeps its zero byte and has three
    // characters. As a C string it would end after "a", which is an accepted name.
    for (const std::string& bad : {""s, "."s, ".."s, "../x"s, "a/b"s, "a\\b"s, "a b"s, "x\n"s, ".x"s, "é"s,
                                   std::string(65, 'a'), "a\0b"s})
        EXPECT_FALSE(ConfigController::IsPlainFileName(bad)) << bad;
}

}  // namespace
