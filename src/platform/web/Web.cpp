#include "platform/web/Web.h"

#include <emscripten.h>

#include <array>
#include <string>

#include "platform/sdk/HapticDevice.h"

// The page's side of these calls is in pre.js (Module.blendora).
EM_JS(void, blendora_sync_data, (), { Module.blendora.syncData(); });
EM_JS(int, blendora_failed_syncs, (), { return Module.blendora.failedSyncs; });
EM_JS(int, blendora_window_width, (), { return Math.max(1, Math.floor(window.innerWidth)); });
EM_JS(int, blendora_window_height, (), { return Math.max(1, Math.floor(window.innerHeight)); });
EM_JS(void, blendora_want_assets, (const char* folder), { Module.blendora.want(UTF8ToString(folder)); });
// `parts` holds each part's milliseconds, then each part's count; `names` names them, comma-separated.
EM_JS(void, blendora_record_frame, (double ms, const double* parts, int count, const char* names), {
    var B = Module.blendora;
    if (!B.partNames) B.partNames = UTF8ToString(names).split(',');
    B.recordFrame(ms, HEAPF64.subarray(parts >> 3, (parts >> 3) + 2 * count));
});
// 0: no Notification API; else 1 + the permission (0 default, 1 granted, 2 denied). Only read.
EM_JS(int, blendora_notifications, (), {
    if (typeof Notification == 'undefined') return 0;
    return 1 + ({granted : 1, denied : 2}[Notification.permission] || 0);
});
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

void RecordFrame(double milliseconds, const Engine::FrameWork& work) {
    using Engine::FrameWork;
    std::array<double, 2 * FrameWork::PART_COUNT> parts{};
    for (int p = 0; p < FrameWork::PART_COUNT; ++p) {
        parts[static_cast<size_t>(p)] = work.Milliseconds(static_cast<FrameWork::Part>(p));
        parts[static_cast<size_t>(FrameWork::PART_COUNT + p)] = work.Count(static_cast<FrameWork::Part>(p));
    }
    static const std::string names = [] {
        std::string all;
        for (int p = 0; p < FrameWork::PART_COUNT; ++p)
            all += std::string(p ? "," : "") + FrameWork::Name(static_cast<FrameWork::Part>(p));
        return all;
    }();
    blendora_record_frame(milliseconds, parts.data(), FrameWork::PART_COUNT, names.c_str());
}

std::string NotificationsOffered() {
    const int offered = blendora_notifications();
    if (offered == 0) return "this browser has no notifications";
    static const char* const PERMISSIONS[] = {"default", "granted", "denied"};
    return std::string(
               "this browser shows notifications only while the page is open and schedules none for later "
               "(permission \"") +
           PERMISSIONS[(offered - 1) % 3] + "\", not asked)";
}

void VibrationHapticDevice::Play(Sdk::HapticPattern pattern) {
    blendora_vibrate(static_cast<int>(Sdk::SdlRumbleHapticDevice::RumbleFor(pattern).milliseconds));
}

}  // namespace Web
