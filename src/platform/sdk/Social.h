#pragma once
#include <functional>
#include <memory>

#include "platform/engine/MainThread.h"
#include "platform/sdk/EventLog.h"

namespace Sdk {

// The social service: initialisation and the app-activation report.
class Social {
  public:
    virtual ~Social() = default;
    virtual bool IsInitialized() const = 0;
    // Starts initialising; `done` runs later on the main thread.
    virtual void Init(std::function<void()> done) = 0;
    virtual void ActivateApp() = 0;
};

// Initialises at once and answers on the main thread at the start of the next frame; writes
//   {"sdk":"social","t":...,"event":"init"} and {"sdk":"social","t":...,"event":"activate"}.
// One instance per run: once initialised it stays so across scenes.
class LocalSocial : public Social {
  public:
    LocalSocial(std::shared_ptr<EventLog> log, Engine::MainThreadQueue& mainThread)
        : log_(std::move(log)), mainThread_(mainThread), alive_(std::make_shared<bool>(true)) {}
    ~LocalSocial() override { *alive_ = false; }
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> done) override;
    void ActivateApp() override;

  private:
    std::shared_ptr<EventLog> log_;
    Engine::MainThreadQueue& mainThread_;
    std::shared_ptr<bool> alive_;
    bool initialized_ = false;
};

}  // namespace Sdk
