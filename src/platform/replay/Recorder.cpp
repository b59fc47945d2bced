/*
 * Records a run as a list of step-numbered records and plays such a list back. Recorder and Player
 * both sit in the runtime as its step hook and as the source of outside reads: the one notes
 * pointers, pauses, reads, web answers and stray random draws, the other feeds them back at the
 * same steps. Digests of the state let the player notice the first step at which the runs part.
 * MarkStart divides start-up, when reads between steps belong to the game, from the run, when they
 * do not. A player can also drive a recorder that takes the replay down again.
 */
#include "platform/replay/Recorder.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/storage/PreferenceStore.h"

namespace Replay {

// The digest of the preferences is the starting value for hashing the three counters, so a change
// in either part changes the result. The text is 16 hex digits, zero-padded, plus the terminator.
std::string StateDigest(Engine::Runtime& runtime) {
    const std::string prefs = SnapshotPrefs(runtime.Prefs()).dump();
    std::uint64_t h = Digest(prefs);
    const std::uint64_t parts[] = {Engine::Random::StateDigest(), Engine::Random::Draws(),
                                   static_cast<std::uint64_t>(runtime.SceneLoads())};
    h = Digest(std::string_view(reinterpret_cast<const char*>(parts), sizeof parts), h);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// ---- Recorder ----

class Recorder::Client : public Net::HttpClient {
  public:
    Client(Recorder& recorder, Net::HttpClient& real) : recorder_(recorder), real_(real) {}
    void Get(Net::HttpRequest request, Callback done) override {
        // Numbered when the request is made, not when it is answered, because answers may come in
        // another order. Player::Client counts its requests the same way, so the number finds the
        // matching callback.
        const std::uint64_t index = next_++;
        real_.Get(std::move(request), [this, index, done = std::move(done)](const Net::HttpResponse& r) {
            Record rec;
            // The step at which the answer arrived; the player hands it over at that step.
            rec.step = recorder_.CurrentStep();
            rec.kind = Kind::Http;
            rec.count = index;
            rec.flagA = r.networkError;
            rec.flagB = r.httpError;
            rec.status = r.status;
            rec.name = r.error;
            rec.value = r.body;
            // Added before the callback runs, so that a read or save made by the callback stands
            // after the answer in the records.
            recorder_.Add(rec);
            done(r);
        });
    }

  private:
    Recorder& recorder_;
    Net::HttpClient& real_;
    std::uint64_t next_ = 0;
};

Recorder::Recorder(Engine::Runtime& runtime, Header header) : runtime_(runtime) {
    buffer_ = HeaderText(header);
}

// Adds no End record; a run that is to be compared at its end needs Finish() first. The runtime
// must still be alive, as Detach calls into it.
Recorder::~Recorder() {
    Detach();
    FlushFile();
    if (file_) std::fclose(file_);
}

bool Recorder::WriteTo(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write the replay " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    // The file may be opened in the middle of a run: it first gets the header and all records so
    // far, then whatever Add appends. This needs a buffer that has not yet been emptied for its
    // size.
    pending_ = buffer_;
    FlushFile();
    return true;
}

void Recorder::Attach() {
    runtime_.SetStepHook(this);
    Engine::OutsideReads::Attach(this);
    attached_ = true;
    // Commits made before this point must not force a checkpoint after the first step.
    commits_ = runtime_.Prefs().Commits();
    WatchSaves();
}

void Recorder::WatchSaves() {
    // What led to a save reaches the file before the save does, so a killed run's replay gets as
    // far as its saved state.
    watchingSaves_ = true;
    runtime_.Prefs().SetCommitListener([this] {
        Record saved;
        saved.step = CurrentStep();
        saved.kind = Kind::Saved;
        Add(saved);
        FlushFile();
    });
}

void Recorder::MarkStart() {
    started_ = true;
    // Draws made during start-up are not counted as a skip before the first step.
    drawsAfterStep_ = Engine::Random::Draws();
}

void Recorder::Finish() {
    if (finished_) return;
    Record end;
    // The last step reached, not CurrentStep(): after step 600 that would say 601 between steps.
    end.step = runtime_.Time().FrameCount();
    end.kind = Kind::End;
    end.prefs = SnapshotPrefs(runtime_.Prefs());
    Add(end);
    FlushFile();
    // Set after the End record is added, since Add drops everything once it is true. This keeps
    // End the last record.
    finished_ = true;
    Detach();
}

void Recorder::Detach() {
    // The listener holds `this`, so it has to go before the recorder does. It is undone apart from
    // the hooks because WatchSaves can be in force without Attach.
    if (watchingSaves_) runtime_.Prefs().SetCommitListener({});
    watchingSaves_ = false;
    if (!attached_) return;
    runtime_.SetStepHook(nullptr);
    Engine::OutsideReads::Attach(nullptr);
    attached_ = false;
}

// Leaves the recording as it is: the closing record goes into the saved copy only, and the run can
// go on and be saved again.
std::string Recorder::SaveBuffer(const std::string& folder, std::string& error) const {
    if (bufferFull_) {
        error = "the run is too long to keep in memory (over " + std::to_string(MAX_BUFFER_BYTES >> 20) +
                " MB of replay)";
        return {};
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char name[64];
    std::strftime(name, sizeof name, "replay-%Y%m%d-%H%M%S", &tm);
    std::string path = folder + "/" + name + ".blendora-replay";
    // Looks for a name no readable file has yet. A second save within the same second gets "-2", a
    // third "-3".
    for (int n = 2; std::FILE* probe = std::fopen(path.c_str(), "rb"); ++n) {
        std::fclose(probe);
        path = folder + "/" + name + "-" + std::to_string(n) + ".blendora-replay";
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return {};
    }
    // What the run has done up to now, closed with its state at this step.
    Record end;
    end.step = runtime_.Time().FrameCount();
    end.kind = Kind::End;
    end.prefs = SnapshotPrefs(runtime_.Prefs());
    const std::string last = RecordText(end);
    const bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), out) == buffer_.size() &&
                    std::fwrite(last.data(), 1, last.size(), out) == last.size();
    // fclose comes first in the condition so that the file is closed even after a failed write; it
    // can also be the call that reports a full disk. A partial file is removed.
    if (std::fclose(out) != 0 || !ok) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(path.c_str());
        return {};
    }
    return path;
}

Net::HttpClient& Recorder::Http(Net::HttpClient& real) {
    // Replaces the client of an earlier call, whose reference and pending answers would then point
    // to a destroyed object.
    client_ = std::make_unique<Client>(*this, real);
    return *client_;
}

// With FrameCount() at 41, a read made during the step is noted for step 41 and one made after it
// for step 42.
std::int64_t Recorder::CurrentStep() const {
    // Between steps a read belongs to the step that comes next.
    const std::int64_t frame = runtime_.Time().FrameCount();
    return inStep_ ? frame : frame + 1;
}

void Recorder::Add(const Record& record) {
    if (finished_) return;
    const std::string line = RecordText(record);
    // Comes before the memory limit is looked at, so a file keeps growing after the buffer has
    // been given up.
    if (file_) pending_ += line;
    if (bufferFull_) return;
    if (buffer_.size() + line.size() > MAX_BUFFER_BYTES) {
        // Stays set for the rest of the run; SaveBuffer then refuses instead of writing an empty
        // replay.
        bufferFull_ = true;
        buffer_.clear();
        buffer_.shrink_to_fit();
        Engine::Log::Info("The replay of this run outgrew its memory; only a --record file keeps it");
        return;
    }
    buffer_ += line;
}

void Recorder::FlushFile() {
    if (!file_ || pending_.empty()) return;
    // The flush hands the lines to the system, so they survive if this process is killed.
    if (std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size() || std::fflush(file_) != 0)
        Engine::Log::Error("Cannot write the replay " + path_ + ": " + std::strerror(errno));
    pending_.clear();
}

void Recorder::BeforeStep(std::int64_t step, std::deque<Engine::Runtime::PointerInput>& pointers) {
    inStep_ = true;
    if (started_) {
        const std::uint64_t draws = Engine::Random::Draws();
        // Draws inside a step are repeated by the replayed game itself; only those made between
        // steps need a record. With 120 draws after the last step and 123 now, Skip has a count of
        // 3 and the player discards 3.
        if (draws != drawsAfterStep_) {
            Record skip;
            skip.step = step;
            skip.kind = Kind::Skip;
            skip.count = draws - drawsAfterStep_;
            Add(skip);
        }
    }
    for (const auto& p : pointers) {
        Record r;
        r.step = step;
        r.kind = Kind::Pointer;
        r.action = static_cast<int>(p.action);
        r.x = p.position.x;
        r.y = p.position.y;
        r.id = p.id;
        Add(r);
    }
}

void Recorder::AfterStep(std::int64_t step) {
    inStep_ = false;
    drawsAfterStep_ = Engine::Random::Draws();
    const std::uint64_t commits = runtime_.Prefs().Commits();
    // A step that saved ends with a checkpoint too.
    if (step % STEPS_PER_CHECK != 0 && commits == commits_) return;
    // Remembered so that one save leads to one extra checkpoint, not to one after each later step.
    commits_ = commits;
    Record check;
    check.step = step;
    check.kind = Kind::Check;
    check.value = StateDigest(runtime_);
    Add(check);
    FlushFile();
}

// Between steps the change is noted for the coming step, and the player applies it just before
// that step. Each change is answered with true, whereas the player does so only for its own.
bool Recorder::PauseChange(bool paused) {
    Record r;
    r.step = CurrentStep();
    r.kind = Kind::Pause;
    r.flagA = paused;
    Add(r);
    return true;
}

std::string Recorder::Read(std::string_view kind, const std::function<std::string()>& read) {
    // A read made to answer another (the local time reads the clock) is part of that one. Once
    // the first scene is open the game runs inside steps: reads between them come from outside
    // the game (the autoplay player looking at the saved state) and are not its input.
    if (reading_ || (started_ && !inStep_)) return read();
    // Marks the outer read while its source runs, so that reads nested in it return directly and
    // leave no record.
    reading_ = true;
    std::string value = read();
    reading_ = false;
    Record r;
    r.step = CurrentStep();
    r.kind = Kind::Read;
    r.name = std::string(kind);
    r.value = value;
    Add(r);
    return value;
}

// ---- Player ----

class Player::Client : public Net::HttpClient {
  public:
    // Nothing is sent. The callback waits under its number until the recorded answer is due.
    void Get(Net::HttpRequest /*request*/, Callback done) override { waiting_[next_++] = std::move(done); }
    // The callback of the index-th request, taken out; empty when it was never made.
    Callback Take(std::uint64_t index) {
        auto it = waiting_.find(index);
        if (it == waiting_.end()) return {};
        Callback done = std::move(it->second);
        waiting_.erase(it);
        return done;
    }

  private:
    std::map<std::uint64_t, Callback> waiting_;
    std::uint64_t next_ = 0;
};

Player::Player(Engine::Runtime& runtime, const File& file)
    : runtime_(runtime), file_(file), client_(std::make_unique<Client>()) {
    // The queues point into file_.records, which must therefore stay unchanged while the player
    // lives. Each kind of read has its own queue, in recorded order.
    for (const Record& r : file_.records) {
        if (r.kind == Kind::Read) reads_[r.name].push_back(&r);
        if (r.kind == Kind::Check) checks_[r.step] = r.value;
    }
}

Player::~Player() {
    Detach();
}

void Player::Detach() {
    if (!attached_) return;
    runtime_.SetStepHook(nullptr);
    Engine::OutsideReads::Attach(nullptr);
    attached_ = false;
}

void Player::Attach() {
    runtime_.SetStepHook(this);
    Engine::OutsideReads::Attach(this);
    attached_ = true;
}

void Player::MarkStart() {
    started_ = true;
    if (recorder_) recorder_->MarkStart();
}

Net::HttpClient& Player::Http() {
    return *client_;
}

bool Player::Done() const {
    return runtime_.Time().FrameCount() >= file_.lastStep;
}

std::int64_t Player::CurrentStep() const {
    const std::int64_t frame = runtime_.Time().FrameCount();
    return inStep_ ? frame : frame + 1;
}

void Player::Differs(std::int64_t step, std::string why) {
    // Only the first difference is kept, as later ones may merely follow from it. Zero means none,
    // so a step of 0 or less is stored as 1.
    if (differsAt_ != 0) return;
    differsAt_ = step > 0 ? step : 1;
    difference_ = std::move(why);
}

void Player::BeforeStep(std::int64_t step, std::deque<Engine::Runtime::PointerInput>& pointers) {
    inStep_ = true;
    // The device's own input has no part in a replay.
    pointers.clear();
    std::vector<bool> pauses;
    // `next_` moves forward only, and the loop stops at the first record of a later step, so the
    // records have to be in step order.
    for (; next_ < file_.records.size() && file_.records[next_].step <= step; ++next_) {
        const Record& r = file_.records[next_];
        // The step has already gone by, so the record is passed over rather than applied late.
        if (r.step < step) continue;
        switch (r.kind) {
            case Kind::Pointer:
                pointers.push_back(
                    {static_cast<Engine::Runtime::PointerAction>(r.action), Engine::Vec2{r.x, r.y}, r.id});
                break;
            case Kind::Skip:
                Engine::Random::Discard(r.count);
                break;
            case Kind::Pause:
                pauses.push_back(r.flagA);
                break;
            case Kind::Http: {
                auto done = client_->Take(r.count);
                if (!done) {
                    Differs(step, "web request " + std::to_string(r.count) + " was not made");
                    break;
                }
                Net::HttpResponse response;
                response.networkError = r.flagA;
                response.httpError = r.flagB;
                response.status = r.status;
                response.error = r.name;
                response.body = r.value;
                // The task owns copies of the callback and the response, because both locals end
                // with this case.
                runtime_.MainThread().Post([done = std::move(done), response] { done(response); });
                break;
            }
            // Reads and checks were sorted into their own maps by the constructor; End is used by
            // EndStateMatches.
            default:
                break;
        }
    }
    // Called after the recorded pointers are in place and the skipped draws discarded, so the new
    // recording sees the same input and counts the same skip.
    if (recorder_) recorder_->BeforeStep(step, pointers);
    // Pause changes came between the steps; nothing runs between this point and the step.
    for (const bool paused : pauses) {
        // Tells PauseChange that this change comes from the recording. Without it the change would
        // be answered with false, like one from the device.
        applyingPause_ = true;
        runtime_.SetApplicationPaused(paused);
        applyingPause_ = false;
    }
}

void Player::AfterStep(std::int64_t step) {
    inStep_ = false;
    if (recorder_) recorder_->AfterStep(step);
    const auto it = checks_.find(step);
    // Only steps with a checkpoint in the recording are compared, so a difference may have arisen
    // at any step since the previous one.
    if (it == checks_.end()) return;
    if (StateDigest(runtime_) != it->second) Differs(step, "the state's digest differs from the recording");
}

bool Player::PauseChange(bool paused) {
    if (applyingPause_ && recorder_) recorder_->PauseChange(paused);
    return applyingPause_;
}

std::string Player::Read(std::string_view kind, const std::function<std::string()>& read) {
    if (recorder_) {
        // The recorder takes down what the recording answers.
        return recorder_->Read(kind, [&] { return Answer(kind, read); });
    }
    return Answer(kind, read);
}

std::string Player::Answer(std::string_view kind, const std::function<std::string()>& read) {
    // The recorder leaves such reads out, so taking an answer here would use up one meant for the
    // game.
    if (started_ && !inStep_) return read();
    const std::int64_t step = CurrentStep();
    auto it = reads_.find(kind);
    if (it == reads_.end() || it->second.empty()) {
        // The run goes on with the live value, and the difference is noted.
        Differs(step, "the game read \"" + std::string(kind) + "\" more often than the recording");
        return read();
    }
    const Record* r = it->second.front();
    it->second.pop_front();
    // The recorded value is used even at the wrong step. If it was recorded at step 10 and is
    // asked for at step 12, the difference is noted at 12.
    if (r->step != step)
        Differs(step, "the game read \"" + std::string(kind) + "\" at step " + std::to_string(step) +
                          ", the recording at step " + std::to_string(r->step));
    return r->value;
}

bool Player::EndStateMatches() {
    // A recording without its End record, such as one of a killed run, has no final state to
    // compare with.
    if (!file_.ended) return true;
    const nlohmann::ordered_json now = SnapshotPrefs(runtime_.Prefs());
    const nlohmann::ordered_json& then = file_.records.back().prefs;
    if (now == then) return true;
    std::string key;
    // Finds a recorded key that is now missing or has another value; the first one is enough for
    // the message.
    for (const auto& [k, v] : then.items())
        if (!now.contains(k) || now[k] != v) {
            key = k;
            break;
        }
    // All recorded keys match, so the difference is sought among keys that exist only now.
    if (key.empty())
        for (const auto& [k, v] : now.items())
            if (!then.contains(k)) {
                key = k;
                break;
            }
    Differs(file_.lastStep, "the saved preference \"" + key + "\" differs at the end");
    return false;
}

}  // namespace Replay
