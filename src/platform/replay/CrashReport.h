#pragma once
#include <string>

namespace Replay {

class Recorder;

// On a fatal signal or an uncaught exception: writes crash-<UTC time>.txt into the data folder
// (what happened, a symbolised stack trace, the last log lines) and the run's replay beside it
// as crash-<UTC time>.blendora-replay, notes the report for the next start, then lets the process
// end as it would have (the signal's own exit). Reports hold no keys: they are never logged, and
// a replay holds only input, saved preferences and values read from the machine.
class CrashReporter {
  public:
    static constexpr int LOG_LINES = 200;
    // The file in the data folder that names the last report until a start has shown it.
    static constexpr const char* NOTICE_FILE = "last-crash.txt";

    static void Install(const std::string& dataFolder, const std::string& version);
    // The replay buffer that goes with a report (nullptr: none).
    static void SetReplay(const Recorder* recorder);
    // One line naming the report the last run left, once (the note is removed); empty when none.
    static std::string TakeNotice(const std::string& dataFolder);
};

}  // namespace Replay
