/*
 * Supplies the app's identifier and opens links, either through SDL or by only recording them.
 * IsStoreLink decides by scheme which links qualify, and BrowserStoreLink builds on it to turn
 * them into something a browser can open. In the browser build SdlUrlOpener sends each link
 * through that conversion first and refuses those without a result; elsewhere the link goes to SDL
 * as given.
 */
#include "platform/sdk/System.h"

#include <SDL.h>

#include <cctype>
#include <string_view>

#include "platform/engine/Log.h"

#ifndef BLENDORA_APP_IDENTIFIER
// Used only when the build does not define the identifier.
#define BLENDORA_APP_IDENTIFIER "com.blendora.game"
#endif

namespace Sdk {

const std::string& AppIdentifier() {
    static const std::string id = BLENDORA_APP_IDENTIFIER;
    return id;
}

bool SdlUrlOpener::Open(const std::string& given) {
#ifdef __EMSCRIPTEN__
    // A new tab of the page's browser, which knows no market: links.
    const std::string url = BrowserStoreLink(given);
    if (url.empty()) {
        Engine::Log::Error("Cannot open " + given + " in the browser");
        return false;
    }
#else
    const std::string& url = given;
#endif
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

namespace {

// The scheme in lower case, "" when the link has none.
std::string SchemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

}  // namespace

bool IsStoreLink(const std::string& url) {
    const std::string scheme = SchemeOf(url);
    // Lowering the case keeps the length, so this is also the colon's position in `url`. A bare
    // "https:" has it at 5 with a size of 6 and is rejected below.
    const auto colon = scheme.size();
    if (scheme != "https" && scheme != "market") return false;
    // Something must follow the scheme, and no control characters anywhere.
    if (colon + 1 >= url.size()) return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

std::string BrowserStoreLink(const std::string& url) {
    if (!IsStoreLink(url)) return {};
    const std::string scheme = SchemeOf(url);
    if (scheme == "https") return url;
    static constexpr std::string_view DETAILS = "://details?";
    // Unlike the scheme, this part must match in exact case. What follows it, such as "id=x", is
    // carried over unchanged.
    if (url.compare(scheme.size(), DETAILS.size(), DETAILS) != 0) return {};
    return "https://play.google.com/store/apps/details?" + url.substr(scheme.size() + DETAILS.size());
}

}  // namespace Sdk
