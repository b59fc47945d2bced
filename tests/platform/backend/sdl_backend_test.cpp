/*
 * Drives the SDL backend through a real window and checks what comes out on the other side. The
 * fixture opens the window and empties SDL's queue; the input tests then push hand-built SDL
 * events, and one pump carries them into the backend and the runtime. Results are read back from a
 * component that logs pointer callbacks, from the pump's return value, from the console's
 * visibility or from pixels of a PNG screenshot. Positions are written in canvas units and
 * converted with the same viewport fit for any window size, so no test depends on a fixed window
 * resolution.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/backend/Loop.h"
#include "platform/backend/SdlBackend.h"
#include "platform/engine/Time.h"
#include "support/BackendTestSupport.h"

using namespace BackendTest;
using Engine::Vec2;

// These tests need a display (CI runs them under Xvfb); without one they are skipped.

namespace {

// Records the pointer callbacks in one shared list, so a test can check the order between
// different kinds of event as well as their contents.
class PointerLog : public Engine::Component {
  public:
    struct Entry {
        char kind;  // d(own), u(p), c(lick), m(ove)
        int id;
        Vec2 position;
    };
    std::vector<Entry> entries;
    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const Engine::PointerEvent& e) override {
        entries.push_back({'d', e.pointerId, e.position});
    }
    void OnPointerUp(const Engine::PointerEvent& e) override {
        entries.push_back({'u', e.pointerId, e.position});
    }
    void OnPointerClick(const Engine::PointerEvent& e) override {
        entries.push_back({'c', e.pointerId, e.position});
    }
    void OnPointerDrag(const Engine::PointerEvent& e) override {
        entries.push_back({'m', e.pointerId, e.position});
    }
};

class SdlBackendTest : public ::testing::Test, public SceneShots {
  protected:
    void SetUp() override {
        // A fatal failure or a skip in SetUp keeps the test body from running, so the tests may
        // use the window without checking Init again.
        ASSERT_TRUE(loaded);
        std::string error;
        if (!sdl.Init(error)) GTEST_SKIP() << error;
        // Opening a window makes the system send events of its own. Pumping first brings those
        // into SDL's queue, and flushing then drops them, so a test starts with only the events it
        // pushes.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Size of the render target in pixels, which on a high-DPI display can be larger than the
    // window size that SDL uses for mouse positions.
    Vec2 OutputSize() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(SDL_GetRenderer(sdl.Window()), &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    // Window coordinates of a canvas point.
    Vec2 WindowPoint(Vec2 canvas) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(sdl.Window(), &ww, &wh);
        const Vec2 out = OutputSize();
        // Two steps: the fit turns canvas units into output pixels, then the ratio of window to
        // output size turns pixels into window coordinates. With a window 540 wide and an output
        // 1080 wide, pixel 400 becomes window x 200.
        const Vec2 o =
            Engine::CanvasViewport::Fit(static_cast<int>(out.x), static_cast<int>(out.y)).ToOutput(canvas);
        return {o.x * ww / out.x, o.y * wh / out.y};
    }
    // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it. The
    // assertion returns from this helper alone, so the calling test carries on after a failure.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event Mouse(Uint32 type, Vec2 at, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so motion and button events must fill their own member. Both store
        // whole numbers, which is why positions are rounded here and compared with Tolerance()
        // later.
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = static_cast<int>(std::lround(at.x));
            e.motion.y = static_cast<int>(std::lround(at.y));
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(std::lround(at.x));
            e.button.y = static_cast<int>(std::lround(at.y));
        }
        return e;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, so the window coordinates
    // are divided by its size and need no rounding.
    SDL_Event Finger(Uint32 type, Vec2 at, SDL_FingerID finger, SDL_TouchID touch = 1) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(sdl.Window(), &ww, &wh);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = finger;
        e.tfinger.x = at.x / static_cast<float>(ww);
        e.tfinger.y = at.y / static_cast<float>(wh);
        return e;
    }
    // Canvas units per window coordinate, the precision of an integer mouse position.
    float Tolerance() const {
        const Vec2 out = OutputSize();
        // Leaves room for more than the half unit lost in rounding: at a scale of 0.5 pixels per
        // canvas unit the result is 3 canvas units.
        return 1.5f / Engine::CanvasViewport::Fit(static_cast<int>(out.x), static_cast<int>(out.y)).scale;
    }

    Engine::SdlBackend sdl;
};

}  // namespace

TEST_F(SdlBackendTest, OpensAPortraitWindowNamedBlendora) {
    ASSERT_NE(sdl.Window(), nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl.Window()), "Blendora");
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl.Window(), &w, &h);
    // The margin absorbs whole-pixel window sizes; 9/16 is 0.5625, so ratios from about 0.5425 to
    // 0.5825 pass.
    EXPECT_NEAR(static_cast<double>(w) / h, 9.0 / 16.0, 0.02);
    EXPECT_NE(SDL_GetWindowFlags(sdl.Window()) & SDL_WINDOW_RESIZABLE, 0u);
    std::string error;
    EXPECT_TRUE(sdl.Init(error)) << "a second Init keeps the window";
}

TEST_F(SdlBackendTest, ScreenshotReadsBackTheWindow) {
    AddRect(Root(), "Red", {100, 100, 400, 400}, {1, 0, 0, 1});
    sdl.Present(*env.runtime);
    const std::string path = env.dir.File("window.png");
    ASSERT_TRUE(sdl.Screenshot(*env.runtime, path));
    const Png png = ReadPng(path);
    ASSERT_TRUE(png.Valid());
    const Vec2 out = OutputSize();
    EXPECT_EQ(png.width, static_cast<int>(out.x));
    EXPECT_EQ(png.height, static_cast<int>(out.y));
    const auto v = Engine::CanvasViewport::Fit(png.width, png.height);
    // The rectangle covers 100 to 500 on both axes, so (300, 300) lies in it and (300, 700) is 200
    // units beyond its edge, on the background.
    const Vec2 inside = v.ToOutput({300, 300});
    const Vec2 outside = v.ToOutput({300, 700});
    EXPECT_EQ(png.At(static_cast<int>(inside.x), static_cast<int>(inside.y)), RED);
    EXPECT_EQ(png.At(static_cast<int>(outside.x), static_cast<int>(outside.y)), BLACK);
}

TEST_F(SdlBackendTest, MouseAndFingersArriveInCanvasCoordinates) {
    auto& target = Place(Root(), "Target", {200, 300, 600, 800});
    target.AddComponent<Engine::Image>().color = {0, 0, 1, 1};
    auto& log = target.AddComponent<PointerLog>();
    // Both points lie inside the target, which spans x 200 to 800 and y 300 to 1100, so each
    // release also counts as a click.
    const Vec2 a{400, 500}, b{700, 900};

    Push(Mouse(SDL_MOUSEBUTTONDOWN, WindowPoint(a)));
    Push(Mouse(SDL_MOUSEMOTION, WindowPoint(b)));
    Push(Mouse(SDL_MOUSEBUTTONUP, WindowPoint(b)));
    // Touch-made mouse events are not taken twice.
    Push(Mouse(SDL_MOUSEBUTTONDOWN, WindowPoint(a), SDL_TOUCH_MOUSEID));
    // And mouse-made touches are not taken twice either.
    Push(Finger(SDL_FINGERDOWN, WindowPoint(a), 5, SDL_MOUSE_TOUCHID));
    Push(Finger(SDL_FINGERDOWN, WindowPoint(b), 77));
    Push(Finger(SDL_FINGERMOTION, WindowPoint(a), 77));
    Push(Finger(SDL_FINGERUP, WindowPoint(a), 77));
    ASSERT_TRUE(sdl.PumpEvents(*env.runtime));
    env.runtime->Tick(1.0 / 60.0);

    struct Expected {
        char kind;
        int id;
        Vec2 at;
    };
    // Eight events are pushed and two are ignored. The other six give eight entries because each
    // release adds a click. The mouse reports as pointer 0 and SDL finger 77 as pointer 1.
    const Expected expected[] = {{'d', 0, a}, {'m', 0, b}, {'u', 0, b}, {'c', 0, b},
                                 {'d', 1, b}, {'m', 1, a}, {'u', 1, a}, {'c', 1, a}};
    // Stops the test on a wrong count, since the loop below indexes the log by the expected
    // length.
    ASSERT_EQ(log.entries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(log.entries[i].kind, expected[i].kind) << i;
        EXPECT_EQ(log.entries[i].id, expected[i].id) << i;
        EXPECT_NEAR(log.entries[i].position.x, expected[i].at.x, Tolerance()) << i;
        EXPECT_NEAR(log.entries[i].position.y, expected[i].at.y, Tolerance()) << i;
    }
    // This call takes unrounded coordinates, so the round trip can be held to a much tighter
    // margin than the mouse events above.
    const Vec2 mapped = sdl.WindowToCanvas(WindowPoint(a).x, WindowPoint(a).y);
    EXPECT_NEAR(mapped.x, a.x, 0.01f);
    EXPECT_NEAR(mapped.y, a.y, 0.01f);
}

TEST_F(SdlBackendTest, CloseEscapeAndQuitEndThePump) {
    auto key = [](SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        return e;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(sdl.Window());
    struct Case {
        const char* name;
        SDL_Event event;
        bool keepsRunning;
    };
    // Each event gets its own pump on the same backend. The ordinary key comes last, so it also
    // checks that an earlier request to stop does not linger into the next pump.
    const Case cases[] = {{"quit", quit, false},
                          {"close", close, false},
                          {"escape", key(SDLK_ESCAPE), false},
                          {"other key", key(SDLK_a), true}};
    for (const auto& c : cases) {
        Push(c.event);
        EXPECT_EQ(sdl.PumpEvents(*env.runtime), c.keepsRunning) << c.name;
    }
}

TEST_F(SdlBackendTest, F1AndBackquoteToggleTheLogConsole) {
    // The scancode defaults to unknown, so such a case can match only by its key symbol; the caret
    // case does the reverse and matches by physical position.
    auto key = [](SDL_Keycode sym, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.repeat = repeat;
        return e;
    };
    struct Case {
        const char* name;
        SDL_Event event;
        bool visibleAfter;
    };
    // The cases build on each other and must keep their order: each expected visibility is the
    // state left by all the events so far, starting from hidden.
    const Case cases[] = {
        {"F1 shows", key(SDLK_F1), true},
        {"held F1 repeats nothing", key(SDLK_F1, SDL_SCANCODE_F1, 1), true},
        {"backquote hides", key(SDLK_BACKQUOTE), false},
        {"the key left of 1 on another layout", key(SDLK_CARET, SDL_SCANCODE_GRAVE), true},
        {"other key", key(SDLK_a), true},
        {"F1 hides", key(SDLK_F1), false},
    };
    EXPECT_FALSE(sdl.Console().Visible());
    for (const auto& c : cases) {
        Push(c.event);
        EXPECT_TRUE(sdl.PumpEvents(*env.runtime)) << c.name;
        EXPECT_EQ(sdl.Console().Visible(), c.visibleAfter) << c.name;
    }

    // The window draws it: the top of a white frame darkens while it is shown.
    AddRect(Root(), "White", {0, 0, 1080, 1920}, {1, 1, 1, 1});
    // Takes a fresh screenshot and returns a pixel close to the top right corner; canvas y grows
    // upwards, so 1915 of 1920 is near the top edge.
    auto topRight = [&] {
        const std::string path = env.dir.File("console.png");
        EXPECT_TRUE(sdl.Screenshot(*env.runtime, path));
        const Png png = ReadPng(path);
        const auto v = Engine::CanvasViewport::Fit(png.width, png.height);
        const Vec2 p = v.ToOutput({1070, 1915});
        return png.At(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // The last key case left the console hidden, so this is the undarkened baseline for the
    // comparison below.
    EXPECT_EQ(topRight(), WHITE);
    sdl.Console().SetVisible(true);
    EXPECT_LT(topRight().r, 200);
}

TEST_F(SdlBackendTest, LoopRunsOnTheWindowUntilQuit) {
    AddRect(Root(), "Green", {0, 0, 1080, 1920}, {0, 1, 0, 1});
    const std::string path = env.dir.File("loop.png");
    EXPECT_EQ(Engine::RunFrames(sdl, *env.runtime, 3, path), 0);
    // The window's clock is real: the three frames ran the fixed steps their time held.
    const auto& time = env.runtime->Time();
    EXPECT_LE(time.FrameCount(), 3 * Engine::MAX_STEPS_PER_FRAME);
    // Engine time advances in whole fixed steps, so it must equal the step count times the step
    // length, however long the frames really took.
    EXPECT_NEAR(time.RealtimeSinceStartup(), static_cast<double>(time.FrameCount()) * Engine::FIXED_STEP,
                1e-9);
    // Time already stepped plus time still waiting is all the time the loop fed in. It must be
    // above zero, and at most three frames' worth of the per-frame cap.
    EXPECT_GT(time.RealtimeSinceStartup() + env.runtime->PendingTime(), 0.0);
    EXPECT_LE(time.RealtimeSinceStartup() + env.runtime->PendingTime(),
              3 * Engine::SdlBackend::MAX_FRAME_SECONDS + 1e-6);
    const std::int64_t steps = time.FrameCount();
    const Png png = ReadPng(path);
    ASSERT_TRUE(png.Valid());
    EXPECT_EQ(png.At(png.width / 2, png.height / 2), GREEN);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The quit is queued before the loop starts, so the call must return 0 with the step count
    // unchanged.
    Push(quit);
    EXPECT_EQ(Engine::RunFrames(sdl, *env.runtime, 0), 0);
    EXPECT_EQ(env.runtime->Time().FrameCount(), steps) << "the quit came before the next frame";
}

TEST_F(SdlBackendTest, HandsOutTheRumbleDevice) {
    auto device = sdl.MakeHapticDevice();
    // A null device fails here too, because dynamic_cast of a null pointer gives null.
    EXPECT_NE(dynamic_cast<Sdk::SdlRumbleHapticDevice*>(device.get()), nullptr);
}

// Uses no fixture, because the fixture would skip the test in exactly the case it is about.
TEST(SdlBackendWithoutDisplay, InitFailureSaysSo) {
    // Only meaningful where no display exists; with one the window simply opens.
    Engine::SdlBackend sdl;
    std::string error;
    if (sdl.Init(error)) GTEST_SKIP() << "a display is available";
    // Searching backwards from position 0 can match only at the start, so this is a prefix check;
    // the text after it comes from SDL and may vary.
    EXPECT_EQ(error.rfind("no display available (SDL: ", 0), 0u) << error;
}
