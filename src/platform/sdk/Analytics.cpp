/*
 * Turns analytics calls into records for the shared event log, with one Append per call under the
 * sdk name "analytics". Enumeration values become fixed lower-case words first, so the log holds
 * text and not numbers. The result of Append is ignored, so a report that could not be written
 * does not show up at the caller.
 */
#include "platform/sdk/Analytics.h"

namespace Sdk {

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    // Reached only by a value cast from outside the enumeration, as the switch returns for all
    // three enumerators.
    return "unknown";
}

void LocalAnalytics::Initialize() {
    log_->Append("analytics", {{"event", "initialize"}});
}

void LocalAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& progression) {
    log_->Append(
        "analytics",
        {{"event", "progression"}, {"status", ProgressionStatusName(status)}, {"progression", progression}});
}

// Separate from the overload without a score so that "score" appears only when one was given; a
// score of 0 is still written.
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
