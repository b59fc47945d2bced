#pragma once
#include "platform/engine/Texture.h"

namespace Data {

// The two smoothie pictures of a level, shared through the context: the goal (painted by the goal
// display) and what was poured (painted by the glass). Both start empty; the result windows read them.
class GoalTextureStorage {
  public:
    Engine::TexturePtr GoalTexture;
    Engine::TexturePtr ProgressTexture;
};

}  // namespace Data
