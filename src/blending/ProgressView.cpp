/*
 * Displays the level number and the match progress. Registration sets both to their starting
 * values, after which ProgressUpdate events move only the bar; Load must have bound the text and
 * image by then.
 */
#include "blending/ProgressView.h"

#include <string>

#include "blending/TextPattern.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

using Data::GameEvent;

void ProgressView::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    level_ = &reader.Ref<Engine::Text>(fields, "_levelText");
    progressBar_ = &reader.Ref<Engine::Image>(fields, "_progressBar");
}

void ProgressView::UpdateLevel(int level) {
    level_->text = FormatPattern(LEVEL_PATTERN, std::to_string(level));
}

void ProgressView::UpdateProgressBar(float progress) {
    progressBar_->fillAmount = progress;
}

void ProgressMediator::OnRegister() {
    Listen<GameEvent::ProgressUpdate>(this, &ProgressMediator::OnProgressUpdate);
    // Read once here, so a win that raises the level leaves this text alone until a mediator
    // registers again.
    view->UpdateLevel(userData_->Level);
    view->UpdateProgressBar(0.f);
}

void ProgressMediator::OnProgressUpdate(float progress) {
    view->UpdateProgressBar(progress);
}

}  // namespace DefaultNamespace
