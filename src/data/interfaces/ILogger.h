#pragma once
#include <string>

namespace DefaultNamespace {

enum class LogType { Log, Error };

// The level's handle on the run's log file.
class ILogger {
  public:
    virtual ~ILogger() = default;
    virtual void HandleLog(const std::string& text, const std::string& stackTrace, LogType type) = 0;
    // The run's log file; empty when none is open.
    virtual std::string FilePath() const = 0;
};

}  // namespace DefaultNamespace
