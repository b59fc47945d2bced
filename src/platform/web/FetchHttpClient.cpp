#include <emscripten.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "platform/net/HttpClient.h"

// One request through the page's fetch; the answer comes back through blendora_fetch_done.
EM_JS(void, blendora_fetch, (int id, const char* url, double maxBytes, double timeoutMs, double stallMs),
      { Module.blendora.fetch(id, UTF8ToString(url), maxBytes, timeoutMs, stallMs); });
EM_JS(int, blendora_online, (), { return navigator.onLine ? 1 : 0; });
// The browser's own URL parser: 0 when it refuses the link, 2 when it carries user info, else 1.
EM_JS(int, blendora_parse_url, (const char* url, char* scheme, int schemeSize, char* host, int hostSize), {
    try {
        var u = new URL(UTF8ToString(url));
        stringToUTF8(u.protocol.slice(0, -1), scheme, schemeSize);
        stringToUTF8(u.hostname, host, hostSize);
        return (u.username || u.password) ? 2 : 1;
    } catch (e) {
        return 0;
    }
});

namespace Net {
namespace {

int nextId = 1;
// The client that made each request in flight.
std::map<int, FetchHttpClient*>& Owners() {
    static std::map<int, FetchHttpClient*> owners;
    return owners;
}

bool WriteFile(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            error = "cannot write " + part;
            std::remove(part.c_str());
            return false;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path;
        std::remove(part.c_str());
        return false;
    }
    return true;
}

}  // namespace

struct FetchDone {
    static void Deliver(int id, int status, int failed, const char* body, int size, const char* error) {
        auto owner = Owners().find(id);
        if (owner == Owners().end()) return;  // the client has gone
        FetchHttpClient& client = *owner->second;
        Owners().erase(owner);
        auto job = client.jobs_.find(id);
        if (job == client.jobs_.end()) return;
        HttpResponse r;
        r.status = status;
        if (failed) {
            r.networkError = true;
            r.error = error ? error : "network error";
        } else if (status >= 400) {
            r.httpError = true;
            r.error = "HTTP " + std::to_string(status);
        } else if (static_cast<std::size_t>(size) > job->second.request.maxBytes) {
            r.networkError = true;
            r.error = "response larger than " + std::to_string(job->second.request.maxBytes) + " bytes";
        } else if (!job->second.request.toFile.empty()) {
            std::string why;
            if (!WriteFile(job->second.request.toFile, std::string(body, static_cast<size_t>(size)), why)) {
                r.networkError = true;
                r.error = why;
            }
        } else {
            r.body.assign(body, static_cast<size_t>(size));
        }
        // Handed over between frames, as the desktop client's answers are.
        auto done = std::move(job->second.done);
        client.jobs_.erase(job);
        client.mainThread_.Post([alive = client.alive_, done = std::move(done), r = std::move(r)] {
            if (*alive && done) done(r);
        });
    }
};

FetchHttpClient::FetchHttpClient(Engine::MainThreadQueue& mainThread)
    : mainThread_(mainThread), alive_(std::make_shared<std::atomic<bool>>(true)) {}

FetchHttpClient::~FetchHttpClient() {
    *alive_ = false;
    std::erase_if(Owners(), [this](const auto& entry) { return entry.second == this; });
}

void FetchHttpClient::Get(HttpRequest request, Callback done) {
    const bool web = request.url.rfind("http://", 0) == 0 || request.url.rfind("https://", 0) == 0;
    if (!web) {
        HttpResponse r;
        r.networkError = true;
        r.error = "only http and https addresses are fetched";
        mainThread_.Post([alive = alive_, done = std::move(done), r = std::move(r)] {
            if (*alive && done) done(r);
        });
        return;
    }
    const int id = nextId++;
    Owners()[id] = this;
    const std::string url = request.url;
    const double maxBytes = static_cast<double>(request.maxBytes);
    const double timeoutMs = request.timeoutSeconds * 1000.0;
    const double stallMs = request.stallSeconds * 1000.0;
    jobs_.emplace(id, Job{std::move(request), std::move(done)});
    blendora_fetch(id, url.c_str(), maxBytes, timeoutMs, stallMs);
}

bool SystemReachability::IsReachable() const {
    return blendora_online() != 0;
}

std::optional<UrlParts> ParseUrl(const std::string& url) {
    char scheme[32] = {};
    char host[512] = {};
    const int found = blendora_parse_url(url.c_str(), scheme, sizeof scheme, host, sizeof host);
    if (found == 0 || host[0] == '\0') return std::nullopt;
    UrlParts p;
    p.scheme = scheme;
    for (char& c : p.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    p.host = host;
    p.userInfo = found == 2;
    return p;
}

}  // namespace Net

extern "C" EMSCRIPTEN_KEEPALIVE void blendora_fetch_done(int id, int status, int failed, const char* body,
                                                         int size, const char* error) {
    Net::FetchDone::Deliver(id, status, failed, body, size, error);
}
