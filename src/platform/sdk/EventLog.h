#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace Sdk {

// The local stand-in for the analytics, attribution and social services: every report is one JSON
// object on its own line of `analytics.jsonl` in the data folder. Each line is handed to the system
// with a single append write, so a killed process loses at most the line being written. A file
// that reaches MAX_FILE_BYTES moves to analytics.jsonl.1 (replacing an earlier one) and a new one
// goes on: the two take at most twice that.
class EventLog {
  public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";
    static constexpr const char* OLDER_SUFFIX = ".1";
    static constexpr long long MAX_FILE_BYTES = 2 << 20;

    // Opens (creating) <folder>/analytics.jsonl for appending. A file that cannot be opened leaves
    // one error line; reports are then dropped.
    explicit EventLog(const std::string& folder);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Adds "sdk" and the UTC time in milliseconds ("t") to `fields` and appends the line.
    bool Append(const std::string& sdk, nlohmann::ordered_json fields);
    const std::string& Path() const { return path_; }

  private:
    bool Open();
    std::string path_;
    int fd_ = -1;
    long long bytes_ = 0;
};

}  // namespace Sdk
