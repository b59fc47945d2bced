// Compiled by CTest with one CASE at a time: case 0 must build, every other case must be refused
// by the dispatcher with its own message.
#include <cstdint>
#include <string>

#include "core/framework/EventDispatcher.h"

namespace {
struct Listener {
    void OnPercent(std::uint8_t) {}
    void OnText(const std::string&) {}
    void OnNothing() {}
};
}  // namespace

void Check(Core::EventDispatcher& d, Listener& l) {
    using Data::GameEvent;
#if CASE == 0
    d.Dispatch<GameEvent::LevelWin>(std::uint8_t{80});
    d.Dispatch<GameEvent::GlassUpdate>(std::string("glass"));
    d.Dispatch<GameEvent::LevelFailed>();
    d.AddListener<GameEvent::LevelWin>(&l, &Listener::OnPercent);
    d.AddListener<GameEvent::LevelWin>(&l, &Listener::OnNothing);
#elif CASE == 1
    d.Dispatch<GameEvent::LevelWin>(80);  // an int, not the byte LevelWin carries
#elif CASE == 2
    d.Dispatch<GameEvent::LevelFailed>(true);  // LevelFailed carries nothing
#elif CASE == 3
    d.Dispatch<GameEvent::LevelWin>();  // the percent is missing
#elif CASE == 4
    d.AddListener<GameEvent::LevelWin>(&l, &Listener::OnText);  // the listener wants a string
#endif
    (void)d;
    (void)l;
}
