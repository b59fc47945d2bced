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
    if (!shown_ && GetRuntime().Prefs().LostSaves() > 0) {
        shown_ = true;
        hideAt_ = now + seconds_;
        panel_->SetActive(true);
    } else if (shown_ && panel_->ActiveSelf() && now >= hideAt_) {
        panel_->SetActive(false);
    }
}

}  // namespace App
