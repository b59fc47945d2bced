#pragma once
// The browser build's own pieces (built only there): the page's data folder, its vibration call
// and the numbers the page keeps about frames.
#include <string>

#include "platform/engine/FrameWork.h"
#include "platform/sdk/HapticDevice.h"

namespace Web {

// Writes the data folder (IndexedDB) from memory to the browser's storage, after the running one
// when one runs. Does nothing in a tab that does not hold the save (a second tab of the game).
void SyncDataFolder();
// Syncs that the browser reported as failed since the page opened.
int FailedSyncs();
// The browser window's size in CSS pixels.
void WindowSize(int& width, int& height);
// Asks the page for a folder of assets it fetches on demand (an ingredient frame set); it arrives
// between frames, and a later look finds it.
void WantAssets(const std::string& folder);
// Records one frame's work time (milliseconds) with what it was spent on, and marks the first frame
// shown.
void RecordFrame(double milliseconds, const Engine::FrameWork& work);

// What the browser offers for reminders, found without asking for a permission: it can show a
// notification only while the page is open (when it has the Notification API at all), never one
// for a closed page. The reason the game's reminders are off, in words.
std::string NotificationsOffered();

// navigator.vibrate where the device has it; patterns as the desktop rumble plays them.
class VibrationHapticDevice : public Sdk::HapticDevice {
  public:
    void Play(Sdk::HapticPattern pattern) override;
};

}  // namespace Web
