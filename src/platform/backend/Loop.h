#pragma once
#include <memory>
#include <string>

namespace Engine {

class Backend;
class Runtime;

// The main loop: input, the fixed steps that the frame's real time holds (none on some frames of a
// fast display), present. Runs `frames` frames (all
// frames until quit when <= 0) and stops early when the user quits or the runtime asks to. With a
// screenshot path the last frame is written there as a PNG.
// Returns the exit code: the runtime's when it asked to quit, else 0; 1 when the screenshot could
// not be written (with one error line).
// `keep` is held until the loop ends: where the browser runs the loop from its animation frames the
// call returns at once, without its caller's stack, and the game and its devices live on in `keep`.
int RunFrames(Backend& backend, Runtime& runtime, int frames, const std::string& screenshotPath = {},
              std::shared_ptr<void> keep = {});

// What a frame shows once its steps have run. A scene loaded by a step is not drawn before it has
// started (the last picture stays on screen); the frame after its start makes its first picture
// ready (Backend::Prepare) and the next one shows it; every other frame is presented.
void ShowFrame(Backend& backend, Runtime& runtime);

}  // namespace Engine
