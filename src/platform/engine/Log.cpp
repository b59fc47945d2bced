/*
 * Sends each message to standard error and to the attached sinks, using one shared state guarded
 * by a mutex. Write copies the sinks and the echo flag under the lock and does its output after
 * releasing it, so a sink may itself log, or add and remove sinks, without deadlock.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool echo = true;
};

LogState& State() {
    // Built on first use, so logging works even from the initialisers of other static objects.
    static LogState state;
    return state;
}

void Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::vector<Log::Sink> sinks;
    bool echo;
    {
        std::lock_guard lock(s.mutex);
        echo = s.echo;
        sinks.reserve(s.sinks.size());
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    if (echo) {
        const char* tag = level == LogLevel::Info ? "[info] " : "[error] ";
        std::string line = tag;
        line.append(message);
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    // These are copies: a sink removed after the copy was taken can still receive this message.
    for (auto& sink : sinks) sink(level, message);
}

}  // namespace

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    const int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetEcho(bool echo) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

}  // namespace Engine
