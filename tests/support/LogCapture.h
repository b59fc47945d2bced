/*
 * Registers a log sink for the lifetime of the object and sorts each line into errors or, for
 * every other level, infos.
 */
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"

namespace TestSupport {

// Collects the log lines written while it lives and keeps standard error quiet.
class LogCapture {
  public:
    LogCapture() {
        Engine::Log::SetEcho(false);
        id_ = Engine::Log::AddSink([this](Engine::LogLevel level, std::string_view line) {
            (level == Engine::LogLevel::Error ? errors : infos).emplace_back(line);
        });
    }
    ~LogCapture() {
        Engine::Log::RemoveSink(id_);
        Engine::Log::SetEcho(true);
    }
    // The sink holds this object's address, so a copy would share the id and remove the sink
    // twice.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Counts whole-line matches only, not lines that merely contain the text.
    int CountInfo(std::string_view line) const {
        int n = 0;
        for (const auto& l : infos) n += l == line;
        return n;
    }

    std::vector<std::string> errors;
    std::vector<std::string> infos;

  private:
    int id_ = 0;
};

}  // namespace TestSupport
