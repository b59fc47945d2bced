// blendora_promo_server: serves the cross-promotion samples on 127.0.0.1 for window runs without
// the network.
//
//   blendora_promo_server --root DIR [--port N]
//
// Answers GET /ads/ads.json and /videos/<id>.mp4 from DIR (the build's promo folder) until it is
// stopped with Ctrl+C.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/HttpTestServer.h"

namespace {
volatile std::sig_atomic_t stop = 0;
void OnSignal(int) {
    stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    std::string root;
    int port = 8765;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--root") root = argv[i + 1];
        if (a == "--port") port = std::atoi(argv[i + 1]);
    }
    if (root.empty()) {
        std::cerr << "usage: blendora_promo_server --root DIR [--port N]\n";
        return 2;
    }
    TestSupport::HttpTestServer server(port);
    if (!server.Listening()) {
        std::cerr << "blendora_promo_server: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    server.ServeFolder("/ads/", root + "/ads");
    server.ServeFolder("/videos/", root + "/videos");
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::cout << "serving " << root << " on http://" << server.Host() << "/" << std::endl;
    while (!stop) ::pause();
    return 0;
}
