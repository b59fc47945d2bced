#pragma once
#include <string>
#include <vector>

namespace Sdk {

// The app's own identifier (its package name), set at build time.
const std::string& AppIdentifier();

// Opening a URL through the system (the store page, a promoted app's link).
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // False when the system could not open it.
    virtual bool Open(const std::string& url) = 0;
};

// SDL_OpenURL: the browser or the store app.
class SdlUrlOpener : public UrlOpener {
  public:
    bool Open(const std::string& url) override;
};

// Keeps the URLs it was asked to open and logs them (headless runs and tests).
class RecordingUrlOpener : public UrlOpener {
  public:
    bool Open(const std::string& url) override;
    const std::vector<std::string>& Opened() const { return opened_; }

  private:
    std::vector<std::string> opened_;
};

// True when the link's scheme (case-insensitive) is one of https or market.
bool IsStoreLink(const std::string& url);

// The link a web browser can open for a store link: an https one as it is, the store app's
// market://details?... as the store's web page; "" for anything else (a browser has no store app).
std::string BrowserStoreLink(const std::string& url);

}  // namespace Sdk
