/*
 * Turns analytics calls into entries of the event log, all under the sdk name "analytics". Each
 * method builds its fields in a fixed order and hands them to EventLog::Append, which puts the sdk
 * name and the time in front. The result of Append is not passed on, so a dropped report goes
 * unnoticed by the caller.
 */
#include "platform/sdk/Analytics.h"

#include "platform/engine/EnumNames.h"

namespace Sdk {

namespace {
constexpr auto kStatusNames = Engine::MakeEnumNames<ProgressionStatus>({
    {ProgressionStatus::Start, "start"},
    {ProgressionStatus::Complete, "complete"},
    {ProgressionStatus::Fail, "fail"},
});
}  // namespace

// Never returns null: a status that the table cannot name becomes "unknown", so the JSON field is
// still a string.
const char* ProgressionStatusName(ProgressionStatus status) {
    // The names are literals, so each view ends in a terminating zero.
    const std::string_view name = kStatusNames.Name(status);
    return name.empty() ? "unknown" : name.data();
}

void LocalAnalytics::Initialize() {
    log_->Append("analytics", {{"event", "initialize"}});
}

void LocalAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& progression) {
    log_->Append(
        "analytics",
        {{"event", "progression"}, {"status", ProgressionStatusName(status)}, {"progression", progression}});
}

// The score gets its own key, so a log reader can tell a score of 0 from an event reported without
// one.
void LocalAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& progression, int score) {
    log_->Append("analytics", {{"event", "progression"},
                               {"status", ProgressionStatusName(status)},
                               {"progression", progression},
                               {"score", score}});
}

void LocalAnalytics::ResourceEvent(ResourceFlow flow, const std::string& currency, double amount,
                                   const std::string& itemType, const std::string& itemId) {
    log_->Append("analytics", {{"event", "resource"},
                               {"flow", flow == ResourceFlow::Sink ? "sink" : "source"},
                               {"currency", currency},
                               {"amount", amount},
                               {"itemType", itemType},
                               {"itemId", itemId}});
}

}  // namespace Sdk
