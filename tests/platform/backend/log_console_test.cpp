/*
 * Checks the on-screen log console in two ways. The plain tests send messages through the engine's
 * log and read back the rows the console keeps: their order, their levels and how messages are
 * split or dropped at the limit. The drawing tests give the console to a Renderer over a memory
 * surface with a white scene behind it, copy each frame out and measure the dark overlay and the
 * coloured glyphs in it. Those measurements compare one frame with the next, so the order of log
 * calls and frames within a test matters.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/LogConsole.h"
#include "platform/engine/Log.h"
#include "support/BackendTestSupport.h"
#include "support/LogCapture.h"

using namespace BackendTest;
using Engine::Color32;
using Engine::LogConsole;
using Engine::LogLevel;

namespace {

TEST(LogConsole, KeepsTheLastLinesOfTheLogInOrder) {
    TestSupport::LogCapture quiet;
    Engine::Log::Info("before the console");
    LogConsole console;
    EXPECT_TRUE(console.Lines().empty()) << "only lines from its making on";

    const int total = static_cast<int>(LogConsole::MAX_LINES) + 5;
    for (int i = 0; i < total; ++i) {
        if (i % 3 == 0)
            Engine::Log::Error("line " + std::to_string(i));
        else
            Engine::Log::Info("line " + std::to_string(i));
    }
    const auto lines = console.Lines();
    ASSERT_EQ(lines.size(), LogConsole::MAX_LINES);
    for (size_t k = 0; k < lines.size(); ++k) {
        const int i = total - static_cast<int>(LogConsole::MAX_LINES) + static_cast<int>(k);
        EXPECT_EQ(lines[k].text, "line " + std::to_string(i)) << k;
        EXPECT_EQ(lines[k].level, i % 3 == 0 ? LogLevel::Error : LogLevel::Info) << k;
    }
}

TEST(LogConsole, MessagesWithSeveralLinesTakeOneRowEach) {
    TestSupport::LogCapture quiet;
    LogConsole console;
    struct Case {
        const char* message;
        std::vector<std::string> rows;
    };
    // A closing newline adds no empty row and the \r of a \r\n pair is dropped, yet an empty
    // message still takes one empty row.
    const Case cases[] = {
        {"one", {"one"}},
        {"first\nsecond", {"first", "second"}},
        {"ends with a newline\n", {"ends with a newline"}},
        {"crlf\r\nline", {"crlf", "line"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        // A new console for each case, so rows of earlier cases don't add to the count.
        LogConsole fresh;
        Engine::Log::Error(c.message);
        const auto lines = fresh.Lines();
        ASSERT_EQ(lines.size(), c.rows.size()) << c.message;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.rows[i]) << c.message;
            EXPECT_EQ(lines[i].level, LogLevel::Error);
        }
    }
    // A long message keeps only its last rows.
    std::string many;
    // Builds rows r0 to r(MAX_LINES + 1), two too many, so the kept ones run from r2 to the last.
    for (size_t i = 0; i < LogConsole::MAX_LINES + 2; ++i) {
        many += 'r';
        many += std::to_string(i);
        many += '\n';
    }
    LogConsole console2;
    console2.Add(LogLevel::Info, many);
    const auto lines = console2.Lines();
    ASSERT_EQ(lines.size(), LogConsole::MAX_LINES);
    EXPECT_EQ(lines.front().text, "r2");
    std::string last = "r";
    last += std::to_string(LogConsole::MAX_LINES + 1);
    EXPECT_EQ(lines.back().text, last);
}

TEST(LogConsole, StopsListeningWhenItGoes) {
    TestSupport::LogCapture quiet;
    // Held by pointer so that it can be destroyed in mid-test. A listener left registered would be
    // called on a dead object by the next message.
    auto console = std::make_unique<LogConsole>();
    console.reset();
    Engine::Log::Info("after the console went");  // must not reach it
    LogConsole next;
    Engine::Log::Info("x");
    EXPECT_EQ(next.Lines().size(), 1u);
}

TEST(LogConsole, StartsHiddenAndToggles) {
    LogConsole console;
    EXPECT_FALSE(console.Visible());
    console.Toggle();
    EXPECT_TRUE(console.Visible());
    console.Toggle();
    EXPECT_FALSE(console.Visible());
    console.SetVisible(true);
    EXPECT_TRUE(console.Visible());
}

// A Renderer over a software surface of the canvas size, read back without a file.
class LogConsoleDrawing : public ::testing::Test, public SceneShots {
  protected:
    void SetUp() override {
        ASSERT_TRUE(loaded);
        // The surface has the canvas size, so one canvas unit is one pixel. RGBA32 lays the bytes
        // out as r, g, b, a on any machine, which lets Frame read them as Color32.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr);
        renderer = std::make_unique<Engine::Renderer>(sdl);
        renderer->SetConsole(&console);
        AddRect(Root(), "White", {0, 0, 1080, 1920}, {1, 1, 1, 1});
    }
    void TearDown() override {
        // The order matters: the engine's renderer works through the SDL renderer, which in turn
        // draws into the surface. The null checks cover a SetUp that stopped early.
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
    Png Frame() {
        renderer->Draw(*env.runtime, 1080, 1920);
        // SDL may hold draw calls back in a batch, so they are flushed before the surface is read.
        SDL_RenderFlush(sdl);
        Png png;
        png.width = surface->w;
        png.height = surface->h;
        png.pixels.resize(static_cast<size_t>(png.width) * static_cast<size_t>(png.height));
        // Copied row by row, because the pitch in bytes may be larger than the width times four.
        for (int y = 0; y < png.height; ++y) {
            const auto* row = static_cast<const Color32*>(static_cast<const void*>(
                static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch));
            std::copy(row, row + png.width, png.pixels.begin() + static_cast<std::ptrdiff_t>(y) * png.width);
        }
        return png;
    }
    // Rows from the top that the overlay darkens at the right edge (no text reaches it).
    static int DarkRows(const Png& png) {
        // Counts down from the top until red reaches 200. The scene behind is white, so a hidden
        // console gives 0.
        int rows = 0;
        while (rows < png.height && png.At(png.width - 2, rows).r < 200) ++rows;
        return rows;
    }
    struct Ink {
        int red = 0;    // red glyph pixels
        int light = 0;  // light grey glyph pixels
        // Both row numbers stay at -1 when no such pixel is found.
        int firstRedRow = -1;
        int lastLightRow = -1;
    };
    // Callers pass the overlay's height as rows, since the white scene below it would count as
    // light ink.
    static Ink InkIn(const Png& png, int rows) {
        Ink ink;
        for (int row = 0; row < rows; ++row)
            for (int x = 0; x < png.width; ++x) {
                const Color32 c = png.At(x, row);
                if (c.r > 180 && c.g < 60 && c.b < 60) {
                    ++ink.red;
                    if (ink.firstRedRow < 0) ink.firstRedRow = row;
                } else if (c.r > 150 && c.g > 150 && c.b > 150) {
                    ++ink.light;
                    ink.lastLightRow = row;
                }
            }
        return ink;
    }

    TestSupport::LogCapture quiet;
    // Outlives the renderer, which is given its address.
    LogConsole console;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Engine::Renderer> renderer;
};

TEST_F(LogConsoleDrawing, HiddenConsoleLeavesTheFrameAlone) {
    Engine::Log::Error("an error nobody sees");
    const Png png = Frame();
    EXPECT_EQ(DarkRows(png), 0);
    EXPECT_EQ(png.At(20, 20), WHITE);
}

TEST_F(LogConsoleDrawing, VisibleConsoleDimsTheTopAndDrawsErrorsInRed) {
    console.SetVisible(true);
    Engine::Log::Info("loading the scene");
    Engine::Log::Info("settings read");
    const Png infoOnly = Frame();
    const int infoRows = DarkRows(infoOnly);
    ASSERT_GT(infoRows, 40);
    ASSERT_LT(infoRows, 1920 / 2);
    // Semi-transparent: the white scene shows through, darkened.
    const Color32 back = infoOnly.At(infoOnly.width - 2, 2);
    EXPECT_GT(back.r, 20);
    EXPECT_LT(back.r, 160);
    EXPECT_EQ(back.r, back.g);
    EXPECT_EQ(infoOnly.At(infoOnly.width / 2, 1900), WHITE) << "the rest of the canvas is untouched";
    const Ink infoInk = InkIn(infoOnly, infoRows);
    EXPECT_GT(infoInk.light, 100);
    EXPECT_EQ(infoInk.red, 0);

    // The new row must start below all the light text of the earlier frame, so lines are added at
    // the bottom and not at the top.
    Engine::Log::Error("Could not load the scene");
    const Png withError = Frame();
    const int errorRows = DarkRows(withError);
    EXPECT_GT(errorRows, infoRows) << "one more row";
    const Ink ink = InkIn(withError, errorRows);
    EXPECT_GT(ink.red, 100);
    EXPECT_GT(ink.firstRedRow, infoInk.lastLightRow) << "the newest line is at the bottom";

    // Full: the overlay stops growing and stays in the top half.
    for (size_t i = 0; i < 2 * LogConsole::MAX_LINES; ++i) Engine::Log::Info("filler");
    // The filler is twice the limit, enough to push out the error and both earlier lines.
    const int fullRows = DarkRows(Frame());
    EXPECT_LT(fullRows, 1920 * 3 / 5);
    Engine::Log::Info("one more");
    EXPECT_EQ(DarkRows(Frame()), fullRows);
    EXPECT_EQ(InkIn(Frame(), fullRows).red, 0) << "the error has scrolled out";

    console.Toggle();
    EXPECT_EQ(DarkRows(Frame()), 0);
}

TEST_F(LogConsoleDrawing, VeryLongLineIsDrawn) {
    console.SetVisible(true);
    // The text is far wider than the canvas and ends in a two-byte UTF-8 character, so it mixes
    // one-byte and longer characters.
    Engine::Log::Error(std::string(5000, 'W') + "\xC3\xA9");
    EXPECT_GT(InkIn(Frame(), 100).red, 100);
}

}  // namespace
