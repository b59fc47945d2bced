/*
 * Plays the game through its own screen, reading the goal picture, the glass and the windows, and
 * answering with queued pointer presses. RunAutoplay calls BeforeFrame ahead of each engine frame;
 * it spots a scene load, counts the frame budget and ticks one of two coroutine runners. runner_
 * carries PlayLevel, started afresh by OnSceneLoaded for a game scene, while closer_ goes first
 * and shuts an interstitial or video window lying over the level. The routines share level_, whose
 * scene pointers are good for one scene, and give up through Fail. The NextLevel event turns
 * level_ into a record.
 */
#include "app/AutoPlayer.h"

#include <cmath>

#include "app/Game.h"
#include "blending/GoalView.h"
#include "blending/ProgressView.h"
#include "blending/SmoothieView.h"
#include "data/IngredientSettings.h"
#include "data/LevelSettings.h"
#include "data/UserData.h"
#include "game/GameContext.h"
#include "meta/HudViews.h"
#include "platform/backend/Backend.h"
#include "platform/backend/Loop.h"
#include "platform/engine/Log.h"
#include "platform/engine/Outside.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "results/CompleteWindowView.h"
#include "results/LevelFailWindowView.h"
#include "results/WinWindowView.h"
#include "selection/IngredientCarouselView.h"
#include "selection/IngredientItem.h"
#include "selection/TabsView.h"
#include "services/VideoWindowView.h"

namespace App {

using Data::GameEvent;
using Engine::Vec2;

namespace {

// Human timing, in seconds of game time.
constexpr float GAP_MIN = 0.25f, GAP_MAX = 0.6f;  // the pause after a release before the next pick
// Tap waits this long twice, before and after a small move, so the finger is down for six frames
// in all.
constexpr int TAP_HOLD_FRAMES = 3;                // a finger rests a few frames on a tap
constexpr float TAP_JITTER = 5.f;                 // canvas units a tap lands off the target's middle
constexpr double SCREEN_WAIT = 10.0;              // a screen that does not appear in this time is missing
constexpr double POUR_WAIT = 60.0;                // pouring one layer may take this long
constexpr double VIDEO_WAIT = 90.0;               // a rewarded video is waited out this long
constexpr int SETTLE_FRAMES = 6;                  // frames an object must keep its place to have arrived

// An object under an inactive parent counts as hidden too, and null is simply not visible.
bool Visible(const Engine::GameObject* o) {
    return o && o->ActiveInHierarchy();
}

// The middle of an object's rectangle on the canvas (its pivot may sit on an edge).
Vec2 Middle(const Engine::GameObject& o) {
    // With the pivot on the left edge, x = 0 and w = 100 give a local middle of 50; with a centred
    // pivot, x = -50 gives 0. The world matrix then carries that point to where a tap must land.
    const Engine::Rect r = o.LocalRect();
    return o.WorldMatrix().Apply({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
}

// Alpha is left out, so a stripe still matches its juice when the two differ in opacity alone.
bool SameColor(Engine::Color32 a, Engine::Color32 b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The percent of a counter such as "MATCH 87%": the first number in the text.
int NumberIn(const std::string& text) {
    // "MATCH 87%" goes 0, 8, 87 and stops at the percent sign; "87.5%" would also give 87. A text
    // without digits gives 0.
    int value = 0;
    bool seen = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            seen = true;
        } else if (seen) {
            break;
        }
    }
    return value;
}

}  // namespace

// ---- What the player reads off the screen ----

std::vector<SeenLayer> ReadGoalPicture(const Engine::Texture& picture) {
    // Walks up the middle column from row 0 and stops at the first fully transparent pixel. Each
    // layer's top is a share of the picture's height: with 100 rows, 0 to 29 red and 30 to 99
    // green, the tops are 0.30 and 1.0. Neighbouring stripes of one colour merge into a single
    // layer.
    std::vector<SeenLayer> layers;
    const int h = picture.Height(), x = picture.Width() / 2;
    for (int y = 0; y < h; ++y) {
        const Engine::Color32 c = picture.GetPixel32(x, y);
        if (c.a == 0) break;
        if (layers.empty() || !SameColor(layers.back().color, c)) layers.push_back({c, 0.f});
        layers.back().top = static_cast<float>(y + 1) / static_cast<float>(h);
    }
    return layers;
}

// Looks down the middle column from the top row, so the highest pixel with any alpha decides and
// gaps below it do not matter. In a picture 200 rows high, row 149 gives 150 / 200 = 0.75. The
// result lies between 0 and 1; FinishPouring relies on it never passing 1.
float ReadJuiceLevel(const Engine::Texture& picture) {
    const int x = picture.Width() / 2;
    for (int y = picture.Height() - 1; y >= 0; --y)
        if (picture.GetPixel32(x, y).a > 0)
            return static_cast<float>(y + 1) / static_cast<float>(picture.Height());
    return 0.f;
}

// ---- The level being played ----

// What the player knows of the level in front of it. Pointers into the scene are found afresh for
// every scene and never kept past it.
struct AutoPlayer::Level {
    int number = 0;
    // Counted up by BeforeFrame, including the frames spent closing an interstitial; it is both
    // checked against the budget and written to the record.
    long frames = 0;
    double startTime = 0.0;
    int drops = 0;
    int layers = 0;
    // Below zero until PassCompleteWindow has read the counter; RecordLevel writes 0 in that case.
    int shownPercent = -1;
    float threshold = 0.f;
    std::uint32_t coinsBeforeVideo = 0;
    bool watchedVideo = false;
    bool won = false;
    bool ended = false;  // NextLevel was dispatched
    // goal and goalIngredients run in parallel, bottom layer first: Begin adds one ingredient for
    // each stripe, and Pick and PourLayer use the same index into both.
    std::vector<SeenLayer> goal;
    std::vector<Data::IngredientPtr> goalIngredients;
    std::string step = "starting";  // what the player is doing, for the failure line

    Engine::Scene* scene = nullptr;
    DefaultNamespace::StartWindowView* start = nullptr;
    DefaultNamespace::Panel::Bottom::BottomPanelView* bottomPanel = nullptr;
    DefaultNamespace::TabsView* tabs = nullptr;
    DefaultNamespace::IngredientCarouselView* carousel = nullptr;
    DefaultNamespace::GoalView* goalView = nullptr;
    DefaultNamespace::ProgressView* progress = nullptr;
    DefaultNamespace::SmoothieView* glass = nullptr;
    DefaultNamespace::Window::Complete::CompleteWindowView* complete = nullptr;
    DefaultNamespace::Window::Win::WinWindowView* win = nullptr;
    DefaultNamespace::Window::Fail::LevelFailWindowView* fail = nullptr;
    std::shared_ptr<Data::IngredientSettings> ingredients;
    std::shared_ptr<Data::UserData> userData;

    // Gives null when the scene has no such component, which Begin checks before the level starts.
    template <class T>
    T* Find() const {
        return scene->Root().GetComponentInChildren<T>();
    }
};

// Nothing is started here: the runners are made on demand from BeforeFrame.
AutoPlayer::AutoPlayer(Game& game, Options options, std::function<void(const LevelRecord&)> onLevel)
    : game_(game), options_(options), onLevel_(std::move(onLevel)) {}

AutoPlayer::~AutoPlayer() {
    // Routines first: their frames point into this player.
    if (runner_) runner_->StopEverything();
    if (closer_) closer_->StopEverything();
    runner_.reset();
    closer_.reset();
}

Engine::Runtime& AutoPlayer::Runtime() const {
    return game_.Runtime();
}

// The first reason is kept and later ones are dropped, since a failed wait often makes the steps
// after it fail as well. Before a level exists the message names level 0. Routines test Failed()
// after awaiting a step that can end here.
void AutoPlayer::Fail(const std::string& why) {
    if (!failure_.empty()) return;
    failure_ = "level " + std::to_string(level_ ? level_->number : 0) + ": " + why;
    if (runner_) runner_->StopEverything();
    if (closer_) closer_->StopEverything();
}

// The order matters. A scene load is handled first, so no routine is resumed with pointers into
// the scene that has gone; then the budget is checked, and only then does a runner tick.
void AutoPlayer::BeforeFrame() {
    if (Done() || Failed()) return;
    if (Runtime().SceneLoads() != seenLoads_) {
        seenLoads_ = Runtime().SceneLoads();
        OnSceneLoaded();
    }
    // A frame budget per level (and for the wait for the game scene) turns a hang into a reason.
    const long frames = level_ ? ++level_->frames : ++waitingFrames_;
    // The frame that equals the budget is still played: with a budget of 1000, the 1001st frame
    // fails. The step text says where the level hung.
    if (frames > options_.frameBudget) {
        Fail(level_
                 ? "no end after " + std::to_string(options_.frameBudget) + " frames (" + level_->step + ")"
                 : "the game scene never appeared");
        return;
    }
    // An interstitial covers everything: the player closes it before it goes on with the level.
    if (!closer_ || !closer_->Count()) {
        // Looked up in the persistent scene, not the active one, and again on each frame when
        // nothing is being closed.
        const auto* network =
            Runtime().PersistentScene().Root().GetComponentInChildren<Sdk::LocalAdNetwork>();
        const bool interstitial = network && network->InterstitialShowing();
        if (interstitial || VideoWindowShowing()) {
            // Made on first use and kept across scene loads: OnSceneLoaded replaces runner_ but
            // leaves this runner alone.
            if (!closer_) closer_ = std::make_unique<Engine::RoutineRunner>(Runtime().Time());
            // With both showing, the interstitial is closed first; the video window is then found
            // on a later frame.
            closer_->Start(interstitial ? CloseInterstitial() : CloseVideoWindow(), this);
        }
    }
    // While something is being closed the level's routine is not ticked, so it cannot tap through
    // the cover, and it later resumes where it stood. Its deadlines are fixed points in game time
    // and are not moved back for the pause.
    if (closer_ && closer_->Count()) {
        closer_->Tick();
        return;
    }
    if (runner_) runner_->Tick();
}

// Taps the close button up to three times with half a second of game time after each. The ad is
// looked up anew before every tap, so one that has gone in the meantime ends the routine without a
// further tap.
Engine::Routine AutoPlayer::CloseInterstitial() {
    auto network = [this] {
        return Runtime().PersistentScene().Root().GetComponentInChildren<Sdk::LocalAdNetwork>();
    };
    co_await HumanGap();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto* ad = network();
        if (!ad || !ad->InterstitialShowing()) co_return;
        Engine::Log::Info("Autoplay: closing an interstitial");
        co_await TapObject(ad->InterstitialCloseObject());
        co_await Engine::WaitGameSeconds{0.5};
    }
    const auto* ad = network();
    if (ad && ad->InterstitialShowing()) Fail("the interstitial did not close");
}

// A window without a close button counts as not showing, so CloseVideoWindow can use CloseButton()
// unchecked. The pointer is for use at once: callers ask again after each wait.
const DefaultNamespace::Window::Video::VideoWindowView* AutoPlayer::VideoWindowShowing() const {
    const Engine::Scene* scene = Runtime().ActiveScene();
    const auto* window =
        scene ? scene->Root().GetComponentInChildren<DefaultNamespace::Window::Video::VideoWindowView>()
              : nullptr;
    return window && window->Visible() && window->CloseButton() ? window : nullptr;
}

// Works as CloseInterstitial does, with the window found again in the active scene for each of the
// three attempts.
Engine::Routine AutoPlayer::CloseVideoWindow() {
    co_await HumanGap();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto* window = VideoWindowShowing();
        if (!window) co_return;
        Engine::Log::Info("Autoplay: closing the video window");
        co_await TapObject(window->CloseButton()->Object());
        co_await Engine::WaitGameSeconds{0.5};
    }
    if (VideoWindowShowing()) Fail("the video window did not close");
}

void AutoPlayer::OnSceneLoaded() {
    // Whatever the player was doing belonged to the scene that has gone.
    if (runner_) runner_->StopEverything();
    // The old routines hold references into level_, so they must be stopped, as just above, before
    // level_ is reset or replaced below.
    runner_ = std::make_unique<Engine::RoutineRunner>(Runtime().Time());
    auto* context = game_.Context();
    waitingFrames_ = 0;
    if (!context) {
        level_.reset();  // the splash: wait for the game scene
        return;
    }
    level_ = std::make_unique<Level>();
    Level& l = *level_;
    l.scene = Runtime().ActiveScene();
    l.startTime = Runtime().Time().GameTime();
    l.ingredients = context->GetInjector().Get<Data::IngredientSettings>();
    l.userData = context->GetInjector().Get<Data::UserData>();
    l.number = l.userData->Level;
    if (const auto match = context->GetInjector().Get<Data::MatchSettings>())
        l.threshold = (*match)[static_cast<std::uint32_t>(l.number)].value_or(0.f);
    // Drops that counted and the end of the level's scene; the player only watches these.
    context->Dispatcher().AddObserver([this, &l](const Core::EventRecord& r) {
        // Both this observer and the routines write to the same Level: drops are counted here
        // while PlayLevel waits on the screen.
        if (r.type == GameEvent::JuiceSqueezed) ++l.drops;
        // The ended flag keeps a second NextLevel from recording the same level twice.
        if (r.type == GameEvent::NextLevel && !l.ended) {
            l.ended = true;
            RecordLevel();
        }
    });
    runner_->Start(PlayLevel(), this);
}

// Joins what the player saw (percent, layers, drops, result) with coins and hints from the saved
// state. The bar is kept to two decimals: a fill of 0.87346 becomes 8734.6, rounds to 8735 and is
// stored as 87.35.
void AutoPlayer::RecordLevel() {
    const Level& l = *level_;
    // The player reads the saved state as a person reads the screen: not the game's input.
    const Engine::OutsideReads::Aside aside;
    const auto saved = Data::UserData::Load(game_.Prefs());
    LevelRecord r;
    r.level = l.number;
    r.win = l.won;
    // A failed level's window shows the match it reached beside the threshold; the record keeps the
    // level's result, which carries 0 for a fail.
    r.percent = !l.won || l.shownPercent < 0 ? 0 : l.shownPercent;
    r.coins = saved->Coins;
    r.hints = saved->Hints;
    r.layers = l.layers;
    r.drops = l.drops;
    r.frames = l.frames;
    // Game time since the scene was loaded, so the start screen and the waits at the windows are
    // included.
    r.seconds = Runtime().Time().GameTime() - l.startTime;
    // The bar keeps the last match the tracker reported, also on a failed level.
    if (l.progress && l.progress->ProgressBar())
        r.bar = std::round(l.progress->ProgressBar()->fillAmount * 10000.0) / 100.0;
    r.threshold = l.threshold;
    // The comparison comes first because the coins are unsigned: 120 before and 170 after give 50,
    // while a smaller balance afterwards would wrap round to a huge number. Without a gain
    // videoCoins is left as it was.
    if (l.watchedVideo && saved->Coins > l.coinsBeforeVideo) r.videoCoins = saved->Coins - l.coinsBeforeVideo;
    records_.push_back(r);
    // PassResultWindow uses this count to decide which levels take the rewarded video, so it must
    // go up exactly once per level.
    ++finished_;
    if (onLevel_) onLevel_(r);
}

// ---- Small moves ----

Vec2 AutoPlayer::Jitter(Vec2 p, float amount) const {
    // Each axis is drawn on its own, so the points fill a square: with an amount of 5 a corner
    // lies about 7 units away.
    return {p.x + Engine::Random::Range(-amount, amount), p.y + Engine::Random::Range(-amount, amount)};
}

Engine::Routine AutoPlayer::Frames(int frames) {
    for (int i = 0; i < frames; ++i) co_await Engine::NextFrame{};
}

Engine::Routine AutoPlayer::HumanGap() {
    co_await Engine::WaitGameSeconds{Engine::Random::Range(GAP_MIN, GAP_MAX)};
}

// Presses, shifts slightly and lifts, as a finger does. The press is up to 5 units off on each
// axis and the move and lift up to 2 more, so a target needs about 7 units around its middle. The
// last frame gives the runtime time to handle the lift before the caller looks at the result.
Engine::Routine AutoPlayer::Tap(Vec2 at) {
    const Vec2 p = Jitter(at, TAP_JITTER);
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, p);
    co_await Frames(TAP_HOLD_FRAMES);
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Move, Jitter(p, 2.f));
    co_await Frames(TAP_HOLD_FRAMES);
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, Jitter(p, 2.f));
    co_await Engine::NextFrame{};
}

// The middle is taken once, before the press, so an object that is still sliding can be missed;
// callers use Settle first where a window or page moves in.
Engine::Routine AutoPlayer::TapObject(const Engine::GameObject& object) {
    co_await Tap(Middle(object));
}

// Rests two frames, then moves in six equal parts, one a frame. The last part has t = 1 and
// already lies on the end point, so the finger lifts where it stopped.
Engine::Routine AutoPlayer::Swipe(Vec2 from, Vec2 to) {
    constexpr int steps = 6;
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, from);
    co_await Frames(2);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        Runtime().QueuePointer(Engine::Runtime::PointerAction::Move,
                               {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        co_await Engine::NextFrame{};
    }
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, to);
    co_await Engine::NextFrame{};
}

// Whether the wait succeeded is asked again at the end, so a condition that comes true just at the
// deadline still counts. An empty text makes running out of time acceptable; FinishPouring uses
// that and checks the screen itself.
Engine::Routine AutoPlayer::WaitFor(std::function<bool()> done, double seconds, std::string what) {
    const double until = Runtime().Time().GameTime() + seconds;
    Engine::WaitUntil wait{[this, done, until] { return done() || Runtime().Time().GameTime() >= until; }};
    co_await wait;
    if (!done() && !what.empty()) Fail(what);
}

// Any change of place or horizontal scale sets the count back to zero, so an object that moves for
// 10 frames is settled after 16. There is no time limit here: one that never rests is ended by the
// frame budget in BeforeFrame.
Engine::Routine AutoPlayer::Settle(const Engine::GameObject& object) {
    Vec2 last = object.WorldPosition();
    float scale = object.LossyScale().x;
    for (int still = 0; still < SETTLE_FRAMES;) {
        co_await Engine::NextFrame{};
        const Vec2 now = object.WorldPosition();
        const float s = object.LossyScale().x;
        still = (now.x == last.x && now.y == last.y && s == scale) ? still + 1 : 0;
        last = now;
        scale = s;
    }
}

// ---- The level, step by step ----

Engine::Routine AutoPlayer::PlayLevel() {
    // Each step leaves the screen as the next one expects it, and a failed step ends the routine
    // before the next can act on a wrong screen.
    co_await Begin();
    if (Failed()) co_return;
    // The complete window can come up before every stripe is poured; the remaining layers are then
    // skipped.
    for (int i = 0; i < static_cast<int>(level_->goal.size()) && !Visible(&level_->complete->Object()); ++i) {
        co_await Pick(i);
        if (Failed()) co_return;
        co_await PourLayer(i);
        if (Failed()) co_return;
        co_await HumanGap();
        // Read a human pause after the lift, so it shows where the juice came to rest and not
        // where it stood when the finger went up. PourLayer has just added this entry.
        if (!pours_.empty()) pours_.back().settled = JuiceLevel();
    }
    co_await FinishPouring();
    if (Failed()) co_return;
    co_await PassCompleteWindow();
    if (Failed()) co_return;
    co_await PassResultWindow();
    if (Failed()) co_return;
    // The level's scene ends with NextLevel; the next scene restarts the player.
    level_->step = "waiting for the next level";
    // Keeps the routine suspended until OnSceneLoaded stops it. Should no scene follow, the frame
    // budget ends the run with the step set above.
    Engine::WaitUntil never{[] { return false; }};
    co_await never;
}

Engine::Routine AutoPlayer::Begin() {
    Level& l = *level_;
    l.step = "looking at the level";
    l.start = l.Find<DefaultNamespace::StartWindowView>();
    l.bottomPanel = l.Find<DefaultNamespace::Panel::Bottom::BottomPanelView>();
    l.tabs = l.Find<DefaultNamespace::TabsView>();
    l.carousel = l.Find<DefaultNamespace::IngredientCarouselView>();
    l.goalView = l.Find<DefaultNamespace::GoalView>();
    l.progress = l.Find<DefaultNamespace::ProgressView>();
    l.glass = l.Find<DefaultNamespace::SmoothieView>();
    l.complete = l.Find<DefaultNamespace::Window::Complete::CompleteWindowView>();
    l.win = l.Find<DefaultNamespace::Window::Win::WinWindowView>();
    l.fail = l.Find<DefaultNamespace::Window::Fail::LevelFailWindowView>();
    // The progress bar may be absent: RecordLevel tests it before use. The others are used without
    // a further check in the steps that follow.
    if (!l.bottomPanel || !l.tabs || !l.carousel || !l.goalView || !l.glass || !l.complete || !l.win ||
        !l.fail) {
        Fail("the game screen lacks the carousel, the glass, the goal or a result window");
        co_return;
    }
    // A start screen that is not up after these two frames is taken as absent, and the player goes
    // straight to the carousel.
    co_await Frames(2);
    if (Visible(&l.start->Object())) {
        l.step = "tapping the start screen";
        co_await HumanGap();
        co_await TapObject(l.start->Object());
        co_await WaitFor([&l] { return !Visible(&l.start->Object()); }, SCREEN_WAIT,
                         "the start screen stayed up");
        if (Failed()) co_return;
    }
    l.step = "waiting for the carousel";
    co_await WaitFor([&l] { return Visible(&l.bottomPanel->Object()); }, SCREEN_WAIT,
                     "the carousel never came up");
    if (Failed()) co_return;
    // Pick aims at cells and tabs by their place on screen, so the panel has to stop sliding
    // first.
    co_await Settle(l.bottomPanel->Object());

    // The goal picture: one stripe per layer, bottom first.
    l.step = "reading the goal";
    const auto* picture = l.goalView->Goal();
    if (!picture || !picture->texture) {
        Fail("no goal picture on screen");
        co_return;
    }
    l.goal = ReadGoalPicture(*picture->texture);
    l.layers = static_cast<int>(l.goal.size());
    if (l.goal.empty()) {
        Fail("the goal picture is empty");
        co_return;
    }
    // Each stripe's juice tells its ingredient.
    for (const auto& layer : l.goal) {
        // The search does not stop at the first match, so if two ingredients share a juice colour
        // the later one in the list is used. A colour with no match fails the level, since the
        // layer could not be picked.
        Data::IngredientPtr found;
        for (const auto& ingredient : l.ingredients->AllIngredients())
            if (ingredient && SameColor(ingredient->IngredientImage().JuiceColor().ToColor32(), layer.color))
                found = ingredient;
        if (!found) {
            Fail("no ingredient gives the goal's juice colour");
            co_return;
        }
        l.goalIngredients.push_back(found);
    }
    co_await HumanGap();
}

// Gets one layer's ingredient into the glass: finds its cell, opening tabs if needed, swipes to
// its page, buys it if it is locked, and taps it until the glass shows it.
Engine::Routine AutoPlayer::Pick(int layer) {
    Level& l = *level_;
    const Data::IngredientPtr ingredient = l.goalIngredients[static_cast<size_t>(layer)];
    const Data::IngredientType type = ingredient->IngredientType();
    const std::string name(Data::IngredientName(type));
    l.step = "looking for " + name;

    // The cell on screen that shows the ingredient, on the page it is on.
    auto findItem = [&l, type](int& page) -> DefaultNamespace::IngredientItem* {
        const auto& pages = l.carousel->Pages();
        for (size_t p = 0; p < pages.size(); ++p)
            for (auto* item : pages[p]->Ingredients())
                if (item && Visible(&item->Object()) && item->IngredientType() == type) {
                    page = static_cast<int>(p);
                    return item;
                }
        return nullptr;
    };
    // findItem sets the page only when it finds the cell, and it is run again after each tab,
    // because the pages on show may have changed.
    int page = -1;
    DefaultNamespace::IngredientItem* item = findItem(page);
    // Not in this tab: try the open tabs in turn.
    for (auto* tab : l.tabs->Tabs()) {
        if (item) break;
        if (tab->Locked()) continue;
        co_await TapObject(tab->Object());
        co_await Engine::WaitGameSeconds{0.3};
        co_await Settle(l.carousel->Object());
        item = findItem(page);
    }
    if (!item) {
        Fail(name + " is in no open tab");
        co_return;
    }
    // Swipe to its page: a drag across most of the carousel's width.
    const Vec2 middle = Middle(l.carousel->Object());
    const float reach = l.carousel->Object().Size().x * 0.32f;
    // The current page is read anew on every turn, so a swipe that did not take is repeated and
    // one that went too far is reversed. Eight turns bound the search.
    for (int turns = 0; turns < 8 && page != l.carousel->CurrentPageIndex(); ++turns) {
        // A later page is reached by dragging left. With the middle at 540 and a width of 1000,
        // reach is 320 and the finger goes from 860 to 220; an earlier page runs the other way.
        const float towards = page > l.carousel->CurrentPageIndex() ? -1.f : 1.f;
        const float y = middle.y + Engine::Random::Range(-30.f, 30.f);
        co_await Swipe({middle.x - towards * reach, y},
                       {middle.x + towards * reach, y + Engine::Random::Range(-8.f, 8.f)});
        co_await Engine::WaitGameSeconds{0.35};
        // The cell is tapped next, so it is the cell itself that must have stopped moving.
        co_await Settle(item->Object());
    }
    if (page != l.carousel->CurrentPageIndex()) {
        Fail("could not swipe to the page of " + name);
        co_return;
    }
    // A locked cell is bought first when the coins allow it.
    if (!item->IsAvailable()) {
        const std::uint32_t price = ingredient->Price();
        // Coins equal to the price are enough. Stopping here names the real cause; a tap that buys
        // nothing would show up only as a timeout.
        if (l.userData->Coins < price) {
            Fail("cannot afford " + name + " (price " + std::to_string(price) + ", coins " +
                 std::to_string(l.userData->Coins) + ")");
            co_return;
        }
        l.step = "buying " + name;
        co_await TapObject(item->Object());
        co_await WaitFor([item] { return item->IsAvailable(); }, SCREEN_WAIT,
                         "buying " + name + " did not unlock it");
        if (Failed()) co_return;
        co_await HumanGap();
    }
    // Select it: the glass shows the ingredient once it is chosen.
    l.step = "choosing " + name;
    // The choice is recognised by the glass holding the very same texture as the ingredient's
    // first sprite. An ingredient without sprites can therefore never count as chosen and fails
    // after three taps.
    const auto& frames = ingredient->Sprites();
    const Engine::TexturePtr shown = frames.empty() ? nullptr : frames.front();
    auto chosen = [&l, shown] { return shown && l.glass->IngredientImage()->texture == shown; };
    // No tap is made if the glass already shows the ingredient. Otherwise each tap has one second
    // of game time to take effect before the next.
    for (int attempt = 0; attempt < 3 && !chosen(); ++attempt) {
        co_await TapObject(item->Object());
        Engine::WaitUntil wait{[chosen, until = Runtime().Time().GameTime() + 1.0, this] {
            return chosen() || Runtime().Time().GameTime() >= until;
        }};
        co_await wait;
    }
    if (!chosen()) Fail("the glass never took " + name);
}

// Holds one press until the juice stands at the mark, the complete window is up or POUR_WAIT has
// passed. The finger is lifted in all three cases, so no press is left hanging, and only the last
// is a failure.
Engine::Routine AutoPlayer::Pour(float mark) {
    Level& l = *level_;
    l.step = "pouring up to " + std::to_string(static_cast<int>(std::lround(mark * 100.f))) + "%";
    auto level = [&l] {
        const auto& t = l.glass->Juice()->texture;
        return t ? ReadJuiceLevel(*t) : 0.f;
    };
    const Vec2 at = Jitter(Middle(l.glass->Object()), 20.f);
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, at);
    const double until = Runtime().Time().GameTime() + POUR_WAIT;
    Engine::WaitUntil full{[&, this] {
        return level() >= mark || Visible(&l.complete->Object()) || Runtime().Time().GameTime() >= until;
    }};
    co_await full;
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, Jitter(at, 2.f));
    co_await Engine::NextFrame{};
    if (level() < mark && !Visible(&l.complete->Object())) Fail("the juice never reached the mark");
}

// A glass that has no juice texture yet reads as empty.
float AutoPlayer::JuiceLevel() const {
    const auto& t = level_->glass->Juice()->texture;
    return t ? ReadJuiceLevel(*t) : 0.f;
}

// Pours one layer as the player model decides: in short presses, or in one long press that ends
// early, at the aim or a reaction time after it. What was drawn and what happened is kept in
// pours_.
Engine::Routine AutoPlayer::PourLayer(int layer) {
    Level& l = *level_;
    const PlayerModel& model = options_.player;
    const float top = l.goal[static_cast<size_t>(layer)].top;
    // The exact player draws nothing here and lifts in the very step the juice reaches the top.
    PouredLayer pour;
    pour.level = l.number;
    pour.top = top;
    // The aim is drawn from the juice already in the glass as well as the layer's top, so it must
    // be read before the press.
    pour.aim = model.DrawAim(top, JuiceLevel());
    if (model.shortPresses) {
        co_await PourInShortPresses(pour);
        pours_.push_back(pour);
        co_return;
    }
    pour.early = model.DrawEarlyLift().value_or(0.f);
    // Lifting early and reacting late exclude each other, and no reaction is drawn for an early
    // lift.
    const double reaction = pour.early > 0.f ? 0.0 : model.DrawReaction();
    l.step = "pouring up to " + std::to_string(static_cast<int>(std::lround(pour.aim * 100.f))) + "%";
    const Vec2 at = Jitter(Middle(l.glass->Object()), 20.f);
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, at);
    pour.presses = 1;
    const double until = Runtime().Time().GameTime() + POUR_WAIT;
    // With an aim of 0.50 and an early lift of 0.03 the finger goes up at 0.47; without one it
    // waits for 0.50 and then for the reaction time.
    const float lift = pour.aim - pour.early;
    Engine::WaitUntil reached{[&, this] {
        return JuiceLevel() >= lift || Visible(&l.complete->Object()) || Runtime().Time().GameTime() >= until;
    }};
    co_await reached;
    // The wait also ends on the complete window or the deadline, so the level is tested again
    // before reachedAt is set.
    if (JuiceLevel() >= lift) {
        pour.reachedAt = Runtime().Time().GameTime();
        // The finger goes up a reaction time after the eye saw the juice at the aim.
        if (reaction > 0.0) {
            // The 1e-9 absorbs rounding in the summed game time: reached at 10.0 with a reaction
            // of 0.2, a clock a hair under 10.2 still counts. Without it the lift could slip by a
            // whole frame.
            Engine::WaitUntil reacted{[&, this] {
                return Runtime().Time().GameTime() >= pour.reachedAt + reaction - 1e-9 ||
                       Visible(&l.complete->Object());
            }};
            co_await reacted;
        }
    }
    Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, Jitter(at, 2.f));
    pour.liftedAt = Runtime().Time().GameTime();
    pours_.push_back(pour);
    co_await Engine::NextFrame{};
    // A reachedAt still below zero means the lift mark was not seen. That is no failure when the
    // complete window ended the pour.
    if (pour.reachedAt < 0.0 && !Visible(&l.complete->Object())) Fail("the juice never reached the mark");
}

// Fills the layer by repeated taps and writes into the caller's pour, which stays alive because
// PourLayer is suspended on this routine. If the juice already stands at the aim, no tap is made.
Engine::Routine AutoPlayer::PourInShortPresses(PouredLayer& pour) {
    Level& l = *level_;
    const PlayerModel& model = options_.player;
    l.step =
        "tapping the glass up to " + std::to_string(static_cast<int>(std::lround(pour.aim * 100.f))) + "%";
    const double until = Runtime().Time().GameTime() + POUR_WAIT;
    // Taps until half of the last tap's rise would reach the aim.
    for (float rise = 0.f; JuiceLevel() + rise * 0.5f < pour.aim && !Visible(&l.complete->Object());) {
        // Tested between taps, so a glass that no longer fills ends the level with its own
        // message.
        if (Runtime().Time().GameTime() >= until) {
            Fail("the juice never reached the mark in short presses");
            co_return;
        }
        const float before = JuiceLevel();
        const double press = model.DrawPress(), pause = model.DrawPause();
        const Vec2 at = Jitter(Middle(l.glass->Object()), 20.f);
        Runtime().QueuePointer(Engine::Runtime::PointerAction::Down, at);
        ++pour.presses;
        co_await Engine::WaitGameSeconds{press};
        Runtime().QueuePointer(Engine::Runtime::PointerAction::Up, Jitter(at, 2.f));
        pour.liftedAt = Runtime().Time().GameTime();
        co_await Engine::WaitGameSeconds{pause};
        // Measured after the pause, so juice that arrives after the lift is included. With an aim
        // of 0.50, a level of 0.46 and a rise of 0.06, 0.49 calls for another tap; at 0.48 the sum
        // is 0.51 and tapping stops a little short.
        rise = JuiceLevel() - before;
    }
    // Stopping just short of the aim leaves reachedAt unset; that is accepted, as PourLayer
    // returns before its own check in this mode.
    if (JuiceLevel() >= pour.aim) pour.reachedAt = pour.liftedAt;
}

Engine::Routine AutoPlayer::FinishPouring() {
    Level& l = *level_;
    // Rounding can leave the match just short of complete: then the glass is filled to the brim.
    l.step = "waiting for the level to end";
    // Two seconds without the window are no failure here, hence the empty text. The mark of 2
    // passed to Pour below lies above the highest level that can be read, 1, so that press is held
    // until the window appears or POUR_WAIT runs out.
    co_await WaitFor([&l] { return Visible(&l.complete->Object()); }, 2.0, "");
    if (!Visible(&l.complete->Object())) co_await Pour(2.f);
}

Engine::Routine AutoPlayer::PassCompleteWindow() {
    Level& l = *level_;
    l.step = "waiting for the complete window";
    co_await WaitFor([&l] { return Visible(&l.complete->Object()); }, SCREEN_WAIT,
                     "the complete window never appeared");
    if (Failed()) co_return;
    co_await Settle(l.complete->Object());
    // The counter runs up while the poured glass fills; the player waits until it stands still.
    l.step = "watching the match counter";
    std::string last;
    // The text must stay the same for 15 frames in a row; a single change starts the count again,
    // so a counter still running is not read halfway.
    for (int still = 0; still < 15;) {
        co_await Engine::NextFrame{};
        const std::string& now = l.complete->Counter()->text;
        still = now == last ? still + 1 : 0;
        last = now;
    }
    l.shownPercent = NumberIn(last);
    co_await HumanGap();
    l.step = "tapping Next";
    // Either result window ends the loop. Each tap is given two seconds, so a slow window is not
    // tapped at again straight away.
    for (int attempt = 0; attempt < 3 && !Visible(&l.win->Object()) && !Visible(&l.fail->Object());
         ++attempt) {
        co_await TapObject(l.complete->NextButton()->Object());
        Engine::WaitUntil next{[&l, until = Runtime().Time().GameTime() + 2.0, this] {
            return Visible(&l.win->Object()) || Visible(&l.fail->Object()) ||
                   Runtime().Time().GameTime() >= until;
        }};
        co_await next;
    }
    if (!Visible(&l.win->Object()) && !Visible(&l.fail->Object()))
        Fail("neither the win nor the fail window appeared");
}

Engine::Routine AutoPlayer::PassResultWindow() {
    Level& l = *level_;
    // PassCompleteWindow has made sure that one of the two windows is up, so no win window means a
    // fail.
    l.won = Visible(&l.win->Object());
    if (!l.won) {
        l.step = "closing the fail window";
        co_await Settle(l.fail->Object());
        co_await HumanGap();
        co_await Close(l.fail->Object(), l.fail->ContinueButton()->Object(), "the fail window");
        co_return;
    }
    l.step = "looking at the win window";
    co_await Settle(l.win->Object());
    co_await HumanGap();
    // Every other level, a ready video is watched for the coins once more.
    const bool claimTurn = finished_ % 2 == 1;
    // finished_ counts the levels recorded before this one: 0 on the first, which skips the video,
    // and 1 on the second, which takes it if the button can be pressed.
    if (claimTurn && l.win->ClaimButton()->interactable) {
        l.step = "watching a rewarded video";
        const auto& window = l.win->Object();
        const Vec2 home = window.WorldPosition();
        // Taken before the tap, so that RecordLevel can tell the video's coins from those already
        // saved.
        l.coinsBeforeVideo = Data::UserData::Load(game_.Prefs())->Coins;
        l.watchedVideo = true;
        co_await TapObject(l.win->ClaimButton()->Object());
        // The window closes by itself once the video has answered.
        Engine::WaitUntil answered{[&window, home, until = Runtime().Time().GameTime() + VIDEO_WAIT, this] {
            return window.WorldPosition().y != home.y || Runtime().Time().GameTime() >= until;
        }};
        co_await answered;
        // The window has moved off, so Continue must not be tapped; PlayLevel goes on to wait for
        // the next scene.
        if (window.WorldPosition().y != home.y) co_return;
        // A video that never answers: the player moves on with Continue.
    }
    l.step = "tapping Continue";
    co_await Close(l.win->Object(), l.win->ContinueButton()->Object(), "the win window");
}

// Closing is recognised by any change in the window's height on screen, measured from where it
// stood at the call. Callers settle the window first, as its opening slide would otherwise pass
// for closing.
Engine::Routine AutoPlayer::Close(const Engine::GameObject& window, const Engine::GameObject& button,
                                  std::string what) {
    // A tap that did not take is tried again; once the window moves off, the level's scene ends.
    const Vec2 home = window.WorldPosition();
    for (int attempt = 0; attempt < 3; ++attempt) {
        co_await TapObject(button);
        Engine::WaitUntil moved{[&window, home, until = Runtime().Time().GameTime() + 2.0, this] {
            return window.WorldPosition().y != home.y || Runtime().Time().GameTime() >= until;
        }};
        co_await moved;
        if (window.WorldPosition().y != home.y) co_return;
    }
    Fail(what + " stayed up after three taps on Continue");
}

// ---- The run ----

int RunAutoplay(Engine::Backend& backend, Game& game, int levels, const PlayerModel& model, std::ostream& out,
                std::ostream& err) {
    // Runs until the player is done or has failed, or the game asks to quit. Returns 0 for a
    // finished run, 1 for a closed window, 3 for a failed player and the game's own code after a
    // quit request. Each record is flushed as its own line, so finished levels are already written
    // if the run stops later.
    AutoPlayer::Options options;
    options.levels = levels;
    options.player = model;
    AutoPlayer player(game, options, [&out](const LevelRecord& r) { out << r.ToJson() << std::endl; });
    auto& runtime = game.Runtime();
    while (!player.Done() && !player.Failed() && !runtime.QuitRequested()) {
        if (!backend.PumpEvents(runtime)) {
            err << "blendora: autoplay: the window was closed after " << player.LevelsFinished()
                << " levels\n";
            return 1;
        }
        // Comes before Frame, so the pointer actions queued here are waiting when the engine runs
        // its frame.
        player.BeforeFrame();
        if (player.Failed()) break;
        runtime.Frame(backend.FrameSeconds());
        Engine::ShowFrame(backend, runtime);
    }
    // Asked before the failure, so a game that wants to quit decides the exit code even if the
    // player failed as well.
    if (runtime.QuitRequested()) return runtime.ExitCode();
    if (player.Failed()) {
        err << "blendora: autoplay: " << player.Failure() << "\n";
        return 3;
    }
    return 0;
}

}  // namespace App
