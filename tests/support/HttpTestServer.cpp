/*
 * Runs a loopback HTTP server whose answers tests register by path. An acceptor thread takes
 * connections and gives each its own thread, which reads one request, counts it, looks up a route
 * and sends the answer that route's kind calls for. The mutex guards the routes, folders, hit
 * counts and connection list shared between the test and these threads. Stopping wakes the
 * acceptor through a pipe and stalled answers through a condition variable, then joins every
 * thread before closing the listening socket.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace TestSupport {
namespace {

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a client that hung up into
// a false return; without it SIGPIPE could end the whole test process.
bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
bool SendAll(int fd, const std::string& s) {
    return SendAll(fd, s.data(), s.size());
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// A negative length leaves out Content-Length, so the client learns where the body ends only when
// the connection closes.
std::string Headers(int status, const std::string& type, long long length) {
    std::ostringstream h;
    h << "HTTP/1.1 " << status << ' ' << Reason(status) << "\r\nContent-Type: " << type
      << "\r\nConnection: close\r\n";
    if (length >= 0) h << "Content-Length: " << length << "\r\n";
    h << "\r\n";
    return h.str();
}

}  // namespace

HttpTestServer::HttpTestServer(int port) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) return;
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // On failure listen_ goes back to -1 and no thread starts, which is what Listening() reports.
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 16) != 0 ||
        ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        ::close(listen_);
        listen_ = -1;
        return;
    }
    // Port 0 lets the system pick a port, so the real one is read back here for Host() and Url().
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    Stop();
}

void HttpTestServer::Stop() {
    // The exchange lets only the first call do the shutdown, so the destructor may follow an
    // explicit Stop().
    if (stopping_.exchange(true)) return;
    if (wakeFds_[1] >= 0) (void)!::write(wakeFds_[1], "x", 1);
    stopped_.notify_all();
    // The acceptor is joined first so that no connection can be added after the list is taken.
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> threads;
    {
        // The threads are moved out and joined without the lock, because handlers need the same
        // mutex to finish.
        std::lock_guard lock(mutex_);
        threads.swap(connections_);
    }
    for (auto& t : threads) t.join();
    if (listen_ >= 0) ::close(listen_);
    for (int& fd : wakeFds_)
        if (fd >= 0) ::close(fd), fd = -1;
    listen_ = -1;
}

std::string HttpTestServer::Host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string HttpTestServer::Url(const std::string& path) const {
    return "http://" + Host() + path;
}

void HttpTestServer::Serve(const std::string& path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
}

void HttpTestServer::ServeBody(const std::string& path, std::string body, int status) {
    Route r;
    r.status = status;
    r.body = std::move(body);
    Serve(path, std::move(r));
}

void HttpTestServer::ServeFolder(const std::string& prefix, const std::string& folder) {
    std::lock_guard lock(mutex_);
    folders_.emplace_back(prefix, folder);
}

int HttpTestServer::Hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

// An exact route wins over folders. Among folders the first registered prefix that matches
// decides, even if its file is missing. With prefix "/videos/", the path "/videos/a.mp4" leaves
// "a.mp4" to open under the folder. The file is read anew on each request.
bool HttpTestServer::Lookup(const std::string& path, Route& route) const {
    std::lock_guard lock(mutex_);
    if (auto it = routes_.find(path); it != routes_.end()) {
        route = it->second;
        return true;
    }
    for (const auto& [prefix, folder] : folders_) {
        if (path.rfind(prefix, 0) != 0) continue;
        const std::string rest = path.substr(prefix.size());
        if (rest.empty() || rest.find("..") != std::string::npos) return false;
        std::ifstream in(folder + "/" + rest, std::ios::binary);
        if (!in) return false;
        std::ostringstream ss;
        ss << in.rdbuf();
        route = Route{};
        route.body = ss.str();
        if (rest.size() > 5 && rest.substr(rest.size() - 5) == ".json")
            route.contentType = "application/json";
        if (rest.size() > 4 && rest.substr(rest.size() - 4) == ".mp4") route.contentType = "video/mp4";
        return true;
    }
    return false;
}

void HttpTestServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listen_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // The wake byte is never read, so the pipe stays readable once Stop() has written to it.
        if (stopping_ || (fds[1].revents & POLLIN)) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] {
            Handle(fd);
            ::close(fd);
        });
    }
}

void HttpTestServer::Handle(int fd) {
    std::string request;
    char buf[4096];
    // Reads until the blank line that ends the headers, or until 16384 bytes have arrived. Silence
    // for 5 seconds closes the connection without an answer or a counted hit.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        request.append(buf, static_cast<size_t>(n));
    }
    std::istringstream line(request.substr(0, request.find("\r\n")));
    std::string method, target;
    line >> method >> target;
    // The query is dropped, so "/a?x=1" is counted and looked up as "/a".
    const std::string path = target.substr(0, target.find('?'));
    {
        std::lock_guard lock(mutex_);
        // Counted before the lookup, so requests answered with 404 and methods other than GET show
        // up in Hits() too.
        ++hits_[path];
    }
    Route route;
    if (method != "GET" || !Lookup(path, route)) {
        SendAll(fd, Headers(404, "text/plain", 9) + "not found");
        return;
    }
    switch (route.kind) {
        case Kind::Body:
            SendAll(fd, Headers(route.status, route.contentType, static_cast<long long>(route.body.size())) +
                            route.body);
            return;
        case Kind::Drop:
            return;
        case Kind::Stall: {
            SendAll(fd, Headers(200, route.contentType, 1000));
            // Waiting releases the mutex, so other connections are still served while this one
            // stalls.
            std::unique_lock lock(mutex_);
            stopped_.wait(lock, [this] { return stopping_.load(); });
            return;
        }
        case Kind::Oversize:
        case Kind::OversizeNoLength: {
            const bool withLength = route.kind == Kind::Oversize;
            if (!SendAll(fd, Headers(200, route.contentType,
                                     withLength ? static_cast<long long>(route.size) : -1)))
                return;
            const std::string chunk(64 * 1024, 'x');
            // A size of 100000 goes out as 65536 and then 34464 bytes. Checking stopping_ between
            // chunks lets Stop() cut a long body short.
            for (size_t sent = 0; sent < route.size && !stopping_;) {
                const size_t n = std::min(chunk.size(), route.size - sent);
                if (!SendAll(fd, chunk.data(), n)) return;
                sent += n;
            }
            return;
        }
    }
}

}  // namespace TestSupport
