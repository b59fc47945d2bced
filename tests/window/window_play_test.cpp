// The real window build, played from outside as a person plays it: pointer presses through the X
// server's test extension, pictures of the screen, and the saved state read back with SQLite.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/Renderer.h"
#include "support/BuildPaths.h"
#include "support/TempDir.h"
#include "support/XDriver.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::ScreenImage;
using TestSupport::ScreenRect;
using Rgb = TestSupport::ScreenImage::Rgb;

// A copy of the baked assets (links, except the settings folder) in which the local ad network
// always fills, always shows and holds nothing back, so that the interstitial after a level is
// there to close.
void AssetsWithSureAds(const std::string& into) {
    const fs::path from = BLENDORA_TEST_ASSETS;
    for (const auto& entry : fs::directory_iterator(from)) {
        if (entry.path().filename() == "settings") continue;
        fs::create_directory_symlink(entry.path(), fs::path(into) / entry.path().filename());
    }
    fs::create_directory(fs::path(into) / "settings");
    for (const auto& entry : fs::directory_iterator(from / "settings")) {
        const fs::path to = fs::path(into) / "settings" / entry.path().filename();
        if (entry.path().filename() != "AdNetworkSettings.json") {
            fs::create_symlink(entry.path(), to);
            continue;
        }
        std::ifstream in(entry.path());
        nlohmann::ordered_json ads = nlohmann::ordered_json::parse(in);
        ads["_interstitialFillRate"] = 1.0;
        ads["_interstitialShowFailRate"] = 0.0;
        // No pacing: the first level's end may show one.
        for (const char* key : {"_interstitialPacingSeconds", "_interstitialAfterRewardedSeconds",
                                "_interstitialStartDelaySeconds"})
            if (ads.contains(key)) ads[key] = 0;
        std::ofstream(to) << ads.dump(2);
    }
}

std::string SavedState(const std::string& dataDir) {
    sqlite3* db = nullptr;
    std::string text;
    if (sqlite3_open_v2((dataDir + "/prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'PREFS'", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return text;
}

// The centre on the reference canvas (1080 x 1920, y up) of the object at `path` in the game
// scene's layout file, as the engine places anchored rectangles.
std::pair<float, float> LayoutCentre(const std::string& path) {
    std::ifstream in(std::string(BLENDORA_TEST_ASSETS) + "/scenes/game.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    float x0 = 0, y0 = 0, w = 1080, h = 1920;  // the parent's rectangle
    const nlohmann::json* list = &scene.at("objects");
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        const nlohmann::json* found = nullptr;
        for (const auto& o : *list)
            if (o.value("name", "") == name) found = &o;
        if (!found) return {-1.f, -1.f};
        const auto& r = found->at("rect");
        auto pair = [&](const char* key, float a, float b) {
            return r.contains(key) ? std::pair<float, float>{r[key][0].get<float>(), r[key][1].get<float>()}
                                   : std::pair<float, float>{a, b};
        };
        const auto [amx, amy] = pair("anchorMin", 0.5f, 0.5f);
        const auto [aMx, aMy] = pair("anchorMax", 0.5f, 0.5f);
        const auto [px, py] = pair("pivot", 0.5f, 0.5f);
        const auto [posx, posy] = pair("pos", 0.f, 0.f);
        const auto [sx, sy] = pair("size", 100.f, 100.f);
        const float minX = x0 + amx * w, minY = y0 + amy * h, maxX = x0 + aMx * w, maxY = y0 + aMy * h;
        const float width = maxX - minX + sx, height = maxY - minY + sy;
        const float pivotX = minX + (maxX - minX) * px + posx, pivotY = minY + (maxY - minY) * py + posy;
        x0 = pivotX - width * px;
        y0 = pivotY - height * py;
        w = width;
        h = height;
        if (end == path.size()) break;
        list = &found->at("children");
        start = end + 1;
    }
    return {x0 + w * 0.5f, y0 + h * 0.5f};
}

int Distance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class WindowPlay : public ::testing::Test {
  protected:
    // Points of the 1080 x 1920 reference canvas (y up) where the game's layout puts things.
    struct CanvasPoint {
        float x, y;
    };
    static constexpr CanvasPoint TAP_TO_PLAY{540, 330};
    static constexpr CanvasPoint GLASS{540, 1000};
    static constexpr CanvasPoint INGREDIENT{540, 1460};
    // Where the juice falls: from under the ingredient to the foot of the empty glass.
    static constexpr CanvasPoint STREAM_TOP_LEFT{470, 1330};
    static constexpr CanvasPoint STREAM_BOTTOM_RIGHT{610, 900};
    static constexpr CanvasPoint GLASS_FOOT{540, 800};
    static constexpr CanvasPoint GOAL_FOOT{135, 1240};
    static constexpr CanvasPoint NEXT{540, 490};
    static constexpr CanvasPoint CONTINUE{540, 438};
    static constexpr CanvasPoint INTERSTITIAL_CLOSE{975, 1735};
    static constexpr CanvasPoint INTERSTITIAL_BODY{540, 700};
    static constexpr CanvasPoint SETTINGS{965, 1294};
    static constexpr CanvasPoint SETTINGS_PANEL{540, 900};
    static constexpr CanvasPoint LEVEL_TEXT{540, 1835};
    static constexpr CanvasPoint BESIDE_WINDOWS{40, 960};
    // The carousel's row of cells, and the gold of the hint ring around the hinted one.
    static constexpr float CELL_ROW_FROM = 200, CELL_ROW_TO = 420;
    static constexpr Rgb HINT_GOLD{255, 226, 122};

    void SetUp() override {
        ASSERT_FALSE(server.Display().empty()) << server.Error();
        driver = std::make_unique<TestSupport::XDriver>(server.Display());
        ASSERT_TRUE(driver->Connected()) << "no X test extension on " << server.Display();
        AssetsWithSureAds(assets.Path());
        if (const char* keep = std::getenv("BLENDORA_WINDOW_SHOTS")) shotDir = keep;
    }

    // Where a canvas point is on the X screen.
    std::pair<int, int> Screen(CanvasPoint p) const {
        const Engine::CanvasViewport v = Engine::CanvasViewport::Fit(window.width, window.height);
        const Engine::Vec2 out = v.ToOutput({p.x, p.y});
        return {window.x + static_cast<int>(out.x), window.y + static_cast<int>(out.y)};
    }
    int Pixels(float canvasUnits) const {
        return std::max(1, static_cast<int>(canvasUnits *
                                            Engine::CanvasViewport::Fit(window.width, window.height).scale));
    }
    Rgb MeanAround(const ScreenImage& shot, CanvasPoint p, float halfW, float halfH) const {
        const auto [x, y] = Screen(p);
        return shot.Mean(x - Pixels(halfW), y - Pixels(halfH), 2 * Pixels(halfW), 2 * Pixels(halfH));
    }
    // A person's tap: a few pixels off the aimed point, held briefly.
    void Tap(CanvasPoint p) {
        const auto [x, y] = Screen(p);
        jitter = (jitter + 3) % 7;
        driver->Tap(x + jitter - 3, y + 3 - jitter, 0.09);
    }
    ScreenImage Shot(const std::string& name) {
        ScreenImage shot = driver->Screenshot();
        Keep(shot, name);
        return shot;
    }
    void Keep(const ScreenImage& shot, const std::string& name) {
        const std::string dir = shotDir.empty() ? shots.Path() : shotDir;
        shot.SavePng(dir + "/" + std::to_string(++shotCount) + "-" + name + ".png");
    }
    // Waits for the screen to show what `condition` looks for; keeps the picture it saw last.
    ScreenImage WaitFor(const std::string& name, const std::function<bool(const ScreenImage&)>& condition,
                        double seconds = 90.0) {
        ScreenImage last;
        const bool seen = driver->WaitForScreen(condition, last, seconds);
        Keep(last, name);
        EXPECT_TRUE(seen) << "the screen never showed: " << name << " (last picture kept as " << shotCount
                          << ")";
        return last;
    }
    // The same, once the button at `button` has come to rest (a window slides and grows in before
    // its buttons take taps): it looks the same in two pictures in a row.
    ScreenImage WaitForButton(const std::string& name, CanvasPoint button,
                              const std::function<bool(const ScreenImage&)>& condition) {
        Rgb previous{-100, -100, -100};
        return WaitFor(name, [&](const ScreenImage& s) {
            const Rgb now = MeanAround(s, button, 100, 30);
            const bool still = Distance(now, previous) <= 2;
            previous = now;
            return condition(s) && still;
        });
    }
    // The centre of the hinted cell: the middle of the hint ring's gold in the carousel's row.
    bool FindHintedCell(const ScreenImage& shot, int& cellX, int& cellY) const {
        const int from = Screen({0, CELL_ROW_TO}).second, to = Screen({0, CELL_ROW_FROM}).second;
        long sumX = 0, sumY = 0, count = 0;
        for (int y = from; y < to; y += 2)
            for (int x = window.x; x < window.x + window.width; x += 2)
                if (Distance(shot.At(x, y), HINT_GOLD) <= 14) {
                    sumX += x;
                    sumY += y;
                    ++count;
                }
        if (count < 40) return false;
        cellX = static_cast<int>(sumX / count);
        cellY = static_cast<int>(sumY / count);
        return true;
    }

    TestSupport::XServer server{1280, 2000};
    std::unique_ptr<TestSupport::XDriver> driver;
    TestSupport::TempDir data, assets, shots, logs;
    std::string shotDir;
    ScreenRect window;
    int shotCount = 0;
    int jitter = 0;
};

TEST_F(WindowPlay, AFirstLevelPlayedWithThePointerFromStartScreenToTheNextLevelAndTheSettings) {
    TestSupport::DisplayProgram game(
        {BLENDORA_BINARY, "--data-dir", data.Path(), "--assets", assets.Path(), "--seed", "11"},
        server.Display(), logs.File("out.txt"), logs.File("err.txt"));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(driver->WaitForWindow("Blendora", window, 120.0)) << "the game's window never showed";

    // The start screen: its green button waits for a tap.
    auto startShown = [&](const ScreenImage& s) {
        const Rgb c = MeanAround(s, TAP_TO_PLAY, 120, 30);
        return c.g > 150 && c.g > c.r + 40 && c.g > c.b + 40;
    };
    WaitFor("start-screen", startShown);
    Tap(TAP_TO_PLAY);

    // The carousel comes up with the hint ring around the first goal ingredient; it is tapped once
    // it has come to rest (the same cell in two pictures in a row).
    int cellX = -1, cellY = -1;
    const ScreenImage carousel = WaitFor("hinted-cell", [&](const ScreenImage& s) {
        int x = 0, y = 0;
        if (startShown(s) || !FindHintedCell(s, x, y)) return false;
        const bool still = std::abs(x - cellX) <= Pixels(12) && std::abs(y - cellY) <= Pixels(12);
        cellX = x;
        cellY = y;
        return still;
    });
    const Rgb emptyGlass = MeanAround(carousel, GLASS_FOOT, 40, 20);
    const Rgb goalColour = MeanAround(carousel, GOAL_FOOT, 30, 20);
    const Rgb besideBefore = MeanAround(carousel, BESIDE_WINDOWS, 15, 100);
    const Rgb icon = carousel.Mean(cellX - Pixels(50), cellY - Pixels(50), Pixels(100), Pixels(100));
    const Rgb overGlassBefore = MeanAround(carousel, INGREDIENT, 60, 60);
    driver->Tap(cellX + 2, cellY - 1, 0.1);

    // The chosen ingredient stands over the glass (its picture, larger): the glass takes presses now.
    WaitFor("ingredient-chosen", [&](const ScreenImage& s) {
        const Rgb now = MeanAround(s, INGREDIENT, 60, 60);
        return Distance(now, overGlassBefore) > 25 && Distance(now, icon) < 60;
    });

    // Hold the glass: juice of the goal's colour runs from under the ingredient into the glass.
    // Let go, and after a moment look at the juice in it.
    {
        const auto [x, y] = Screen(GLASS);
        driver->MoveTo(x, y);
        const auto held = std::chrono::steady_clock::now();
        driver->Press();
        const auto [left, top] = Screen(STREAM_TOP_LEFT);
        const auto [right, bottom] = Screen(STREAM_BOTTOM_RIGHT);
        // One stream: juice on nearly every row from under the ingredient to the glass, not a few
        // drops with air between them. Only that part of the screen is taken while the finger
        // is down, so a slow machine does not hold the glass longer than a person would.
        const ScreenRect streamBox{left, top, right - left, bottom - top};
        ScreenImage part;
        const bool stream = driver->WaitForScreen(
            streamBox,
            [&](const ScreenImage& s) {
                int rows = 0;
                for (int y = top; y < bottom; ++y)
                    if (s.Count(left, y, right - left, 1, goalColour, 30) >= 3) ++rows;
                return rows >= (bottom - top) * 8 / 10;
            },
            part, 30.0);
        Shot("pouring");
        EXPECT_TRUE(stream) << "the juice never ran as one stream from the spout into the glass";
        // Held for a good second and a half, longer on a slow machine: until the juice covers the
        // glass's foot.
        std::this_thread::sleep_until(held + std::chrono::milliseconds(1800));
        const auto [footX, footY] = Screen(GLASS_FOOT);
        const ScreenRect footBox{footX - Pixels(40), footY - Pixels(20), 2 * Pixels(40), 2 * Pixels(20)};
        EXPECT_TRUE(driver->WaitForScreen(
            footBox,
            [&](const ScreenImage& s) {
                return Distance(MeanAround(s, GLASS_FOOT, 40, 20), emptyGlass) > 30;
            },
            part, 30.0))
            << "no juice came to the glass's foot";
        driver->Release();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // a person's pause after letting go
    const ScreenImage poured = Shot("juice-after-hold");
    const Rgb juice = MeanAround(poured, GLASS_FOOT, 40, 20);
    EXPECT_LE(Distance(juice, goalColour), 60)
        << "juice " << juice.r << "," << juice.g << "," << juice.b << " against the goal's " << goalColour.r
        << "," << goalColour.g << "," << goalColour.b;

    // Hold again until the level ends: the complete window comes over a dimmed play screen.
    {
        const auto [x, y] = Screen(GLASS);
        driver->MoveTo(x, y);
        driver->Press();
    }
    auto dimmed = [&](const ScreenImage& s) {
        const Rgb now = MeanAround(s, BESIDE_WINDOWS, 15, 100);
        return now.r < besideBefore.r * 0.8 && now.g < besideBefore.g * 0.8 && now.b < besideBefore.b * 0.8;
    };
    auto nextButton = [&](const ScreenImage& s) {
        const Rgb c = MeanAround(s, NEXT, 120, 25);
        return c.g > 140 && c.g > c.b + 40;
    };
    WaitForButton("complete-window", NEXT, [&](const ScreenImage& s) { return dimmed(s) && nextButton(s); });
    driver->Release();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Tap(NEXT);

    // The win window: its blue Continue button; the backdrop stays dimmed.
    auto continueButton = [&](const ScreenImage& s) {
        const Rgb c = MeanAround(s, CONTINUE, 110, 20);
        return !nextButton(s) && c.b > 180 && c.b > c.r + 60;
    };
    WaitForButton("win-window", CONTINUE,
                  [&](const ScreenImage& s) { return dimmed(s) && continueButton(s); });
    Tap(CONTINUE);

    // The interstitial: a full-screen placeholder that the X closes.
    auto interstitial = [&](const ScreenImage& s) {
        return Distance(MeanAround(s, INTERSTITIAL_BODY, 100, 100), Rgb{0xF4, 0xEB, 0xD0}) <= 6;
    };
    WaitForButton("interstitial", INTERSTITIAL_CLOSE, interstitial);
    Tap(INTERSTITIAL_CLOSE);

    // Level 2: the level header reads another number, and no window dims the screen.
    const ScreenImage level2 = WaitFor("level-2", [&](const ScreenImage& s) {
        return !interstitial(s) && !dimmed(s) &&
               Distance(MeanAround(s, BESIDE_WINDOWS, 15, 100), besideBefore) < 20;
    });
    {
        const auto [x, y] = Screen(LEVEL_TEXT);
        const int w = Pixels(300), h = Pixels(40);
        int changed = 0, text = 0;
        for (int yy = y - h; yy < y + h; ++yy)
            for (int xx = x - w; xx < x + w; ++xx) {
                const Rgb a = carousel.At(xx, yy), b = level2.At(xx, yy);
                if (a.r < 110 || b.r < 110) ++text;
                if (Distance(a, b) > 80) ++changed;
            }
        EXPECT_GT(text, 200) << "no dark header text where the level number is";
        EXPECT_GT(changed, 60) << "the level header reads as it did on level 1";
    }

    // The settings window opens over a dimmed screen and closes again (its X where the layout
    // puts it).
    const auto [closeX, closeY] = LayoutCentre("GameRoot/SettingsWindow/Panel/Close");
    ASSERT_GT(closeX, 0.f) << "no settings window's Close in the layout";
    const CanvasPoint settingsClose{closeX, closeY};
    Tap(SETTINGS);
    WaitFor("settings-open", [&](const ScreenImage& s) {
        return dimmed(s) && Distance(MeanAround(s, SETTINGS_PANEL, 100, 40),
                                     MeanAround(level2, SETTINGS_PANEL, 100, 40)) > 30;
    });
    Tap(settingsClose);
    WaitFor("settings-closed", [&](const ScreenImage& s) {
        return !dimmed(s) && Distance(MeanAround(s, SETTINGS_PANEL, 100, 40),
                                      MeanAround(level2, SETTINGS_PANEL, 100, 40)) < 20;
    });

    // Escape quits; the saved state says level 2 with the level's coins.
    driver->Key("Escape");
    EXPECT_EQ(game.Wait(60.0), 0) << "the game did not quit cleanly on Escape";
    const std::string saved = SavedState(data.Path());
    ASSERT_FALSE(saved.empty()) << "no saved state in " << data.Path();
    const auto state = nlohmann::json::parse(saved);
    EXPECT_EQ(state.at("Level").get<int>(), 2);
    EXPECT_GT(state.at("Coins").get<int>(), 100) << "a won level pays coins";
}

}  // namespace
