/*
 * Sends each log line to standard error and then to the attached sinks, on the calling thread.
 * Both levels share one writer, which caps the message, copies the settings under a mutex and
 * delivers after releasing it. The shared state is built on first use, so logging also works
 * during static initialisation.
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
    static LogState state;
    return state;
}

// A message longer than the cap (a remote or stored text quoted whole) is cut at a character
// boundary and says how long it was.
std::string_view Capped(std::string_view message, std::string& cut) {
    if (message.size() <= Log::MAX_MESSAGE_BYTES) return message;
    // A three-byte character starting at byte 2047 has a continuation byte at 2048, so the cut
    // moves back to 2047.
    std::size_t end = Log::MAX_MESSAGE_BYTES;
    while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) --end;
    cut.assign(message.substr(0, end));
    cut += "... (" + std::to_string(message.size()) + " bytes)";
    return cut;
}

void Write(LogLevel level, std::string_view whole) {
    // Owns the shortened text that `message` may view, so it must outlive the sink calls.
    std::string cut;
    const std::string_view message = Capped(whole, cut);
    auto& s = State();
    std::vector<Log::Sink> sinks;
    bool echo;
    {
        std::lock_guard lock(s.mutex);
        echo = s.echo;
        sinks.reserve(s.sinks.size());
        // Calling copies after unlocking lets a sink log or remove itself without deadlock; one
        // removed meanwhile may still get this line.
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    if (echo) {
        const char* tag = level == LogLevel::Info ? "[info] " : "[error] ";
        std::string line = tag;
        line.append(message);
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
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
    // An unknown id erases nothing.
    s.sinks.erase(id);
}

void Log::SetEcho(bool echo) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

}  // namespace Engine
