#include "platform/backend/Loop.h"

#include "platform/backend/Backend.h"
#include "platform/engine/FrameWork.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/web/Web.h"
#endif

namespace Engine {

namespace {

// One frame of the loop: false when it ends.
bool OneFrame(Backend& backend, Runtime& runtime) {
    FrameWork::Current().Begin();
    {
        const FrameWork::Timer timer(FrameWork::Events);
        if (!backend.PumpEvents(runtime)) return false;
    }
    runtime.Frame(backend.FrameSeconds());
    if (runtime.QuitRequested()) return false;
    ShowFrame(backend, runtime);
    return true;
}

}  // namespace

void ShowFrame(Backend& backend, Runtime& runtime) {
    if (!runtime.SceneStarted()) return;
    // Pictures and texts its start chose are uploaded and rendered here rather than in the frame
    // that first shows the scene.
    if (!runtime.ScenePrepared()) {
        backend.Prepare(runtime);
        runtime.MarkScenePrepared();
        return;
    }
    const FrameWork::Timer timer(FrameWork::Present);
    backend.Present(runtime);
}

#ifdef __EMSCRIPTEN__

// The browser calls the loop once per animation frame; the runtime's fixed steps keep the game's
// time at 1/60 s whatever the display's rate. The call does not return: the page keeps running
// until it is closed, with `keep` (the game and its devices) alive; the caller's stack is unwound.
int RunFrames(Backend& backend, Runtime& runtime, int frames, const std::string& screenshotPath,
              std::shared_ptr<void> keep) {
    struct Loop {
        Backend& backend;
        Runtime& runtime;
        int frames;
        std::shared_ptr<void> keep;
        int frame = 0;
    };
    static Loop* loop = new Loop{backend, runtime, frames, std::move(keep)};
    (void)screenshotPath;  // the page has no files to write pictures into
    emscripten_set_main_loop_arg(
        [](void* arg) {
            auto& l = *static_cast<Loop*>(arg);
            const double start = emscripten_get_now();
            const bool more = OneFrame(l.backend, l.runtime) && (l.frames <= 0 || ++l.frame < l.frames);
            Web::RecordFrame(emscripten_get_now() - start, FrameWork::Current());
            if (!more) {
                emscripten_cancel_main_loop();
                l.keep.reset();
            }
        },
        loop, 0, 1);
    return 0;
}

#else

int RunFrames(Backend& backend, Runtime& runtime, int frames, const std::string& screenshotPath,
              std::shared_ptr<void> keep) {
    for (int frame = 0; (frames <= 0 || frame < frames) && !runtime.QuitRequested(); ++frame)
        if (!OneFrame(backend, runtime)) break;
    int code = runtime.QuitRequested() ? runtime.ExitCode() : 0;
    if (!screenshotPath.empty() && !backend.Screenshot(runtime, screenshotPath)) {
        Log::Error("Could not write the screenshot " + screenshotPath);
        if (code == 0) code = 1;
    }
    keep.reset();
    return code;
}

#endif

}  // namespace Engine
