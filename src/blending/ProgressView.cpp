/*
 * Shows the level number and the match meter. On registration the mediator subscribes to progress,
 * then paints the level, an empty bar and, if the settings hold a match for this level, the
 * winning mark. After that, progress events repaint the bar and the percent.
 */
#include "blending/ProgressView.h"

#include <algorithm>
#include <string>

#include "blending/TextPattern.h"
#include "platform/engine/SceneReader.h"

namespace DefaultNamespace {

using Data::GameEvent;

void ProgressView::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    level_ = &reader.Ref<Engine::Text>(fields, "_levelText");
    progressBar_ = &reader.Ref<Engine::Image>(fields, "_progressBar");
    threshold_ = reader.OptionalObject(fields, "_threshold");
    matchText_ = reader.OptionalRef<Engine::Text>(fields, "_matchText");
}

void ProgressView::UpdateLevel(int level) {
    level_->text = FormatPattern(LEVEL_PATTERN, std::to_string(level));
}

void ProgressView::UpdateProgressBar(float progress) {
    progressBar_->fillAmount = progress;
    if (!matchText_) return;
    // As the tracker counts it: capped at 100, the fraction dropped.
    const int percent = static_cast<int>(std::clamp(progress * 100.f, 0.f, 100.f));
    // A progress of 0.759 reads 75 and 1.2 reads 100, while the bar is handed the raw value.
    matchText_->text = FormatPattern(MATCH_PATTERN, std::to_string(percent));
}

void ProgressView::UpdateThreshold(float share) {
    if (!threshold_) return;
    // Both x anchors go to the same share, so 0.8 pins the mark at four fifths of its parent's
    // width; the y anchors keep their scene values.
    const float x = std::clamp(share, 0.f, 1.f);
    threshold_->rect.anchorMin = {x, threshold_->rect.anchorMin.y};
    threshold_->rect.anchorMax = {x, threshold_->rect.anchorMax.y};
}

void ProgressMediator::OnRegister() {
    Listen<GameEvent::ProgressUpdate>(this, &ProgressMediator::OnProgressUpdate);
    view->UpdateLevel(userData_->Level);
    view->UpdateProgressBar(0.f);
    if (const auto match = (*matchSettings_)[userData_->Level]) view->UpdateThreshold(*match);
}

void ProgressMediator::OnProgressUpdate(float progress) {
    view->UpdateProgressBar(progress);
}

}  // namespace DefaultNamespace
