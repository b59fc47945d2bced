#include "platform/backend/Loop.h"

#include "platform/backend/Backend.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace Engine {

int RunFrames(Backend& backend, Runtime& runtime, int frames, const std::string& screenshotPath) {
    for (int frame = 0; (frames <= 0 || frame < frames) && !runtime.QuitRequested(); ++frame) {
        if (!backend.PumpEvents(runtime)) break;
        runtime.Frame(backend.FrameSeconds());
        if (runtime.QuitRequested()) break;
        // A scene loaded at the end of this frame's step is drawn once it has started; until then
        // the last picture stays on screen.
        if (runtime.SceneStarted()) backend.Present(runtime);
    }
    int code = runtime.QuitRequested() ? runtime.ExitCode() : 0;
    if (!screenshotPath.empty() && !backend.Screenshot(runtime, screenshotPath)) {
        Log::Error("Could not write the screenshot " + screenshotPath);
        if (code == 0) code = 1;
    }
    return code;
}

}  // namespace Engine
