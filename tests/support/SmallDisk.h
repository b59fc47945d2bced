#pragma once
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace TestSupport {

// A small disk of its own (tmpfs of `kilobytes`) mounted over `folder` for the calling thread
// only: the thread enters a mount namespace of its own and goes back to the process's one on exit.
// Needs the right to mount (root); Ok() says whether it is there.
class SmallDisk {
  public:
    SmallDisk(const std::string& folder, int kilobytes) : folder_(folder) {
        oldNs_ = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (oldNs_ < 0 || ::unshare(CLONE_NEWNS) != 0) return;
        entered_ = true;
        // Nothing mounted here reaches the rest of the system.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
        const std::string size = "size=" + std::to_string(kilobytes) + "k";
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        if (entered_) ::setns(oldNs_, CLONE_NEWNS);
        if (oldNs_ >= 0) ::close(oldNs_);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Ok() const { return mounted_; }

    // Bytes free for files on the disk.
    std::uint64_t FreeBytes() const {
        struct statvfs s {};
        if (::statvfs(folder_.c_str(), &s) != 0) return 0;
        return static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize;
    }
    // Fills the disk with another program's file until `leave` bytes are free.
    bool LeaveFree(std::uint64_t leave) {
        const std::uint64_t free = FreeBytes();
        if (free < leave) return false;
        std::ofstream out(folder_ + "/other-program.bin", std::ios::binary);
        const std::string block(4096, 'o');
        for (std::uint64_t n = 0; n + block.size() <= free - leave; n += block.size()) out << block;
        return static_cast<bool>(out.flush());
    }

  private:
    std::string folder_;
    int oldNs_ = -1;
    bool entered_ = false;
    bool mounted_ = false;
};

}  // namespace TestSupport
