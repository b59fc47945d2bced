/*
 * Keeps the latest log lines in a ring and, when the process is about to die, writes them with a
 * stack trace and the recorder's buffer into the data folder. Install fills the shared state and
 * hooks the log, the fatal signals and std::terminate. Both handlers lead to WriteReport, and the
 * `reporting` flag admits just the first of them. WriteReport also leaves a note with the report's
 * path, which TakeNotice reads and deletes at a later start.
 */
#include "platform/replay/CrashReport.h"

#ifndef __EMSCRIPTEN__
#include <boost/stacktrace.hpp>
#endif

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/replay/Recorder.h"

namespace Replay {
namespace {

struct State {
    std::string folder;
    std::string version;
    // Not owned. WriteReport reads through it at any moment of the run, so it must be reset with
    // SetReplay(nullptr) before the recorder goes away.
    const Recorder* recorder = nullptr;
    std::array<std::string, CrashReporter::LOG_LINES> lines;
    // The slot the next line goes into; once the ring is full it also holds the oldest line.
    std::size_t nextLine = 0;
    std::size_t lineCount = 0;
    std::mutex linesMutex;
    // Negative until Install has added the log sink, so that a second Install does not put each
    // line into the ring twice.
    int sink = -1;
};

State& Get() {
    static State* state = new State();  // outlives every static destructor a crash may run in
    return *state;
}

// Set once and not cleared again: the abort() that ends OnTerminate raises SIGABRT, and OnSignal
// must not write a second report for it.
std::atomic<bool> reporting{false};
constexpr int SIGNALS[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

// write() may take only part of the text, so the rest is offered again. An interrupted call is
// repeated; after any other failure the remainder is dropped.
void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV (invalid memory access)";
        case SIGABRT:
            return "SIGABRT (abort)";
        case SIGFPE:
            return "SIGFPE (arithmetic error)";
        case SIGILL:
            return "SIGILL (illegal instruction)";
        case SIGBUS:
            return "SIGBUS (bus error)";
        default:
            return "fatal signal";
    }
}

// Writes the report and the replay; the path of the report.
void WriteReport(const std::string& what) {
    State& s = Get();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = s.folder + "/crash-" + stamp;
    const std::string report = base + ".txt";
    const int fd = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    WriteAll(fd, "Blendora crash report\nversion: " + s.version + "\nwhat: " + what + "\n\nstack:\n");
#ifdef __EMSCRIPTEN__
    WriteAll(fd, "(the browser build has no native stack trace; the browser's console shows its own)\n");
#else
    WriteAll(fd, boost::stacktrace::to_string(boost::stacktrace::stacktrace()));
#endif
    WriteAll(fd, "\nlast log lines:\n");
    for (std::size_t i = 0; i < s.lineCount; ++i) {
        // Counts from the oldest line. With 200 slots, 3 lines and nextLine 3, i = 0 gives (3 +
        // 200 - 3) % 200 = 0; in a full ring with nextLine 5 it gives 5. LOG_LINES is added first
        // so that the unsigned subtraction cannot go below zero.
        const std::size_t at =
            (s.nextLine + CrashReporter::LOG_LINES - s.lineCount + i) % CrashReporter::LOG_LINES;
        WriteAll(fd, s.lines[at]);
        WriteAll(fd, "\n");
    }
    // A recorder that outgrew its limit has emptied its buffer, so there is no run to write.
    if (s.recorder && !s.recorder->BufferFull()) {
        const std::string replay = base + ".blendora-replay";
        const int rfd = ::open(replay.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (rfd >= 0) {
            WriteAll(rfd, s.recorder->Buffer());
            ::close(rfd);
            WriteAll(fd, "\nreplay of the run up to the crash: " + replay + "\n");
        }
    }
    ::close(fd);
    // Reached only when the report file could be opened, so the note does not name a report that
    // was never created. An older note is overwritten.
    const std::string notice = s.folder + "/" + CrashReporter::NOTICE_FILE;
    const int nfd = ::open(notice.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (nfd >= 0) {
        WriteAll(nfd, report);
        ::close(nfd);
    }
    WriteAll(2, "blendora: crashed (" + what + "); the report is " + report + "\n");
}

// The signal is blocked while its own handler runs, so the raised one takes its default action
// once this function returns.
void OnSignal(int sig) {
    if (!reporting.exchange(true)) {
        // A report that hangs must not keep the process alive.
        ::alarm(10);
        WriteReport(SignalName(sig));
    }
    // The process ends as the signal would have ended it.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void OnTerminate() {
    std::string what = "uncaught exception";
    // Null when terminate was called without an exception in flight; the plain text is kept then.
    // Rethrowing is the way to reach what() of an exception whose type is unknown here.
    if (const auto error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what += ": " + std::string(e.what());
        } catch (...) {
        }
    }
    if (!reporting.exchange(true)) WriteReport(what);
    std::abort();
}

}  // namespace

void CrashReporter::Install(const std::string& dataFolder, const std::string& version) {
    State& s = Get();
    s.folder = dataFolder;
    s.version = version;
    if (s.sink < 0)
        s.sink = Engine::Log::AddSink([](Engine::LogLevel level, std::string_view message) {
            State& st = Get();
            const std::lock_guard lock(st.linesMutex);
            st.lines[st.nextLine] =
                (level == Engine::LogLevel::Error ? "ERROR " : "INFO ") + std::string(message);
            st.nextLine = (st.nextLine + 1) % LOG_LINES;
            if (st.lineCount < LOG_LINES) ++st.lineCount;
        });
    // Its own stack, so that a stack overflow can still be reported (a page has none to give).
    static std::array<char, 1 << 18> altStack;
    // The system keeps using this memory after Install returns, which is why the array is static.
    // The stack is set for the calling thread only.
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
#ifndef __EMSCRIPTEN__
    ::sigaltstack(&ss, nullptr);
#endif
    for (int sig : SIGNALS) {
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sa.sa_flags = SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
    std::set_terminate(OnTerminate);
}

void CrashReporter::SetReplay(const Recorder* recorder) {
    Get().recorder = recorder;
}

std::string CrashReporter::TakeNotice(const std::string& dataFolder) {
    const std::string notice = dataFolder + "/" + NOTICE_FILE;
    std::ifstream in(notice);
    if (!in) return {};
    std::string report;
    std::getline(in, report);
    in.close();
    // Removed before the text is returned, so the next start does not show the same crash again.
    std::remove(notice.c_str());
    if (report.empty()) return {};
    return "the last run crashed; its report is " + report;
}

}  // namespace Replay
