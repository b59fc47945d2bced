/*
 * Writes a whole number of millilitres into a mark's label, doing nothing while no label is bound.
 */
#include "blending/Mark.h"

#include "blending/TextPattern.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

void Mark::UpdateMl(int ml) {
    if (ml_) ml_->text = FormatPattern(ML_PATTERN, std::to_string(ml));
}

void Mark::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    ml_ = &reader.Ref<Engine::Text>(fields, "_ml");
}

// Passes the label through the clone map so that a cloned mark writes to its own text and not to
// the source's.
void Mark::RemapReferences(const Engine::CloneMap& map) {
    ml_ = map.Remap(ml_);
}

}  // namespace DefaultNamespace
