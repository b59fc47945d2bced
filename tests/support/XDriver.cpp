/*
 * Runs a private X server and programs on it, then plays and watches their windows from outside.
 * XServer learns its display name from a pipe; that name is what an XDriver connects to and what a
 * DisplayProgram hands its child as DISPLAY, so the server has to outlive both. Input goes out as
 * XTest events followed by a sync, and the screen comes back as ScreenImage pixels. Waiting for
 * windows, pictures and program exit goes through WaitUntil, which polls a condition against a
 * steady-clock deadline.
 */
#include "support/XDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/engine/Texture.h"

extern char** environ;

namespace TestSupport {

namespace {

using Clock = std::chrono::steady_clock;

// The cast turns fractional seconds into the clock's own ticks, so the sum is a plain
// Clock::time_point. The steady clock keeps a deadline unmoved when the system time is set.
Clock::time_point Deadline(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void Pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Where the Xvfb program is: on PATH, or Debian's place.
std::string XvfbProgram() {
    if (const char* path = std::getenv("PATH")) {
        std::string all = path;
        size_t start = 0;
        // For "/a:/b" (size 5) the entries are [0,2) and [3,5): the missing last colon is clipped
        // to the size, start becomes 6 and the loop ends.
        while (start <= all.size()) {
            const size_t end = std::min(all.find(':', start), all.size());
            const std::string candidate = all.substr(start, end - start) + "/Xvfb";
            // An empty entry is skipped; otherwise it would test "/Xvfb" in the root folder.
            if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
            start = end + 1;
        }
    }
    return "/usr/bin/Xvfb";
}

// A shown window's title: the window manager's UTF-8 name, else the plain one.
std::string Title(Display* display, Window window) {
    std::string title;
    // True means look up without creating: if no client has made the atom yet, the result is None
    // and no window can carry that property.
    const Atom utf8Name = XInternAtom(display, "_NET_WM_NAME", True);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    if (utf8Name != None && utf8 != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so up to 4096 bytes of the title are read.
        if (XGetWindowProperty(display, window, utf8Name, 0, 1024, False, utf8, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            // With format 8, count is a number of bytes. A property of another type still succeeds
            // but returns no data of use, hence the check.
            if (type == utf8 && format == 8) title.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// Depth-first search of the window tree for a mapped window with the title.
bool FindTitled(Display* display, Window window, const std::string& title, Window& found) {
    XWindowAttributes attributes;
    // The root window is not a candidate itself; the search goes straight to its children.
    if (window != DefaultRootWindow(display)) {
        if (!XGetWindowAttributes(display, window, &attributes)) return false;
        // IsViewable requires the ancestors to be mapped too, so a window inside a hidden parent
        // is passed over.
        if (attributes.map_state == IsViewable && Title(display, window) == title) {
            found = window;
            return true;
        }
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
    bool ok = false;
    // Stops at the first match and leaves `found` untouched when there is none. XQueryTree lists
    // children bottom to top, so of two equal titles under one parent the lower window wins.
    for (unsigned int i = 0; i < count && !ok; ++i) ok = FindTitled(display, children[i], title, found);
    if (children) XFree(children);
    return ok;
}

// A window that went away during the search is no fault of the search.
int IgnoreErrors(Display*, XErrorEvent*) {
    // Xlib's default handler ends the process on such an error; returning from this one lets the
    // failed call report failure to its caller. Xlib ignores the value.
    return 0;
}

}  // namespace

// ---- XServer ----

XServer::XServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe for the display number";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child needs just the write end, which it inherits under the same number that -displayfd
    // names below.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The server's own chatter stays out of the test's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string program = XvfbProgram();
    // With -displayfd the server picks a free display number itself and writes it to the pipe;
    // -noreset keeps it from resetting when its last client disconnects.
    std::vector<std::string> args = {
        program,     "-displayfd", std::to_string(fds[1]),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    std::vector<char*> argv;
    // argv points into the strings of `args`, so `args` must not change or go away before the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Drops the parent's copy of the write end; while it stayed open, read() would not see end of
    // file if the server died before answering.
    close(fds[1]);
    if (spawned != 0) {
        pid_ = -1;
        close(fds[0]);
        error_ = "could not start " + program;
        return;
    }
    // The server writes its display number once it takes connections.
    std::string number;
    const auto end = Deadline(60.0);
    while (Clock::now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        // The 200 ms limit brings the loop back to the deadline check while the server is silent.
        if (poll(&p, 1, 200) <= 0) continue;
        char c = 0;
        const ssize_t n = read(fds[0], &c, 1);
        // The number ends with a newline; end of file or a read error stops the loop as well.
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    // pid_ stays set here, so the destructor still stops a server that started but did not answer.
    if (number.empty()) {
        error_ = program + " gave no display number";
        return;
    }
    display_ = ":" + number;
}

// The pid check matters: kill() with -1 would signal every process the user may signal. SIGTERM
// lets the server shut down in order, and waitpid keeps it from staying a zombie.
XServer::~XServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

// ---- DisplayProgram ----

DisplayProgram::DisplayProgram(const std::vector<std::string>& args, const std::string& display,
                               const std::string& outFile, const std::string& errFile) {
    if (args.empty()) return;
    // Puts the new DISPLAY in and leaves the inherited one out of the copy, so the child sees a
    // single value.
    std::vector<std::string> env = {"DISPLAY=" + display};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawn wants mutable char pointers, which the const `args` cannot give.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn does not search PATH, so args[0] must be a path to the program. On failure pid_
    // is -1 and Started() is false.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

// Running() reaps a program that has already ended, so the kill is reached just for a live one.
DisplayProgram::~DisplayProgram() {
    if (!Running()) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
}

// Polls without blocking. An ended child can be reaped once, so its exit code is stored for Wait()
// and pid_ is cleared; later calls then return false without touching a pid the system may have
// given to another process.
bool DisplayProgram::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0) return true;
    code_ = done == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return false;
}

// A program that had already exited by itself but was not yet reaped ignores the signal, and its
// status then reports a normal exit, so the result is false.
bool DisplayProgram::Kill() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGKILL);
    int status = 0;
    const bool signalled = waitpid(pid_, &status, 0) == pid_ && WIFSIGNALED(status);
    pid_ = -1;
    return signalled;
}

int DisplayProgram::Wait(double seconds) {
    // Running() does the reaping and sets code_. On a timeout the program is left running.
    if (!WaitUntil([this] { return !Running(); }, seconds)) return -1;
    return code_;
}

// ---- ScreenImage ----

ScreenImage::Rgb ScreenImage::At(int x, int y) const {
    // Turns screen coordinates into picture ones. With left 100, top 50 and width 200, the point
    // (103, 52) becomes (3, 2) and its bytes start at (2 * 200 + 3) * 3 = 1209.
    x -= left;
    y -= top;
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

ScreenImage::Rgb ScreenImage::Mean(int x, int y, int w, int h) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int yy = std::max(top, y); yy < std::min(top + height, y + h); ++yy)
        for (int xx = std::max(left, x); xx < std::min(left + width, x + w); ++xx) {
            const Rgb c = At(xx, yy);
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    // A box wholly outside the picture has no pixels; black is returned instead of dividing by
    // zero. Otherwise the division drops the fraction: reds 10 and 13 give 11.
    if (n == 0) return {};
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// The box is clipped as in Mean(), so black from outside the picture is not counted. The tolerance
// is inclusive: with 10, a channel of 200 matches 190 to 210.
int ScreenImage::Count(int x, int y, int w, int h, Rgb colour, int tolerance) const {
    int n = 0;
    for (int yy = std::max(top, y); yy < std::min(top + height, y + h); ++yy)
        for (int xx = std::max(left, x); xx < std::min(left + width, x + w); ++xx) {
            const Rgb c = At(xx, yy);
            if (std::abs(c.r - colour.r) <= tolerance && std::abs(c.g - colour.g) <= tolerance &&
                std::abs(c.b - colour.b) <= tolerance)
                ++n;
        }
    return n;
}

bool ScreenImage::SavePng(const std::string& path) const {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0, n = static_cast<size_t>(width) * static_cast<size_t>(height); i < n; ++i) {
        rgba[i * 4] = rgb[i * 3];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
        // Opaque filler for the fourth byte, as the writer is given rows of width * 4 bytes.
        rgba[i * 4 + 3] = 255;
    }
    return Engine::WritePng(path, width, height, rgba.data(), static_cast<size_t>(width) * 4,
                            Engine::PngPixels::Rgb);
}

// ---- XDriver ----

XDriver::XDriver(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    if (!display_) return;
    int event = 0, error = 0, major = 0, minor = 0;
    hasTest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
}

XDriver::~XDriver() {
    if (display_) XCloseDisplay(display_);
}

void XDriver::Flush() {
    // Sync, not just flush: the server has taken every event when this returns.
    XSync(display_, False);
}

bool XDriver::WaitForWindow(const std::string& title, ScreenRect& rect, double seconds) {
    // The handler is global to the process, not tied to this connection, so the old one is put
    // back before returning.
    auto* old = XSetErrorHandler(IgnoreErrors);
    const bool ok = WaitUntil(
        [&] {
            Window window = 0;
            if (!FindTitled(display_, DefaultRootWindow(display_), title, window)) return false;
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, window, &attributes)) return false;
            Window child = 0;
            int x = 0, y = 0;
            // The attributes give a position relative to the parent, which may be a window
            // manager's frame; translating the window's (0, 0) to the root gives its place on the
            // screen.
            XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
            rect = {x, y, attributes.width, attributes.height};
            return rect.width > 0 && rect.height > 0;
        },
        seconds);
    // Errors arrive late; the sync brings in those still on their way while IgnoreErrors is in
    // place.
    XSync(display_, False);
    XSetErrorHandler(old);
    return ok;
}

void XDriver::MoveTo(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    Flush();
}

void XDriver::Press() {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    Flush();
}

void XDriver::Release() {
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    Flush();
}

void XDriver::Tap(int x, int y, double holdSeconds) {
    MoveTo(x, y);
    Press();
    Pause(holdSeconds);
    Release();
}

void XDriver::Swipe(int x0, int y0, int x1, int y1, double seconds) {
    MoveTo(x0, y0);
    Press();
    constexpr int STEPS = 12;
    for (int i = 1; i <= STEPS; ++i) {
        Pause(seconds / STEPS);
        // Multiplying before dividing keeps the path even and ends exactly on (x1, y1): from 100
        // to 220 the steps are 110, 120 and so on to 220.
        MoveTo(x0 + (x1 - x0) * i / STEPS, y0 + (y1 - y0) * i / STEPS);
    }
    Release();
}

void XDriver::Key(const std::string& keysym) {
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym.c_str()));
    // Keycode 0 means no key on the keyboard map gives this keysym; nothing is pressed.
    if (code == 0) return;
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    Flush();
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    Flush();
}

ScreenImage XDriver::Screenshot() {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, DefaultRootWindow(display_), &attributes)) return {};
    return Screenshot({0, 0, attributes.width, attributes.height});
}

ScreenImage XDriver::Screenshot(const ScreenRect& part) {
    ScreenImage shot;
    // An empty picture has width 0, which WaitForScreen() takes as no picture yet.
    if (part.width <= 0 || part.height <= 0) return shot;
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), part.x, part.y, static_cast<unsigned>(part.width),
                  static_cast<unsigned>(part.height), AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.left = part.x;
    shot.top = part.y;
    shot.width = image->width;
    shot.height = image->height;
    shot.rgb.resize(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height) * 3);
    // Channel shifts from the visual's masks (24-bit TrueColor on Xvfb).
    auto shiftOf = [](unsigned long mask) {
        // Counts the zero bits below the mask: 0xff0000 gives 16. A zero mask gives 0 instead of
        // looping forever.
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return shift;
    };
    const int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask), bs = shiftOf(image->blue_mask);
    // In this layout a pixel is four bytes, lowest first, and can be put together in place,
    // sparing a call to XGetPixel for each one.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    size_t i = 0;
    for (int y = 0; y < shot.height; ++y) {
        // Rows are stepped by bytes_per_line, since they may be padded beyond the pixels.
        const auto* row = reinterpret_cast<const std::uint8_t*>(image->data) +
                          static_cast<size_t>(y) * image->bytes_per_line;
        for (int x = 0; x < shot.width; ++x) {
            unsigned long p = 0;
            if (direct) {
                const std::uint8_t* q = row + static_cast<size_t>(x) * 4;
                p = q[0] | (static_cast<unsigned long>(q[1]) << 8) |
                    (static_cast<unsigned long>(q[2]) << 16) | (static_cast<unsigned long>(q[3]) << 24);
            } else {
                p = XGetPixel(image, x, y);
            }
            // For a pixel 0x336699 with red mask 0xff0000 this keeps 0x330000 and shifts it by 16
            // to 0x33.
            shot.rgb[i++] = static_cast<std::uint8_t>((p & image->red_mask) >> rs);
            shot.rgb[i++] = static_cast<std::uint8_t>((p & image->green_mask) >> gs);
            shot.rgb[i++] = static_cast<std::uint8_t>((p & image->blue_mask) >> bs);
        }
    }
    // Frees the pixel data along with the image, so `row` pointers end here.
    XDestroyImage(image);
    return shot;
}

bool XDriver::WaitForScreen(const std::function<bool(const ScreenImage&)>& condition, ScreenImage& last,
                            double seconds) {
    return WaitUntil(
        [&] {
            // `last` is overwritten on each try, so after a timeout it holds the final attempt,
            // useful for showing what was on the screen.
            last = Screenshot();
            return last.width > 0 && condition(last);
        },
        seconds);
}

bool XDriver::WaitForScreen(const ScreenRect& part, const std::function<bool(const ScreenImage&)>& condition,
                            ScreenImage& last, double seconds) {
    return WaitUntil(
        [&] {
            last = Screenshot(part);
            return last.width > 0 && condition(last);
        },
        seconds);
}

bool WaitUntil(const std::function<bool()>& condition, double seconds) {
    const auto end = Deadline(seconds);
    for (;;) {
        // Tested before the clock, so the condition runs at least once even with zero seconds, and
        // once more after the last pause. A slow condition is not interrupted and can overrun the
        // deadline.
        if (condition()) return true;
        if (Clock::now() > end) return false;
        Pause(0.02);
    }
}

}  // namespace TestSupport
