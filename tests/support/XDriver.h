#pragma once
// Plays a real window from outside the program, as a person at the screen would: a private X server
// of its own, pointer moves and button presses through the X test extension (the server takes
// them as it takes a real mouse), and pictures of the whole screen.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace TestSupport {

// An Xvfb server on a display number of its own, so that no other window of a test run that shares
// the machine can cover the window under test or take its pointer. Stopped with the object.
class XServer {
  public:
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N" once the server is ready; empty when it could not start (see Error()).
    const std::string& Display() const { return display_; }
    const std::string& Error() const { return error_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

// A window's place on the screen, in screen pixels.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// One picture of the X screen or of a part of it, 8-bit RGB per pixel, rows top first. Points are
// screen coordinates whatever part was taken; outside it every pixel reads black.
struct ScreenImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    struct Rgb {
        int r = 0, g = 0, b = 0;
    };
    Rgb At(int x, int y) const;
    // Mean colour of the w x h box whose top left corner is (x, y), clipped to the picture.
    Rgb Mean(int x, int y, int w, int h) const;
    // How many pixels of the box are within `tolerance` (per channel) of `colour`.
    int Count(int x, int y, int w, int h, Rgb colour, int tolerance) const;
    bool SavePng(const std::string& path) const;
};

// A connection to an X display that moves the pointer, presses its first button and reads the
// screen. Every wait polls a condition until a generous deadline; nothing is timed by sleeping.
class XDriver {
  public:
    explicit XDriver(const std::string& display);
    ~XDriver();
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    // False when the display could not be opened or has no test extension.
    bool Connected() const { return display_ != nullptr && hasTest_; }

    // The first mapped top-level window whose title is `title`, once it shows; its place on the
    // screen. False when none showed within `seconds`.
    bool WaitForWindow(const std::string& title, ScreenRect& rect, double seconds = 60.0);

    void MoveTo(int x, int y);
    void Press();
    void Release();
    // Down at (x, y), up after `holdSeconds` of real time (the hold is the gesture, not a wait).
    void Tap(int x, int y, double holdSeconds = 0.08);
    // Down, a line of moves to (x1, y1) over `seconds`, up.
    void Swipe(int x0, int y0, int x1, int y1, double seconds);

    // Presses and releases the key named by an X keysym ("Escape").
    void Key(const std::string& keysym);

    // The whole screen, or the part `part` of it (quicker to take and to look at).
    ScreenImage Screenshot();
    ScreenImage Screenshot(const ScreenRect& part);

    // Takes pictures (of the whole screen, or of `part`) until `condition` holds for one (returned
    // in `last`) or `seconds` have passed.
    bool WaitForScreen(const std::function<bool(const ScreenImage&)>& condition, ScreenImage& last,
                       double seconds = 60.0);
    bool WaitForScreen(const ScreenRect& part, const std::function<bool(const ScreenImage&)>& condition,
                       ScreenImage& last, double seconds = 60.0);

  private:
    void Flush();

    ::_XDisplay* display_ = nullptr;
    bool hasTest_ = false;
};

// A program started on a display (its DISPLAY replaced; any for a headless run), output sent to
// files; killed with the object if it is still running.
class DisplayProgram {
  public:
    DisplayProgram(const std::vector<std::string>& args, const std::string& display,
                   const std::string& outFile, const std::string& errFile);
    ~DisplayProgram();
    DisplayProgram(const DisplayProgram&) = delete;
    DisplayProgram& operator=(const DisplayProgram&) = delete;

    bool Started() const { return pid_ > 0; }
    bool Running();
    // Kills it with SIGKILL where it stands; true when it was running and ended by the signal.
    bool Kill();
    // Waits for the program to end; its exit code, or -1 when it did not exit normally or did not
    // end within `seconds`.
    int Wait(double seconds);

  private:
    pid_t pid_ = -1;
    int code_ = -1;
};

// Waits, checking every few milliseconds, until `condition` holds; false after `seconds`.
bool WaitUntil(const std::function<bool()>& condition, double seconds);

}  // namespace TestSupport
