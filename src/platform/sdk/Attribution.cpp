/*
 * Hands out attribution handles that write connects and custom events to the event log.
 * GetInstance checks the form of the key, reduces it to a fingerprint and passes on only that, so
 * a handle never holds the key. Repeated calls make separate handles that share one log.
 */
#include "platform/sdk/Attribution.h"

#include <cstdint>
#include <cstdio>

#include "platform/engine/Log.h"

namespace Sdk {
namespace {

// 32-bit FNV-1a of the key: enough to tell keys apart, far too short to recover one.
std::string Fingerprint(const std::string& key) {
    std::uint32_t h = 2166136261u;
    // Reading bytes as unsigned keeps values from 0x80 up from being sign-extended before the XOR.
    // The multiplication relies on unsigned wrap-around at 32 bits.
    for (unsigned char c : key) {
        h ^= c;
        h *= 16777619u;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "fnv:%08x", h);
    return buf;
}

class LocalInstance : public AttributionInstance {
  public:
    LocalInstance(std::shared_ptr<EventLog> log, std::string fingerprint)
        : log_(std::move(log)), fingerprint_(std::move(fingerprint)) {}
    void Connect() override { log_->Append("attribution", {{"event", "connect"}, {"key", fingerprint_}}); }
    void TrackEvent(const std::string& eventName) override {
        log_->Append("attribution", {{"event", "custom"}, {"name", eventName}, {"key", fingerprint_}});
    }

  private:
    std::shared_ptr<EventLog> log_;
    std::string fingerprint_;
};

}  // namespace

bool IsAttributionKey(const std::string& key) {
    if (key.size() != 32) return false;
    // Explicit ranges keep the test independent of the locale.
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::shared_ptr<AttributionInstance> LocalAttribution::GetInstance(const std::string& apiKey) {
    if (!IsAttributionKey(apiKey)) {
        Engine::Log::Error("Attribution: the API key is not 32 upper-case letters and digits");
        return nullptr;
    }
    return std::make_shared<LocalInstance>(log_, Fingerprint(apiKey));
}

}  // namespace Sdk
