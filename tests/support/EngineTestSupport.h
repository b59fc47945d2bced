#pragma once
// Shared pieces of the engine tests: a log reader and a component that writes down its life.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "support/LogCapture.h"

namespace EngineTest {

using LogCapture = TestSupport::LogCapture;

// Appends "<tag>.<call>" to a shared journal for every life-cycle call.
class Recorder : public Engine::Cloneable<Recorder> {
  public:
    Recorder() = default;
    Recorder(std::string tag_, std::shared_ptr<std::vector<std::string>> journal_)
        : tag(std::move(tag_)), journal(std::move(journal_)) {}
    std::string tag;
    std::shared_ptr<std::vector<std::string>> journal;
    int updates = 0;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        Note("Update");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnAnimationEvent(const std::string& method) override { Note("event:" + method); }

    void Note(const std::string& what) {
        if (journal) journal->push_back(tag + "." + what);
    }
};

inline std::shared_ptr<std::vector<std::string>> NewJournal() {
    return std::make_shared<std::vector<std::string>>();
}

// Index of the first entry equal to `entry`, or -1.
inline int IndexOf(const std::vector<std::string>& journal, const std::string& entry) {
    for (size_t i = 0; i < journal.size(); ++i)
        if (journal[i] == entry) return static_cast<int>(i);
    return -1;
}

// Index of the last entry equal to `entry`, or -1.
inline int LastIndexOf(const std::vector<std::string>& journal, const std::string& entry) {
    for (size_t i = journal.size(); i-- > 0;)
        if (journal[i] == entry) return static_cast<int>(i);
    return -1;
}

inline int CountOf(const std::vector<std::string>& journal, const std::string& entry) {
    int n = 0;
    for (const auto& e : journal) n += e == entry ? 1 : 0;
    return n;
}

}  // namespace EngineTest
