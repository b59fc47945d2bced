// HTTP GET against a real server on loopback: answers, server errors, misbehaving servers, the
// size cap, file downloads and where the callbacks run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/net/HttpClient.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::HttpTestServer;

// Runs a real client against a small server on loopback, so that what a test sees is what crossed
// a socket. A test gives the server a route for a path, builds a request with Request and passes
// it to Fetch, which starts the transfer and drains the queue until the answer arrives. The queue
// is the link between the client and the test thread, so a test that calls Get itself must also
// drain it before it can expect a callback. The last test needs neither server nor client and
// checks host names alone.
class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.Listening()); }

    // Turns the asynchronous Get into a plain call: the callback stores the answer in a local, and
    // draining the queue on this thread is what lets it run. If no answer comes, the expectation
    // fails and an empty response is returned, so the caller's own checks still run.
    Net::HttpResponse Fetch(Net::HttpRequest request) {
        std::optional<Net::HttpResponse> got;
        client->Get(std::move(request), [&](const Net::HttpResponse& r) { got = r; });
        EXPECT_TRUE(TestSupport::DrainUntil(queue, [&] { return got.has_value(); }));
        return got.value_or(Net::HttpResponse{});
    }
    Net::HttpRequest Request(const std::string& path) {
        Net::HttpRequest r;
        r.url = server.Url(path);
        // The cap and the two time limits are kept small so that the failing cases end quickly: a
        // silent server is given up after 1 second, well inside the 15 seconds for the whole
        // transfer.
        r.maxBytes = 4096;
        r.timeoutSeconds = 15;
        r.stallSeconds = 1;
        return r;
    }

    HttpTestServer server;
    Engine::MainThreadQueue queue;
    // Declared after the queue it is given, so it is destroyed first and the queue outlives it. It
    // is held by pointer so that a test can destroy it early.
    std::unique_ptr<Net::CurlHttpClient> client = std::make_unique<Net::CurlHttpClient>(queue);
    TestSupport::TempDir dir;
};

// One server behaviour and what the client must report for it; errorPart is text that the error
// message has to contain.
struct Case {
    const char* name;
    HttpTestServer::Route route;
    bool networkError, httpError;
    const char* errorPart;
};

TEST_F(HttpClientTest, AnswersAndFailuresCarryTheirFlags) {
    const Case cases[] = {
        {"ok", {200, "hello", "text/plain", HttpTestServer::Kind::Body, 0}, false, false, ""},
        {"empty", {200, "", "text/plain", HttpTestServer::Kind::Body, 0}, false, false, ""},
        {"at the cap",
         {200, std::string(4096, 'a'), "text/plain", HttpTestServer::Kind::Body, 0},
         false,
         false,
         ""},
        {"not found", {404, "nope", "text/plain", HttpTestServer::Kind::Body, 0}, false, true, "404"},
        {"server error", {500, "boom", "text/plain", HttpTestServer::Kind::Body, 0}, false, true, "500"},
        {"dropped", {200, "", "text/plain", HttpTestServer::Kind::Drop, 0}, true, false, ""},
        {"stalled", {200, "", "text/plain", HttpTestServer::Kind::Stall, 0}, true, false, ""},
        {"over the cap with a length",
         {200, "", "text/plain", HttpTestServer::Kind::Oversize, 1 << 20},
         true,
         false,
         "larger than 4096"},
        {"over the cap without a length",
         {200, "", "text/plain", HttpTestServer::Kind::OversizeNoLength, 1 << 20},
         true,
         false,
         "larger than 4096"},
    };
    // The cap is inclusive: a body of exactly 4096 bytes passes, while one of 1 << 20 = 1048576
    // bytes fails, whether or not the server states the length first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path is the case's index in the table, so "not found" is served at "/3". This works
        // because c is a reference into the array; a copy would have an unrelated address.
        const std::string path = std::string("/") + std::to_string(&c - cases);
        server.Serve(path, c.route);
        const Net::HttpResponse r = Fetch(Request(path));
        // The two flags tell apart a transfer that gave no usable answer and a complete answer
        // with an error status: a dropped connection sets the first, a 404 the second.
        EXPECT_EQ(r.networkError, c.networkError) << r.error;
        EXPECT_EQ(r.httpError, c.httpError) << r.error;
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
        if (r.Ok())
            EXPECT_EQ(r.body, c.route.body);
        else
            EXPECT_TRUE(r.body.empty()) << "a failed answer carries no body";
    }
}

TEST_F(HttpClientTest, NoServerIsANetworkError) {
    HttpTestServer closed;
    // Starting a server and stopping it yields a port that was free a moment ago, so the
    // connection should be refused. The port is read while the server still runs.
    const int port = closed.Port();
    closed.Stop();
    Net::HttpRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(port) + "/x";
    const Net::HttpResponse got = Fetch(r);
    EXPECT_TRUE(got.networkError);
    EXPECT_FALSE(got.error.empty());
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
    const std::string secret = dir.File("secret.txt");
    { std::ofstream(secret) << "do not read"; }
    for (const std::string& url :
         {"file://" + secret, std::string("ftp://127.0.0.1/x"), std::string("gopher://x")}) {
        SCOPED_TRACE(url);
        Net::HttpRequest r;
        r.url = url;
        const Net::HttpResponse got = Fetch(r);
        EXPECT_TRUE(got.networkError);
        EXPECT_TRUE(got.body.empty());
    }
}

TEST_F(HttpClientTest, DownloadsLandWholeOrNotAtAll) {
    server.ServeBody("/video.mp4", std::string(3000, 'v'));
    HttpTestServer::Route big;
    big.kind = HttpTestServer::Kind::OversizeNoLength;
    big.size = 1 << 20;
    server.Serve("/big.mp4", big);
    HttpTestServer::Route stall;
    stall.kind = HttpTestServer::Kind::Stall;
    server.Serve("/stall.mp4", stall);

    auto ok = Request("/video.mp4");
    ok.toFile = dir.File("a.mp4");
    EXPECT_TRUE(Fetch(ok).Ok());
    EXPECT_EQ(fs::file_size(ok.toFile), 3000u);

    // The three failures differ: too many bytes, no progress, and a path the server was given no
    // route for. They share one target name, so a leftover from one would show up in the next.
    for (const char* path : {"/big.mp4", "/stall.mp4", "/missing.mp4"}) {
        SCOPED_TRACE(path);
        auto bad = Request(path);
        bad.toFile = dir.File("b.mp4");
        EXPECT_FALSE(Fetch(bad).Ok());
        EXPECT_FALSE(fs::exists(bad.toFile));
        EXPECT_FALSE(fs::exists(bad.toFile + ".part")) << "the temporary file is removed";
    }
    // A failed download over an existing file keeps the old one.
    auto over = Request("/big.mp4");
    over.toFile = ok.toFile;
    EXPECT_FALSE(Fetch(over).Ok());
    EXPECT_EQ(fs::file_size(ok.toFile), 3000u);
}

TEST_F(HttpClientTest, CallbacksRunOnTheThreadThatDrainsTheQueue) {
    server.ServeBody("/a", "a");
    std::thread::id ranOn;
    bool done = false;
    client->Get(Request("/a"), [&](const Net::HttpResponse&) {
        ranOn = std::this_thread::get_id();
        done = true;
    });
    // Nothing has drained the queue yet, so the request still counts as pending even if the server
    // has already answered.
    EXPECT_EQ(client->Pending(), 1);
    ASSERT_TRUE(TestSupport::DrainUntil(queue, [&] { return done; }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(client->Pending(), 0);
}

TEST_F(HttpClientTest, ADestroyedClientCancelsAndNeverCallsBack) {
    HttpTestServer::Route stall;
    stall.kind = HttpTestServer::Kind::Stall;
    server.Serve("/stall", stall);
    bool called = false;
    auto r = Request("/stall");
    r.stallSeconds = 600;
    r.timeoutSeconds = 600;
    client->Get(r, [&](const Net::HttpResponse&) { called = true; });
    // The second request keeps the 1-second stall limit, so both a long and a short wait are under
    // way when the client goes.
    client->Get(Request("/stall"), [&](const Net::HttpResponse&) { called = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.reset();  // must not wait for the stalled transfer's timeout
    // A callback that had been queued before the client was destroyed would run here.
    queue.Drain();
    EXPECT_FALSE(called);
}

TEST(Reachability, LoopbackHostsAreKnown) {
    for (const char* host : {"localhost", "LOCALHOST:8765", "127.0.0.1", "127.0.0.1:80", "[::1]:8080"})
        EXPECT_TRUE(Net::IsLoopbackHost(host)) << host;
    for (const char* host : {"example.com", "128.0.0.1", "localhost.evil.com", "127.evil.com", "", "[::2]"})
        EXPECT_FALSE(Net::IsLoopbackHost(host)) << host;
}

}  // namespace
