/*
 * Logs social events, deferring initialisation through the main-thread queue.
 */
#include "platform/sdk/Social.h"

namespace Sdk {

void LocalSocial::Init(std::function<void()> done) {
    // The queued task may outlive this object.
    std::weak_ptr<bool> alive = alive_;
    mainThread_.Post([this, alive, done = std::move(done)] {
        if (alive.expired()) return;
        if (!initialized_) {
            // A false result lets a later Init retry; `done` runs either way.
            initialized_ = log_->Append("social", {{"event", "init"}});
        }
        if (done) done();
    });
}

void LocalSocial::ActivateApp() {
    log_->Append("social", {{"event", "activate"}});
}

}  // namespace Sdk
