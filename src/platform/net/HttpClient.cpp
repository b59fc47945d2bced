/*
 * Runs HTTP GET requests one at a time on a worker thread and posts each result to the main
 * thread. Get queues a job under the mutex, Worker takes it out and has Perform run the transfer,
 * and curl calls OnData and OnProgress back with the Transfer that lives on Perform's stack. Two
 * flags tie this to the client's lifetime: cancel_ stops a running transfer, and alive_ keeps
 * posted results from touching a destroyed client. The rest answers questions about the network
 * and addresses: interface state, loopback hosts and URL parts.
 */
#include "platform/net/HttpClient.h"

// The browser build's client, reachability and link parser are in platform/web/FetchHttpClient.cpp.
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#endif

#include "platform/engine/Outside.h"

namespace Net {

#ifndef __EMSCRIPTEN__
namespace {

// Runs before the first worker starts, because older libcurl releases do not allow global set-up
// while other threads use the library.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    const HttpRequest* request = nullptr;
    std::string* body = nullptr;
    int fd = -1;
    std::size_t received = 0;
    bool overCap = false;
    bool writeFailed = false;
    const std::atomic<bool>* cancel = nullptr;
};

// Returning anything other than the byte count makes curl stop with a write error, so the flags
// record which of the two causes it was for Perform to report.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before storing, so the cap is never exceeded: with maxBytes 100 and 90 received, a
    // chunk of 20 is refused whole.
    if (t.received + n > t.request->maxBytes) {
        t.overCap = true;
        return 0;  // aborts the transfer
    }
    t.received += n;
    if (t.fd >= 0) {
        size_t done = 0;
        // write may take only part of the chunk or be interrupted by a signal, so it goes on from
        // the first unwritten byte.
        while (done < n) {
            const ssize_t w = ::write(t.fd, data + done, n - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                t.writeFailed = true;
                return 0;
            }
            done += static_cast<size_t>(w);
        }
    } else {
        t.body->append(data, n);
    }
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero result makes curl abort. This is how the destructor ends a transfer without
    // waiting for its timeout.
    return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;
}

bool StartsWithHttps(const std::string& url) {
    return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}

}  // namespace

CurlHttpClient::CurlHttpClient(Engine::MainThreadQueue& mainThread)
    : mainThread_(mainThread), alive_(std::make_shared<std::atomic<bool>>(true)) {
    GlobalInit();
    worker_ = std::thread([this] { Worker(); });
}

CurlHttpClient::~CurlHttpClient() {
    // The order matters: results already posted are disabled and the running transfer is told to
    // abort before join waits for the worker. stop_ is set under the mutex so that the worker
    // cannot miss the wake-up between testing its condition and going to sleep.
    alive_->store(false);
    cancel_ = true;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void CurlHttpClient::Get(HttpRequest request, Callback done) {
    ++pending_;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{std::move(request), std::move(done)});
    }
    wake_.notify_one();
}

void CurlHttpClient::Worker() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            // Tested before the queue, so a stopping client starts no further job.
            if (stop_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        auto response = std::make_shared<HttpResponse>(Perform(job.request));
        // The callback runs on the main thread, and only while the client still exists.
        std::weak_ptr<std::atomic<bool>> alive = alive_;
        // The lambda holds a bare this, so it must test the flag before touching any member.
        // pending_ drops before the callback runs, so a callback reading Pending no longer counts
        // its own request.
        mainThread_.Post([this, alive, response, done = std::move(job.done)] {
            auto flag = alive.lock();
            if (!flag || !flag->load()) return;
            --pending_;
            if (done) done(*response);
        });
    }
}

HttpResponse CurlHttpClient::Perform(const HttpRequest& request) {
    HttpResponse r;
    Transfer t;
    t.request = &request;
    t.body = &r.body;
    t.cancel = &cancel_;
    // The partial file sits beside its target, which keeps the final rename within one directory,
    // where it replaces the old file in one step.
    const std::string part = request.toFile.empty() ? std::string() : request.toFile + ".part";
    if (!part.empty()) {
        // O_TRUNC drops the remains of an earlier attempt, and O_NOFOLLOW refuses a symbolic link
        // at that path.
        t.fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (t.fd < 0) {
            r.networkError = true;
            r.error = "cannot write " + part + ": " + std::strerror(errno);
            return r;
        }
    }

    CURL* curl = curl_easy_init();
    if (!curl) {
        r.networkError = true;
        r.error = "HTTP client unavailable";
        if (t.fd >= 0) {
            ::close(t.fd);
            ::unlink(part.c_str());
        }
        return r;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    const long timeoutMs = static_cast<long>(request.timeoutSeconds * 1000.0);
    // Curl takes whole seconds and reads 0 as no stall check, so 0.5 becomes 1, while 2.9 is cut
    // to 2.
    const long stall = request.stallSeconds < 1.0 ? 1L : static_cast<long>(request.stallSeconds);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps curl from using signals for timeouts, which must not happen on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                     StartsWithHttps(request.url) ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Connecting gets at most 10 seconds of the total: a 30 second request has 10 to connect, a 5
    // second one has 5.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs < 10000 ? timeoutMs : 10000L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stall);
    // Refuses early when the server announces too large a size; OnData enforces the cap when no
    // size is announced.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Blendora/0.1");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Progress reports are off by default, and without them OnProgress would not be called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);

    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(curl);

    // The flags come before the curl code, since a chunk refused by OnData would otherwise show up
    // as a general write error.
    if (t.overCap || rc == CURLE_FILESIZE_EXCEEDED) {
        r.networkError = true;
        r.error = "response larger than " + std::to_string(request.maxBytes) + " bytes";
    } else if (t.writeFailed) {
        r.networkError = true;
        r.error = "cannot write " + part;
    } else if (rc != CURLE_OK) {
        r.networkError = true;
        r.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    } else if (r.status >= 400) {
        r.httpError = true;
        r.error = "HTTP " + std::to_string(r.status);
    }
    // Drops partial bodies and the text of error pages, so a failed response carries only its
    // status and error.
    if (!r.Ok()) r.body.clear();

    if (t.fd >= 0) {
        // An error page received with a status of 400 or more is not Ok, so it never replaces the
        // target file.
        bool ok = r.Ok() && ::fsync(t.fd) == 0;
        if (::close(t.fd) != 0) ok = false;
        if (ok && ::rename(part.c_str(), request.toFile.c_str()) != 0) {
            ok = false;
            r.networkError = true;
            r.error = "cannot write " + request.toFile + ": " + std::strerror(errno);
        }
        if (!ok) ::unlink(part.c_str());
    }
    return r;
}

bool SystemReachability::IsReachable() const {
    return Engine::OutsideReads::Take("reach", [] { return InterfaceUp() ? "1" : "0"; }) == "1";
}

bool SystemReachability::InterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    // The list has one entry per address, and some carry none. Only IPv4 and IPv6 count, so an
    // interface with just a link-layer address does not make the device reachable.
    for (ifaddrs* a = list; a && !reachable; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        reachable = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return reachable;
}

#endif

// Strips the port, then compares: "LOCALHOST:8080" becomes "localhost" and "[::1]:80" becomes
// "::1", and both match. An IPv6 address needs its brackets, as the first colon otherwise starts
// the port.
bool IsLoopbackHost(const std::string& hostAndPort) {
    std::string host = hostAndPort;
    if (!host.empty() && host.front() == '[') {
        const auto end = host.find(']');
        host = end == std::string::npos ? std::string() : host.substr(1, end - 1);
    } else if (const auto colon = host.find(':'); colon != std::string::npos) {
        host = host.substr(0, colon);
    }
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only digits and dots may pass as an address, so a name such as "127.example.com" is not
    // taken for loopback.
    const bool dotted = !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
    return host == "localhost" || host == "::1" || (dotted && host.rfind("127.", 0) == 0);
}

#ifndef __EMSCRIPTEN__
std::optional<UrlParts> ParseUrl(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<UrlParts> parts;
    // With no flags set, curl rejects text without a scheme, so "example.com" alone gives nullopt.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        auto part = [u](CURLUPart which, std::string& out) {
            char* text = nullptr;
            const bool found = curl_url_get(u, which, &text, 0) == CURLUE_OK && text;
            if (found) out = text;
            // Curl allocates the text, so it is copied out first and then released here.
            curl_free(text);
            return found;
        };
        UrlParts p;
        std::string ignored;
        if (part(CURLUPART_SCHEME, p.scheme) && part(CURLUPART_HOST, p.host) && !p.host.empty()) {
            for (char& c : p.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Any one of the three is enough; their text is read only to learn whether they are
            // present.
            p.userInfo = part(CURLUPART_USER, ignored) || part(CURLUPART_PASSWORD, ignored) ||
                         part(CURLUPART_OPTIONS, ignored);
            parts = std::move(p);
        }
    }
    curl_url_cleanup(u);
    return parts;
}
#endif

}  // namespace Net
