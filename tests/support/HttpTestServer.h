#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// A small HTTP/1.1 server on 127.0.0.1 (POSIX sockets, one thread per connection) that serves
// fixed answers, files and misbehaviours: an answer that stalls after its headers, bodies far over
// any cap (with or without a length), a connection closed without an answer.
class HttpTestServer {
  public:
    enum class Kind {
        Body,              // status and body as given
        Stall,             // headers promising a body, then silence until the server stops
        Oversize,          // `size` bytes with a Content-Length
        OversizeNoLength,  // `size` bytes with no length, ended by closing the connection
        Drop,              // closes the connection without a word
    };
    struct Route {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        Kind kind = Kind::Body;
        std::size_t size = 0;
    };

    // Listens on 127.0.0.1:`port` (0: a free port).
    explicit HttpTestServer(int port = 0);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool Listening() const { return listen_ >= 0; }
    int Port() const { return port_; }
    // "127.0.0.1:PORT"
    std::string Host() const;
    std::string Url(const std::string& path) const;

    void Serve(const std::string& path, Route route);
    void ServeBody(const std::string& path, std::string body, int status = 200);
    // Files under `folder` answer GETs of `prefix` + their relative path ("/videos/a.mp4").
    void ServeFolder(const std::string& prefix, const std::string& folder);
    // Requests that reached a path so far.
    int Hits(const std::string& path) const;
    void Stop();

  private:
    void AcceptLoop();
    void Handle(int fd);
    bool Lookup(const std::string& path, Route& route) const;

    int listen_ = -1;
    int port_ = 0;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::map<std::string, Route> routes_;
    std::vector<std::pair<std::string, std::string>> folders_;
    std::map<std::string, int> hits_;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

}  // namespace TestSupport
