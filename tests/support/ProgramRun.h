/*
 * Starts a child process with stdout and stderr redirected into two files of a temporary folder,
 * waits for it to end, then reads both files back into a ProgramRun. The child inherits the
 * caller's environment and standard input.
 */
#pragma once
// Runs the real blendora program with arguments (no shell in between) and collects what it wrote.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/BuildPaths.h"
#include "support/TempDir.h"

extern char** environ;

namespace TestSupport {

struct ProgramRun {
    int code = -1;  // the exit code, -1 when it did not exit normally
    std::string out;
    std::string err;

    // Splits `out` at newlines and drops empty lines, so "a\n\nb\n" gives {"a", "b"} and indexes
    // count only non-empty lines.
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
        return lines;
    }
};

// Runs `program` (a path) with `args`.
inline ProgramRun RunProgramAt(const std::string& program, std::vector<std::string> args) {
    TempDir tmp;
    const std::string outFile = tmp.File("out.txt"), errFile = tmp.File("err.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    // These pointers refer into the strings of `args`, so the vector must not change from here
    // until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ProgramRun run;
    pid_t pid = -1;
    // The path is used as given, without a PATH search; if the spawn fails, `code` stays -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // An exit with 3 gives 3; death by a signal gives -1.
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    run.out = slurp(outFile);
    run.err = slurp(errFile);
    return run;
}

inline ProgramRun RunProgram(std::vector<std::string> args) {
    return RunProgramAt(BLENDORA_BINARY, std::move(args));
}

}  // namespace TestSupport
