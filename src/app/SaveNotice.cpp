#include "app/SaveNotice.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"
#include "platform/storage/PreferenceStore.h"

namespace App {

void SaveNotice::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    panel_ = &reader.RequiredObject(fields, "_panel");
    seconds_ = reader.Get<float>(fields, "_seconds", seconds_);
    if (!(seconds_ > 0.f)) reader.Fail("_seconds", "must be above 0");
    // Hidden until a save is lost (the overlay's scene is live, so this object woke before Load).
    panel_->SetActive(false);
}

void SaveNotice::Update() {
    if (!panel_) return;
    const double now = GetRuntime().Time().RealtimeSinceStartup();
    Storage::PreferenceStore& prefs = GetRuntime().Prefs();
    if (prefs.HasUnsaved()) {
        // The run's progress lives in memory only: the notice stays, and the save is tried again
        // every few seconds until the disk takes it.
        shown_ = true;
        hideAt_ = now + seconds_;
        panel_->SetActive(true);
        if (now >= retryAt_) {
            retryAt_ = now + RETRY_SECONDS;
            // Saved at last: the notice goes a moment later.
            if (prefs.SaveUnsaved()) hideAt_ = now + RETRY_SECONDS;
        }
        return;
    }
    if (!shown_ && prefs.LostSaves() > 0) {
        shown_ = true;
        hideAt_ = now + seconds_;
        panel_->SetActive(true);
    } else if (shown_ && panel_->ActiveSelf() && now >= hideAt_) {
        panel_->SetActive(false);
    }
}

}  // namespace App
