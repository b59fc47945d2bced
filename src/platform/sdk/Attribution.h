#pragma once
#include <memory>
#include <string>

#include "platform/sdk/EventLog.h"

namespace Sdk {

// A handle of the install-attribution service for one API key.
class AttributionInstance {
  public:
    virtual ~AttributionInstance() = default;
    // Reports the install and each return to the app.
    virtual void Connect() = 0;
    virtual void TrackEvent(const std::string& eventName) = 0;
};

// The install-attribution service.
class Attribution {
  public:
    virtual ~Attribution() = default;
    // The handle for `apiKey`; nullptr (with an error line that does not show the key) when the key
    // is not 32 upper-case letters and digits.
    virtual std::shared_ptr<AttributionInstance> GetInstance(const std::string& apiKey) = 0;
};

// True for 32 characters of A-Z and 0-9.
bool IsAttributionKey(const std::string& key);

// Writes connects and custom events as lines of the event log. The key is never written: lines
// carry only a short fingerprint of it ("key":"fnv:1a2b3c4d") so runs with different keys can be
// told apart.
//   {"sdk":"attribution","t":...,"event":"connect","key":"fnv:..."}
//   {"sdk":"attribution","t":...,"event":"custom","name":"cross_b","key":"fnv:..."}
class LocalAttribution : public Attribution {
  public:
    explicit LocalAttribution(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    std::shared_ptr<AttributionInstance> GetInstance(const std::string& apiKey) override;

  private:
    std::shared_ptr<EventLog> log_;
};

}  // namespace Sdk
