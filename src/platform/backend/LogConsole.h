#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"

namespace Engine {

// The window build's log console: the last lines of the log (information and error), kept from
// the moment it is made until it goes. The renderer draws it over the canvas while it is visible.
class LogConsole {
  public:
    static constexpr std::size_t MAX_LINES = 40;

    struct Line {
        LogLevel level = LogLevel::Info;
        std::string text;
    };

    LogConsole();
    ~LogConsole();
    LogConsole(const LogConsole&) = delete;
    LogConsole& operator=(const LogConsole&) = delete;

    // A message with several lines is kept as several lines; the oldest lines drop out first.
    void Add(LogLevel level, std::string_view message);
    // The kept lines, oldest first.
    std::vector<Line> Lines() const;

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    void Toggle() { visible_ = !visible_; }

  private:
    struct State;
    // Shared with the log sink, so a line logged while the console goes has somewhere to land.
    std::shared_ptr<State> state_;
    int sink_ = 0;
    bool visible_ = false;
};

}  // namespace Engine
