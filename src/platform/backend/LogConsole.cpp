/*
 * Keeps the newest log lines by holding a log sink for the console's lifetime, with one mutex
 * guarding the deque that both the sink and Lines use.
 */
#include "platform/backend/LogConsole.h"

#include <deque>
#include <mutex>

namespace Engine {

struct LogConsole::State {
    mutable std::mutex mutex;
    std::deque<Line> lines;

    void Add(LogLevel level, std::string_view message) {
        std::lock_guard lock(mutex);
        std::size_t start = 0;
        while (true) {
            // For a, newline, b, newline, the first pass stores a and the second stores b and
            // stops, since that newline ends the message. An empty message stores one empty line.
            const std::size_t end = message.find('\n', start);
            std::string_view part = message.substr(start, end == std::string_view::npos ? end : end - start);
            if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
            lines.push_back(Line{level, std::string(part)});
            if (lines.size() > MAX_LINES) lines.pop_front();
            if (end == std::string_view::npos || end + 1 == message.size()) break;
            start = end + 1;
        }
    }
};

LogConsole::LogConsole() : state_(std::make_shared<State>()) {
    sink_ = Log::AddSink(
        [state = state_](LogLevel level, std::string_view message) { state->Add(level, message); });
}

LogConsole::~LogConsole() {
    Log::RemoveSink(sink_);
}

void LogConsole::Add(LogLevel level, std::string_view message) {
    state_->Add(level, message);
}

std::vector<LogConsole::Line> LogConsole::Lines() const {
    std::lock_guard lock(state_->mutex);
    // Copied under the lock, so the caller can walk the result while logging goes on.
    return {state_->lines.begin(), state_->lines.end()};
}

}  // namespace Engine
