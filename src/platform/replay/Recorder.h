#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Outside.h"
#include "platform/engine/Runtime.h"
#include "platform/net/HttpClient.h"
#include "platform/replay/ReplayFile.h"

namespace Replay {

// Steps between two checkpoints (and file flushes): one second of play.
inline constexpr std::int64_t STEPS_PER_CHECK = 60;

// The digest of the state a replay compares at its checkpoints: the saved preferences, the
// random source's position and the scene loads.
std::string StateDigest(Engine::Runtime& runtime);

// Records a run as it goes: the input each step takes, every value read from outside, the
// answers to web requests. Keeps the replay in memory (bounded) and, when asked, in a file that
// is appended to and flushed once a second and after every save.
class Recorder : public Engine::Runtime::StepHook, public Engine::OutsideReads {
  public:
    // The memory kept for the replay of the run; a longer run keeps recording to its file only.
    static constexpr std::size_t MAX_BUFFER_BYTES = 16u << 20;

    Recorder(Engine::Runtime& runtime, Header header);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Also writes the replay to `path`. False (with the reason) when it cannot be created.
    bool WriteTo(const std::string& path, std::string& error);
    // Hooks into the runtime and the outside reads; call before the first scene opens.
    void Attach();
    // The first scene is open: draws from now on between steps come from outside the game.
    void MarkStart();
    // Flushes the file right before every save (Attach does it; a recorder fed by a Player asks).
    void WatchSaves();
    // The run ends: writes the end record with the preferences and stops recording.
    void Finish();

    // The replay of the run so far (header and records); empty once the run outgrew the buffer.
    const std::string& Buffer() const { return buffer_; }
    bool BufferFull() const { return bufferFull_; }
    // Writes the buffer into `folder` as replay-<UTC time>.blendora-replay; the path, or empty
    // with the reason in `error`.
    std::string SaveBuffer(const std::string& folder, std::string& error) const;

    // Web requests through the recorder: their answers are recorded as they are delivered.
    Net::HttpClient& Http(Net::HttpClient& real);

    void BeforeStep(std::int64_t step, std::deque<Engine::Runtime::PointerInput>& pointers) override;
    void AfterStep(std::int64_t step) override;
    bool PauseChange(bool paused) override;
    std::string Read(std::string_view kind, const std::function<std::string()>& read) override;

  private:
    class Client;
    std::int64_t CurrentStep() const;
    void Detach();
    void Add(const Record& record);
    void FlushFile();

    Engine::Runtime& runtime_;
    std::string buffer_;
    bool bufferFull_ = false;
    std::string pending_;  // written to the file at the next flush
    std::FILE* file_ = nullptr;
    std::string path_;
    bool attached_ = false;
    bool watchingSaves_ = false;
    bool started_ = false;
    bool inStep_ = false;
    bool reading_ = false;
    bool finished_ = false;
    std::uint64_t drawsAfterStep_ = 0;
    std::uint64_t commits_ = 0;
    std::unique_ptr<Client> client_;
};

// Plays a replay: each step takes the recorded input instead of the device's, outside reads
// return the recorded values, web requests get the recorded answers at the recorded steps. Notes
// the first step where the run leaves the recording.
class Player : public Engine::Runtime::StepHook, public Engine::OutsideReads {
  public:
    Player(Engine::Runtime& runtime, const File& file);
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void Attach();
    void Detach();
    void MarkStart();
    // Records the run as it plays into `recorder` (which is not attached itself): re-recording a
    // replay from its own input with the assets of today.
    void RecordInto(Recorder* recorder) { recorder_ = recorder; }
    // The client the game's web requests go to while the replay plays.
    Net::HttpClient& Http();

    // Every recorded step has run.
    bool Done() const;
    std::int64_t LastStep() const { return file_.lastStep; }
    // The first step where the state left the recording, and how (0 while it has not).
    std::int64_t FirstDifference() const { return differsAt_; }
    const std::string& Difference() const { return difference_; }
    // At the end: compares the preferences with the recorded end state; false with the first
    // differing key in Difference().
    bool EndStateMatches();

    void BeforeStep(std::int64_t step, std::deque<Engine::Runtime::PointerInput>& pointers) override;
    void AfterStep(std::int64_t step) override;
    bool PauseChange(bool paused) override;
    std::string Read(std::string_view kind, const std::function<std::string()>& read) override;

  private:
    class Client;
    void Differs(std::int64_t step, std::string why);
    std::string Answer(std::string_view kind, const std::function<std::string()>& read);
    std::int64_t CurrentStep() const;

    Engine::Runtime& runtime_;
    const File& file_;
    std::size_t next_ = 0;  // the next record BeforeStep looks at
    std::map<std::string, std::deque<const Record*>, std::less<>> reads_;
    std::map<std::int64_t, std::string> checks_;
    bool attached_ = false;
    bool applyingPause_ = false;
    bool inStep_ = false;
    bool started_ = false;
    std::int64_t differsAt_ = 0;
    std::string difference_;
    std::unique_ptr<Client> client_;
    Recorder* recorder_ = nullptr;
};

}  // namespace Replay
