/*
 * Names the parts of a frame's work and gives each thread its own record, to which a Timer adds
 * its time when it ends.
 */
#include "platform/engine/FrameWork.h"

namespace Engine {

const char* FrameWork::Name(Part part) {
    switch (part) {
        case Events:
            return "events";
        case Steps:
            return "steps";
        case SceneLoad:
            return "sceneLoad";
        case Decode:
            return "decode";
        case LateDecode:
            return "lateDecode";
        case Save:
            return "save";
        case Draw:
            return "draw";
        case Upload:
            return "upload";
        case Text:
            return "text";
        case Present:
            return "present";
        case PART_COUNT:
            break;
    }
    return "?";
}

FrameWork& FrameWork::Current() {
    // Made at a thread's first call and kept until that thread ends, so no lock is needed.
    thread_local FrameWork current;
    return current;
}

}  // namespace Engine
