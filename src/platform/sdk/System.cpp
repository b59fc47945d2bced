/*
 * Supplies the app identifier, opens URLs through SDL or merely records them, and checks links by
 * scheme; neither opener calls IsStoreLink, so filtering is the caller's job.
 */
#include "platform/sdk/System.h"

#include <SDL.h>

#include <cctype>

#include "platform/engine/Log.h"

#ifndef BLENDORA_APP_IDENTIFIER
#define BLENDORA_APP_IDENTIFIER "com.blendora.game"
#endif

namespace Sdk {

const std::string& AppIdentifier() {
    // Static, so the returned reference outlives the call.
    static const std::string id = BLENDORA_APP_IDENTIFIER;
    return id;
}

bool SdlUrlOpener::Open(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        Engine::Log::Error("Cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool RecordingUrlOpener::Open(const std::string& url) {
    opened_.push_back(url);
    Engine::Log::Info("Open URL " + url);
    return true;
}

bool IsStoreLink(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    // "HTTPS:" becomes "https" and passes; the cast matters because tolower is undefined for
    // negative chars.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "https" && scheme != "market") return false;
    // Something must follow the scheme, and no control characters anywhere.
    if (colon + 1 >= url.size()) return false;
    // Unsigned, so UTF-8 bytes from 0x80 up pass instead of comparing as negative.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace Sdk
