// blendora_promo_server: serves the cross-promotion samples on 127.0.0.1 for window runs without
// the network.
//
//   blendora_promo_server --root DIR [--port N]
//
// Answers GET /ads/ads.json and /videos/<id>.mp4 from DIR (the build's promo folder) until it is
// stopped with Ctrl+C.
#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/HttpTestServer.h"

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
    // Ctrl+C and SIGTERM are blocked in every thread (the server's threads inherit the mask) and
    // taken by sigwait below, so one arriving at any moment stops the server.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    TestSupport::HttpTestServer server(port);
    if (!server.Listening()) {
        std::cerr << "blendora_promo_server: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    server.ServeFolder("/ads/", root + "/ads");
    server.ServeFolder("/videos/", root + "/videos");
    std::cout << "serving " << root << " on http://" << server.Host() << "/" << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}
