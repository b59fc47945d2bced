#include "platform/sdk/EventLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/engine/Outside.h"

namespace Sdk {

EventLog::EventLog(const std::string& folder) : path_(folder + "/" + FILE_NAME) {
    if (!Open()) Engine::Log::Error("Analytics log " + path_ + " cannot be opened: " + std::strerror(errno));
}

bool EventLog::Open() {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) return false;
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    bytes_ = end > 0 ? static_cast<long long>(end) : 0;
    return true;
}

EventLog::~EventLog() {
    if (fd_ >= 0) ::close(fd_);
}

bool EventLog::Append(const std::string& sdk, nlohmann::ordered_json fields) {
    if (fd_ < 0) return false;
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["sdk"] = sdk;
    line["t"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(Engine::WallClockNow().time_since_epoch())
            .count();
    for (auto& [k, v] : fields.items()) line[k] = v;
    // Invalid UTF-8 from a text field is replaced rather than thrown.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text.push_back('\n');
    if (bytes_ > 0 && bytes_ + static_cast<long long>(text.size()) > MAX_FILE_BYTES) {
        // The full file becomes the older part; reports go on in a new one.
        ::close(fd_);
        std::error_code ec;
        std::filesystem::rename(path_, path_ + OLDER_SUFFIX, ec);
        if (!Open()) {
            Engine::Log::Error("Analytics log " + path_ + " cannot be opened: " + std::strerror(errno));
            return false;
        }
    }
    bytes_ += static_cast<long long>(text.size());
    // O_APPEND writes of one buffer land as one piece; retry the rest after a short write.
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Engine::Log::Error("Analytics log " + path_ + " cannot be written: " + std::strerror(errno));
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace Sdk
