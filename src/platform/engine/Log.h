#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

enum class LogLevel { Info, Error };

// The engine's console: information and error lines. Lines go to standard error and to every
// attached sink (the window build's console, tests that read the log). A message longer than
// MAX_MESSAGE_BYTES is cut there, with its length said.
class Log {
  public:
    static constexpr std::size_t MAX_MESSAGE_BYTES = 2048;

    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Error(std::string_view message);

    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Standard error echo can be silenced (tests keep their output readable).
    static void SetEcho(bool echo);
};

}  // namespace Engine
