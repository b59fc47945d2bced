#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

// Values the game reads from outside the program: the wall clock, fresh entropy, the network
// flag. Each read goes through here, so a replay's recorder sees it as it is read and its player
// hands back the recorded value instead of asking the machine.
class OutsideReads {
  public:
    virtual ~OutsideReads() = default;
    // `kind` names the value, `read` asks the machine; returns the value the game uses.
    virtual std::string Read(std::string_view kind, const std::function<std::string()>& read) = 0;

    // The reader for this process; nullptr reads the machine directly.
    static void Attach(OutsideReads* reads);
    static std::string Take(std::string_view kind, const std::function<std::string()>& read);

    // While one lives, reads go straight to the machine: for code that watches the game from
    // outside (the autoplay player reading the saved state), whose reads are not the game's.
    class Aside {
      public:
        Aside();
        ~Aside();
        Aside(const Aside&) = delete;
        Aside& operator=(const Aside&) = delete;
    };
};

// The system clock, as the game reads it.
std::chrono::system_clock::time_point WallClockNow();
// A fresh random seed from the machine, as the game reads it.
std::uint64_t FreshEntropy();

}  // namespace Engine
