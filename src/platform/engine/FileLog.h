#pragma once
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"

namespace Engine {

// The engine log written to a file in the data folder, named after the UTC time the log was
// opened ("yyyy-MM-dd-HH-mm" + ".txt"; a run in the same minute appends to it). Every line follows
// the pattern "{0} {1} {2} {3} {4}":
//   {0} UTC time with milliseconds  2026-12-23T17:20:29.123Z
//   {1} level                       INFO | ERROR
//   {2} frame number                the engine's frame count when the line was written
//   {3} scene                       the active scene's name, "-" when none
//   {4} message                     the text, with line breaks written as \n
// Opening it removes the oldest log files beyond the newest KEEP_FILES. Lines are flushed as they
// are written. A line that repeats the one before (same level and message) is counted instead of
// written: "... repeated N times" follows once another line comes (or the log closes). A file
// that reaches MAX_FILE_BYTES moves to <name>.1 (replacing an earlier one) and a new file goes on,
// so a run's log takes at most twice that.
class FileLog {
  public:
    static constexpr const char* LINE_PATTERN = "{0} {1} {2} {3} {4}";
    static constexpr int KEEP_FILES = 5;
    static constexpr long long MAX_FILE_BYTES = 2 << 20;
    static constexpr const char* OLDER_SUFFIX = ".1";

    struct Where {
        long long frame = 0;
        std::string scene;
    };
    using WhereFn = std::function<Where()>;

    // Opens the file and attaches it to the engine log. `nowUtcSeconds` names the file (tests set
    // it; by default the system clock). A folder that cannot be written leaves one error line.
    FileLog(const std::string& folder, WhereFn where, long long nowUtcSeconds = -1);
    ~FileLog();
    FileLog(const FileLog&) = delete;
    FileLog& operator=(const FileLog&) = delete;

    const std::string& Path() const { return path_; }
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view message);
    // Writes a pending "... repeated" line while `where` can still be asked, then stops asking it:
    // called before whatever `where` reads goes away; later lines carry no frame or scene.
    void EndWhere();

    // "2026-12-23-17-20.txt" for a UTC time in seconds since 1970.
    static std::string FileNameFor(long long utcSeconds);
    // Whether a name has the log file form (only those are ever removed).
    static bool IsLogFileName(const std::string& name);
    // Removes all but the `keep` newest log files in `folder` (each with its older part).
    static void Prune(const std::string& folder, int keep);

  private:
    void WriteLine(LogLevel level, std::string_view message);
    void WriteRepeats();
    bool Open();

    std::string path_;
    std::FILE* file_ = nullptr;
    long long bytes_ = 0;
    LogLevel lastLevel_ = LogLevel::Info;
    std::string last_;
    long long repeats_ = 0;
    WhereFn where_;
    int sink_ = 0;
    std::mutex mutex_;  // lines may come from any thread
};

}  // namespace Engine
