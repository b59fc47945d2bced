#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/engine/MainThread.h"

namespace Net {

struct HttpRequest {
    std::string url;
    // Bodies larger than this fail (network error "response larger than ...").
    std::size_t maxBytes = 1 << 20;
    // The whole transfer, and the longest time without a single byte arriving.
    double timeoutSeconds = 30.0;
    double stallSeconds = 10.0;
    // When set, the body is written to this file instead of `body`: into "<file>.part" first,
    // renamed over the file only when the whole body has arrived; nothing is left on failure.
    std::string toFile;
};

struct HttpResponse {
    bool networkError = false;  // no answer: resolve, connect, TLS, timeout, stall, size cap, file write
    bool httpError = false;     // an answer with a status of 400 or more
    long status = 0;
    std::string error;  // why, when either flag is set
    std::string body;   // empty for file downloads
    bool Ok() const { return !networkError && !httpError; }
};

// HTTP GET. Results are handed to the main thread: the callback runs there between frames.
class HttpClient {
  public:
    using Callback = std::function<void(const HttpResponse&)>;
    virtual ~HttpClient() = default;
    virtual void Get(HttpRequest request, Callback done) = 0;
};

// libcurl on one worker thread, requests in the order they were made. Only http and https (also
// across redirects, and an https request never follows a redirect to plain http); TLS peer and
// host verification on; no compressed transfer encodings. Destroying the client cancels what is
// running, and callbacks that have not run yet never run.
class CurlHttpClient : public HttpClient {
  public:
    explicit CurlHttpClient(Engine::MainThreadQueue& mainThread);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Get(HttpRequest request, Callback done) override;
    // Requests made whose callback has not run yet.
    int Pending() const { return pending_; }

  private:
    struct Job {
        HttpRequest request;
        Callback done;
    };
    void Worker();
    HttpResponse Perform(const HttpRequest& request);

    Engine::MainThreadQueue& mainThread_;
    std::shared_ptr<std::atomic<bool>> alive_;
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    int pending_ = 0;  // main thread only
    std::thread worker_;
};

#ifdef __EMSCRIPTEN__
// The browser's fetch, requests in flight at once, callbacks between frames. Same limits as the
// desktop client (size cap, whole-transfer timeout, stall timeout, http and https only, no
// downgrade from https on a redirect: the browser refuses mixed content on an https page, and the
// final address is checked). Destroying the client drops the callbacks that have not run.
class FetchHttpClient : public HttpClient {
  public:
    explicit FetchHttpClient(Engine::MainThreadQueue& mainThread);
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    void Get(HttpRequest request, Callback done) override;
    int Pending() const { return static_cast<int>(jobs_.size()); }

  private:
    friend struct FetchDone;
    struct Job {
        HttpRequest request;
        Callback done;
    };
    Engine::MainThreadQueue& mainThread_;
    std::shared_ptr<std::atomic<bool>> alive_;
    std::map<int, Job> jobs_;
};
// The client of the build: the browser's fetch.
using DeviceHttpClient = FetchHttpClient;
#else
// The client of the build: libcurl.
using DeviceHttpClient = CurlHttpClient;
#endif

// Whether the device has a network to reach the internet with.
class Reachability {
  public:
    virtual ~Reachability() = default;
    virtual bool IsReachable() const = 0;
};

// An interface other than loopback is up and has an address.
class SystemReachability : public Reachability {
  public:
    bool IsReachable() const override;

  private:
    static bool InterfaceUp();
};

// A flag set by hand (headless runs and tests).
class ManualReachability : public Reachability {
  public:
    explicit ManualReachability(bool reachable = true) : reachable_(reachable) {}
    bool IsReachable() const override { return reachable_; }
    void Set(bool reachable) { reachable_ = reachable; }

  private:
    bool reachable_;
};

// "localhost", 127.x.x.x and [::1], with or without a port: served without any network.
bool IsLoopbackHost(const std::string& host);

// A URL as libcurl's own parser reads it (the parser the request then uses).
struct UrlParts {
    std::string scheme;     // lower case
    std::string host;       // as curl gives it ("[::1]" for an IPv6 address)
    bool userInfo = false;  // a user name, password or login options before the host
};
// nullopt when libcurl cannot parse `url` or it names no host.
std::optional<UrlParts> ParseUrl(const std::string& url);

}  // namespace Net
