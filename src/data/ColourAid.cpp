/*
 * Holds one on/off switch in memory and mirrors it to the preference store as the text "1" or "0".
 */
#include "data/ColourAid.h"

#include "platform/storage/PreferenceStore.h"

namespace Data {

ColourAid::ColourAid(Storage::PreferenceStore* store) : store_(store) {
    if (!store_) return;
    const auto read = store_->ReadString(KEY);
    // Stored text other than "1" reads as off.
    on_ = read.status == Storage::PreferenceStore::ReadStatus::Text && read.value == "1";
}

bool ColourAid::Set(bool on) {
    on_ = on;
    bool saved = false;
    if (store_) saved = store_->SetString(KEY, on ? "1" : "0") && store_->Flush();
    OnChange(on_);
    return saved;
}

}  // namespace Data
