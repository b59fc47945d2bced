#pragma once
#include <string>

#include "core/framework/Injector.h"
#include "platform/engine/FileLog.h"

namespace DefaultNamespace {

enum class LogType { Log, Error };

// The level's handle on the run's log file (Engine::FileLog, opened once per run in the data
// folder). Messages handed to it are written as engine log lines, so they reach the console and
// the file alike.
class ILogger {
  public:
    virtual ~ILogger() = default;
    virtual void HandleLog(const std::string& text, const std::string& stackTrace, LogType type) = 0;
    // The run's log file; empty when none is open.
    virtual std::string FilePath() const = 0;
};

class Logger : public ILogger {
  public:
    void Inject(Core::Injector& in);
    void HandleLog(const std::string& text, const std::string& stackTrace, LogType type) override;
    std::string FilePath() const override;

  private:
    Engine::FileLog* file_ = nullptr;
};

}  // namespace DefaultNamespace
