/*
 * Lets the game report level progress and currency changes without knowing where the reports go.
 * Callers hold an Analytics; LocalAnalytics implements it by turning the arguments of a call into
 * fields and appending them to an event log that it shares with other owners.
 */
#pragma once
#include <memory>
#include <string>

#include "platform/sdk/EventLog.h"

namespace Sdk {

enum class ProgressionStatus { Start, Complete, Fail };
// The direction of a resource event is carried here, not in the sign of the amount, which is
// logged as given.
enum class ResourceFlow { Source, Sink };

// The analytics service: level progression and resource (currency) events.
class Analytics {
  public:
    virtual ~Analytics() = default;
    virtual void Initialize() = 0;
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& progression, int score) = 0;
    virtual void ResourceEvent(ResourceFlow flow, const std::string& currency, double amount,
                               const std::string& itemType, const std::string& itemId) = 0;
};

// Writes every event as a line of the event log:
//   {"sdk":"analytics","t":...,"event":"progression","status":"complete","progression":"level3","score":87}
//   {"sdk":"analytics","t":...,"event":"resource","flow":"sink","currency":"Coins","amount":50.0,
//    "itemType":"Banana","itemId":"level7"}
class LocalAnalytics : public Analytics {
  public:
    // The log must not be null: the event methods use it without a check.
    explicit LocalAnalytics(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    void Initialize() override;
    void ProgressionEvent(ProgressionStatus status, const std::string& progression) override;
    void ProgressionEvent(ProgressionStatus status, const std::string& progression, int score) override;
    void ResourceEvent(ResourceFlow flow, const std::string& currency, double amount,
                       const std::string& itemType, const std::string& itemId) override;

  private:
    // Shared ownership keeps the log, and so its open file, alive for as long as this object
    // exists.
    std::shared_ptr<EventLog> log_;
};

const char* ProgressionStatusName(ProgressionStatus status);

}  // namespace Sdk
