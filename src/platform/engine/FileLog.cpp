/*
 * Writes engine log messages to a file, one line each, from a sink attached to Log. Write counts
 * repeats and passes new messages to WriteLine, which adds time, frame and scene and starts a new
 * file when the present one is full. mutex_ covers the file, the repeat count and where_;
 * WriteRepeats and WriteLine expect their caller to hold it.
 */
#include "platform/engine/FileLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

namespace Engine {
namespace {

std::string UtcStamp() {
    const auto now = std::chrono::system_clock::now();
    // Seconds and milliseconds come from one clock reading, so they cannot disagree: 1234567 ms
    // gives second 1234 and .567.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace

// Every field is padded with zeros, which makes name order equal time order; Prune relies on that.
std::string FileLog::FileNameFor(long long utcSeconds) {
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d-%02d-%02d.txt", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min);
    return buf;
}

bool FileLog::IsLogFileName(const std::string& name) {
    // dddd-dd-dd-dd-dd.txt
    static constexpr std::string_view form = "dddd-dd-dd-dd-dd.txt";
    // The older part of a log ends in ".txt.1" and fails here, so Prune does not count it as a log
    // of its own.
    if (name.size() != form.size()) return false;
    for (size_t i = 0; i < form.size(); ++i) {
        if (form[i] == 'd') {
            if (name[i] < '0' || name[i] > '9') return false;
        } else if (name[i] != form[i]) {
            return false;
        }
    }
    return true;
}

void FileLog::Prune(const std::string& folder, int keep) {
    std::error_code ec;
    std::vector<std::string> names;
    // With an error code, a folder that cannot be read gives an empty walk instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (IsLogFileName(name) && entry.is_regular_file(ec)) names.push_back(name);
    }
    // The names sort as their times do.
    std::sort(names.begin(), names.end());
    // Signed on purpose: 7 files with keep 5 give 2 to remove, while 3 files give -2 and the loop
    // does not run.
    const int extra = static_cast<int>(names.size()) - keep;
    for (int i = 0; i < extra; ++i) {
        const std::string file = folder + "/" + names[static_cast<size_t>(i)];
        std::filesystem::remove(file, ec);
        // Most logs need not have an older part; a missing one is no error here.
        std::filesystem::remove(file + OLDER_SUFFIX, ec);
    }
}

FileLog::FileLog(const std::string& folder, WhereFn where, long long nowUtcSeconds)
    : where_(std::move(where)) {
    if (nowUtcSeconds < 0) nowUtcSeconds = static_cast<long long>(std::time(nullptr));
    path_ = folder + "/" + FileNameFor(nowUtcSeconds);
    if (!Open()) {
        Log::Error("Log file " + path_ + " cannot be opened: " + std::strerror(errno));
        return;
    }
    // Pruning comes after Open, so the new file is counted among those kept. The sink comes last,
    // when the file is ready for lines.
    Prune(folder, KEEP_FILES);
    sink_ = Log::AddSink([this](LogLevel level, std::string_view message) { Write(level, message); });
}

bool FileLog::Open() {
    // O_APPEND puts each write at the file's end, O_CLOEXEC keeps the file from programs started
    // later, and O_NOFOLLOW refuses a symbolic link as the file itself.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 || !(file_ = ::fdopen(fd, "a"))) {
        // Once fdopen succeeds, fclose closes the descriptor too; it is closed by hand just when
        // fdopen fails.
        if (fd >= 0) ::close(fd);
        return false;
    }
    // Text already in the file counts towards its size limit.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    bytes_ = end > 0 ? static_cast<long long>(end) : 0;
    return true;
}

FileLog::~FileLog() {
    // Detached before the file closes, so that Log stops sending lines here.
    if (sink_) Log::RemoveSink(sink_);
    std::lock_guard lock(mutex_);
    WriteRepeats();
    if (file_) std::fclose(file_);
}

void FileLog::EndWhere() {
    // Under the lock, no other thread can be inside where_ while it is dropped.
    std::lock_guard lock(mutex_);
    WriteRepeats();
    where_ = nullptr;
}

void FileLog::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex_);
    if (!file_) return;
    // Three equal messages in a row give one written line and, later, "... repeated 2 times".
    if (level == lastLevel_ && message == last_) {
        ++repeats_;
        return;
    }
    WriteRepeats();
    lastLevel_ = level;
    last_.assign(message);
    WriteLine(level, message);
}

void FileLog::WriteRepeats() {
    if (repeats_ == 0 || !file_) return;
    const std::string line =
        "... repeated " + std::to_string(repeats_) + (repeats_ == 1 ? " time" : " times");
    repeats_ = 0;
    WriteLine(lastLevel_, line);
}

void FileLog::WriteLine(LogLevel level, std::string_view message) {
    // where_ runs with mutex_ held, and the mutex is not recursive, so where_ must not log
    // anything itself.
    Where w = where_ ? where_() : Where{};
    if (w.scene.empty()) w.scene = "-";
    // {0} {1} {2} {3} {4}
    const std::string line = UtcStamp() + " " + (level == LogLevel::Error ? "ERROR" : "INFO") + " " +
                             std::to_string(w.frame) + " " + OneLine(w.scene) + " " + OneLine(message) + "\n";
    // The test on bytes_ lets a line longer than the limit into an empty file. At 2097100 bytes, a
    // line of 60 would pass the limit of 2097152 and starts a new file.
    if (bytes_ > 0 && bytes_ + static_cast<long long>(line.size()) > MAX_FILE_BYTES) {
        // The full file becomes the older part; the log goes on in a new one.
        std::fclose(file_);
        // Cleared so that, if the reopening fails, Write sees no file and drops later lines.
        file_ = nullptr;
        std::error_code ec;
        std::filesystem::rename(path_, path_ + OLDER_SUFFIX, ec);
        if (!Open()) return;
    }
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
    bytes_ += static_cast<long long>(line.size());
}

}  // namespace Engine
