/*
 * Forwards messages to the engine log and reports where the log file is.
 */
#include "services/Logger.h"

#include "platform/engine/Runtime.h"

namespace DefaultNamespace {

void Logger::Inject(Core::Injector& in) {
    file_ = in.Get<Engine::Runtime>()->GetService<Engine::FileLog>();
}

void Logger::HandleLog(const std::string& text, const std::string& stackTrace, LogType type) {
    // A stack trace follows its message on a new line within the same log entry.
    const std::string line = stackTrace.empty() ? text : text + "\n" + stackTrace;
    if (type == LogType::Error)
        Engine::Log::Error(line);
    else
        Engine::Log::Info(line);
}

std::string Logger::FilePath() const {
    // Empty when there is no file log or it is not open.
    return file_ && file_->IsOpen() ? file_->Path() : std::string();
}

}  // namespace DefaultNamespace
