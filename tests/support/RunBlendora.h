#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/BuildPaths.h"
#include "support/TempDir.h"

namespace TestSupport {

struct RunResult {
    int code = -1;  // exit code; -1 when the program did not exit normally (a crash)
    std::string out;
    std::string err;
};

// Runs the real program with `args` (a shell command line) and collects its output.
inline RunResult Run(const std::string& args) {
    TempDir tmp;
    const std::string cmd = std::string(BLENDORA_BINARY) + " " + args + " >" + tmp.File("out.txt") + " 2>" +
                            tmp.File("err.txt") + " </dev/null";
    const int status = std::system(cmd.c_str());
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(tmp.File("out.txt")),
            read(tmp.File("err.txt"))};
}

}  // namespace TestSupport
