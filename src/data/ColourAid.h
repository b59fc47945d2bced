#pragma once
#include <cstdint>

#include "platform/engine/Signal.h"

namespace Storage {
class PreferenceStore;
}

namespace Data {

// The colour aid switch of the settings window: when on, the smoothie pictures show each layer's
// ingredient icon beside the layer and the juice in the glass carries a faint pattern per
// ingredient, so layers can be told apart without seeing their colours. It is kept in the
// preference store under a key of its own, apart from the saved state, and saved at once.
class ColourAid {
  public:
    static constexpr const char* KEY = "COLOUR_AID";

    // Off and kept nowhere (a level played without a preference store).
    ColourAid() = default;
    // Reads the stored switch; nothing stored (or no store) is off.
    explicit ColourAid(Storage::PreferenceStore* store);

    bool On() const { return on_; }
    // Sets, saves and announces the switch. False when the store refused the write (the switch
    // still changes for this run).
    bool Set(bool on);

    // Raised with the new state after every Set.
    Engine::Signal<bool> OnChange;

  private:
    Storage::PreferenceStore* store_ = nullptr;
    bool on_ = false;
};

}  // namespace Data
