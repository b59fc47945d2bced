#pragma once
#include <functional>
#include <string>
#include <vector>

namespace Balance {

// Runs programs, `jobs` at a time, and hands each one's standard output over line by line as it
// comes. Standard error goes to a file per program.
class ProcessPool {
  public:
    struct Program {
        std::vector<std::string> argv;  // argv[0] is the program's path
        std::string errorFile;
    };
    struct Handlers {
        // A line of program `index`; returning false ends that program (SIGTERM).
        std::function<bool(size_t index, const std::string& line)> line;
        // Program `index` has ended: its exit code (-1 killed by a signal, -2 could not start) and
        // whether this pool ended it.
        std::function<void(size_t index, int code, bool ended)> exit;
        // Called about once a second and after every batch of lines.
        std::function<void()> tick;
    };

    explicit ProcessPool(int jobs) : jobs_(jobs < 1 ? 1 : jobs) {}
    void Run(const std::vector<Program>& programs, const Handlers& handlers);

  private:
    int jobs_;
};

}  // namespace Balance
