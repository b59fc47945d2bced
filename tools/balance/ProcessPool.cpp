/*
 * Keeps up to jobs_ child processes going and reads their output through one pipe each, all from a
 * single thread. Run starts programs while slots are free, polls the pipes, cuts the data into
 * lines for the line handler, and treats the end of output as the moment to collect the exit
 * status. Handlers are called from inside that loop, so a slow one holds up reading for all the
 * programs.
 */
#include "ProcessPool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace Balance {

namespace {

// A started child. `pending` holds output that has no newline yet, `ended` says the pool sent
// SIGTERM, and a negative fd marks an entry ready for removal.
struct Running {
    size_t index = 0;
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
    bool ended = false;
};

// On success `run` owns the child's pid and the pipe's read end; on failure both pipe ends are
// closed.
bool Spawn(const ProcessPool::Program& p, Running& run) {
    int fds[2];
    // Close-on-exec keeps these ends out of other children. A sibling holding the write end would
    // delay the end of output; the copy made by dup2 below stays open in its own child.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                     p.errorFile.empty() ? "/dev/null" : p.errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = p.argv;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read would never report the end of output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    run.fd = fds[0];
    return true;
}

}  // namespace

void ProcessPool::Run(const std::vector<Program>& programs, const Handlers& handlers) {
    std::vector<Running> running;
    size_t next = 0;
    while (next < programs.size() || !running.empty()) {
        while (static_cast<int>(running.size()) < jobs_ && next < programs.size()) {
            Running run;
            run.index = next++;
            if (!Spawn(programs[run.index], run)) {
                if (handlers.exit) handlers.exit(run.index, -2, false);
                // A failed start takes no slot, so the loop goes straight on to the next program.
                continue;
            }
            running.push_back(std::move(run));
        }
        // Reached when the last programs all failed to start, leaving nothing to poll.
        if (running.empty()) break;
        std::vector<pollfd> fds;
        for (const auto& run : running) fds.push_back({run.fd, POLLIN, 0});
        // The one-second limit lets tick run even when the programs are silent. After an
        // interrupted call revents are still 0, so the loop below does nothing.
        if (poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
        for (size_t i = 0; i < fds.size(); ++i) {
            // fds[i] and running[i] stay paired because finished entries are erased only after
            // this loop.
            Running& run = running[i];
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[8192];
            const ssize_t n = read(run.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                run.pending.append(buffer, static_cast<size_t>(n));
                // "ab\ncd" hands over "ab" and keeps "cd" until the rest of its line arrives.
                for (size_t end = run.pending.find('\n'); end != std::string::npos;
                     end = run.pending.find('\n')) {
                    const std::string line = run.pending.substr(0, end);
                    run.pending.erase(0, end + 1);
                    // Output of an ended program is still read and thrown away, so it can't block
                    // on a full pipe before it exits.
                    if (run.ended || !handlers.line) continue;
                    if (!handlers.line(run.index, line)) {
                        run.ended = true;
                        kill(run.pid, SIGTERM);
                    }
                }
                continue;
            }
            // Its output has ended: collect the program.
            close(run.fd);
            run.fd = -1;
            int status = 0;
            while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
            }
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (handlers.exit) handlers.exit(run.index, code, run.ended);
        }
        std::erase_if(running, [](const Running& r) { return r.fd < 0; });
        if (handlers.tick) handlers.tick();
    }
}

}  // namespace Balance
