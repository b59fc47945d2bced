#pragma once
// Real input from outside the program for window tests: xdotool moves the X pointer and clicks in
// the game's window (under the test command's Xvfb display).
#include <cstdio>
#include <cstdlib>
#include <string>

namespace TestSupport {

class XInput {
  public:
    // Waits for a visible window whose title starts with `title`; false when none appears.
    bool FindWindow(const std::string& title) {
        window_ = Output("timeout 20 xdotool search --sync --onlyvisible --name '^" + title + "' | head -1");
        if (window_.empty()) return false;
        const std::string geometry = Output("xdotool getwindowgeometry --shell " + window_);
        std::sscanf(geometry.c_str() + geometry.find("WIDTH="), "WIDTH=%d", &width_);
        std::sscanf(geometry.c_str() + geometry.find("HEIGHT="), "HEIGHT=%d", &height_);
        return width_ > 0 && height_ > 0;
    }
    // Positions as fractions of the window.
    void MoveTo(double fx, double fy) {
        Run("xdotool mousemove --window " + window_ + " " + std::to_string(static_cast<int>(width_ * fx)) +
            " " + std::to_string(static_cast<int>(height_ * fy)));
    }
    void Down() { Run("xdotool mousedown 1"); }
    void Up() { Run("xdotool mouseup 1"); }
    void Key(const std::string& key) { Run("xdotool key --window " + window_ + " " + key); }
    static void Pause(double seconds) { Run("sleep " + std::to_string(seconds)); }

  private:
    static void Run(const std::string& command) {
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "XInput: '%s' failed\n", command.c_str());
    }
    static std::string Output(const std::string& command) {
        std::string text;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, p)) text += buffer;
            ::pclose(p);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }

    std::string window_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace TestSupport
