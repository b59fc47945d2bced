#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/LevelRecord.h"
#include "app/PlayerModel.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Texture.h"

namespace Engine {
class Backend;
class GameObject;
class Runtime;
}  // namespace Engine

namespace DefaultNamespace::Window::Video {
class VideoWindowView;
}

namespace App {

class Game;

// One goal layer as the goal picture shows it: its juice colour and the fill level of its top.
struct SeenLayer {
    Engine::Color32 color;
    float top = 0.f;
};
// The layers of a goal picture, bottom first: runs of equal rows, up to the first empty row.
std::vector<SeenLayer> ReadGoalPicture(const Engine::Texture& picture);
// How full a juice picture is: the share of rows up to its topmost painted one (0 when empty).
float ReadJuiceLevel(const Engine::Texture& picture);

// A built-in player that plays through the real screens as a person would: it looks at what is on
// screen and acts only through pointer input. It taps the start screen, finds each goal ingredient
// in the carousel (tabs, page swipes), buys it when it is locked and affordable, holds the glass until
// the juice it sees reaches the layer's mark, pauses like a person (a few hundred milliseconds drawn
// from the seeded random source), taps Next, Claim (every other level, when a video is ready) or
// Continue, and closes interstitials. A level that cannot be finished ends the run with a reason.
class AutoPlayer {
  public:
    struct Options {
        int levels = 1;
        // Frames a level may take before the run is given up (about ten minutes at 60 Hz).
        long frameBudget = 60L * 60L * 10L;
        // How it pours: the exact player unless a model is named.
        PlayerModel player = PlayerModel::Named("exact").value();
    };

    // One poured layer as the player saw it, for tests of the models.
    struct PouredLayer {
        int level = 0;
        float top = 0.f;          // the layer's top on the goal picture
        float aim = 0.f;          // where the player meant to stop
        float early = 0.f;        // how far under the aim the finger went up early (0: it did not)
        double reachedAt = -1.0;  // game time the juice it saw reached the aim (-1: never)
        double liftedAt = 0.0;    // game time the finger went up (the last press's, for short presses)
        int presses = 0;
        float settled = -1.f;  // the juice level once the drops in flight had landed (-1: not seen)
    };

    AutoPlayer(Game& game, Options options, std::function<void(const LevelRecord&)> onLevel);
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    // Looks at the screen and queues this frame's pointer input. Call once before every engine tick.
    void BeforeFrame();

    bool Done() const { return finished_ >= options_.levels; }
    bool Failed() const { return !failure_.empty(); }
    // "level 3: the win window never appeared"
    const std::string& Failure() const { return failure_; }
    int LevelsFinished() const { return finished_; }
    const std::vector<LevelRecord>& Records() const { return records_; }
    const std::vector<PouredLayer>& Pours() const { return pours_; }

  private:
    struct Level;
    void OnSceneLoaded();
    void Fail(const std::string& why);
    void RecordLevel();

    Engine::Routine PlayLevel();
    Engine::Routine CloseInterstitial();
    // A cross-promotion video covers the level's end: closed like any other window.
    Engine::Routine CloseVideoWindow();
    const DefaultNamespace::Window::Video::VideoWindowView* VideoWindowShowing() const;
    Engine::Routine Begin();
    Engine::Routine Pick(int layer);
    Engine::Routine Pour(float mark);
    // One goal layer, poured as the player model does.
    Engine::Routine PourLayer(int layer);
    Engine::Routine PourInShortPresses(PouredLayer& pour);
    float JuiceLevel() const;
    Engine::Routine FinishPouring();
    Engine::Routine PassCompleteWindow();
    Engine::Routine PassResultWindow();
    // Taps `button` until `window` starts to move off.
    Engine::Routine Close(const Engine::GameObject& window, const Engine::GameObject& button,
                          std::string what);
    Engine::Routine Tap(Engine::Vec2 at);
    Engine::Routine TapObject(const Engine::GameObject& object);
    Engine::Routine Swipe(Engine::Vec2 from, Engine::Vec2 to);
    Engine::Routine HumanGap();
    Engine::Routine Frames(int frames);
    // Waits until `done` holds; fails the run with `what` when it has not after `seconds`.
    Engine::Routine WaitFor(std::function<bool()> done, double seconds, std::string what);
    // Waits until `object` has kept its place for a few frames (its entry animation is over).
    Engine::Routine Settle(const Engine::GameObject& object);

    Engine::Vec2 Jitter(Engine::Vec2 p, float amount) const;
    Engine::Runtime& Runtime() const;

    Game& game_;
    Options options_;
    std::function<void(const LevelRecord&)> onLevel_;
    std::unique_ptr<Engine::RoutineRunner> runner_;
    std::unique_ptr<Engine::RoutineRunner> closer_;  // closes interstitials; the level waits meanwhile
    std::unique_ptr<Level> level_;
    int seenLoads_ = -1;
    long waitingFrames_ = 0;
    int finished_ = 0;
    std::string failure_;
    std::vector<LevelRecord> records_;
    std::vector<PouredLayer> pours_;
};

// Runs the game with the player until it has finished `levels` levels: one JSON line per finished
// level on `out`, a one-line reason on `err` when a level cannot be finished. Headless it runs as
// fast as the processor allows on the virtual clock; in a window at the display's speed. Returns the
// exit code: 0 done, 4 a level could not be finished, or the engine's own failure code.
int RunAutoplay(Engine::Backend& backend, Game& game, int levels, const PlayerModel& player,
                std::ostream& out, std::ostream& err);

}  // namespace App
