#pragma once
#include <string>

#include "core/framework/Injector.h"
#include "data/interfaces/ILogger.h"
#include "platform/engine/FileLog.h"

namespace DefaultNamespace {

// The level's handle on the run's log file (Engine::FileLog, opened once per run in the data
// folder). Messages handed to it are written as engine log lines, so they reach the console and
// the file alike.
class Logger : public ILogger {
  public:
    void Inject(Core::Injector& in);
    void HandleLog(const std::string& text, const std::string& stackTrace, LogType type) override;
    std::string FilePath() const override;

  private:
    Engine::FileLog* file_ = nullptr;
};

}  // namespace DefaultNamespace
