/*
 * Registers the result windows in two steps: first the component types under the names given here,
 * then the pairing of each window view with its mediator.
 */
#include "results/ResultsFeature.h"

#include "results/CompleteWindowView.h"
#include "results/LevelFailWindowView.h"
#include "results/Star.h"
#include "results/WinWindowView.h"

namespace DefaultNamespace {

void RegisterResults(Core::FeatureRegistry& features) {
    features.Component<Window::Complete::CompleteWindowView>("CompleteWindowView")
        .Component<Window::Win::WinWindowView>("WinWindowView")
        .Component<Window::Fail::LevelFailWindowView>("LevelFailWindowView")
        .Component<Window::Win::Star>("Star");
    // Star has no pair here because it runs by itself from Start and talks to no mediator.
    features.View<Window::Complete::CompleteWindowView, Window::Complete::CompleteWindowMediator>()
        .View<Window::Win::WinWindowView, Window::Win::WinWindowMediator>()
        .View<Window::Fail::LevelFailWindowView, Window::Fail::LevelFailWindowMediator>();
}

}  // namespace DefaultNamespace
