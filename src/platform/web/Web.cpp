#include "platform/web/Web.h"

#include <emscripten.h>

#include "platform/sdk/HapticDevice.h"

// The page's side of these calls is in pre.js (Module.blendora).
EM_JS(void, blendora_sync_data, (), { Module.blendora.syncData(); });
EM_JS(int, blendora_failed_syncs, (), { return Module.blendora.failedSyncs; });
EM_JS(int, blendora_window_width, (), { return Math.max(1, Math.floor(window.innerWidth)); });
EM_JS(int, blendora_window_height, (), { return Math.max(1, Math.floor(window.innerHeight)); });
EM_JS(void, blendora_want_assets, (const char* folder), { Module.blendora.want(UTF8ToString(folder)); });
EM_JS(void, blendora_record_frame, (double ms), { Module.blendora.recordFrame(ms); });
EM_JS(void, blendora_vibrate, (int ms), {
    if (ms > 0 && navigator.vibrate) navigator.vibrate(ms);
});

namespace Web {

void SyncDataFolder() {
    blendora_sync_data();
}

int FailedSyncs() {
    return blendora_failed_syncs();
}

void WindowSize(int& width, int& height) {
    width = blendora_window_width();
    height = blendora_window_height();
}

void WantAssets(const std::string& folder) {
    blendora_want_assets(folder.c_str());
}

void RecordFrame(double milliseconds) {
    blendora_record_frame(milliseconds);
}

void VibrationHapticDevice::Play(Sdk::HapticPattern pattern) {
    blendora_vibrate(static_cast<int>(Sdk::SdlRumbleHapticDevice::RumbleFor(pattern).milliseconds));
}

}  // namespace Web
