#include "services/ReviewManager.h"

#include "platform/engine/Runtime.h"

void ReviewManager::Inject(Core::Injector& in) {
    Dispatcher = &in.Dispatcher();
    userData_ = in.Get<Data::UserData>();
    adsConfig_ = in.Get<Data::AdsConfig>();
    urlOpener_ = in.Get<Engine::Runtime>()->GetService<Sdk::UrlOpener>();
}

void ReviewManager::Init() {
    Dispatcher->AddListener(Data::GameEvent::LevelComplete, this, &ReviewManager::OnLevelCompleted);
}

void ReviewManager::Dispose() {
    if (Dispatcher) Dispatcher->RemoveListener(Data::GameEvent::LevelComplete, this, &ReviewManager::OnLevelCompleted);
}

void ReviewManager::OnLevelCompleted(const Core::EventRecord& e) {
    const auto* result = std::any_cast<Data::LevelComplete>(&e.data);
    if (!result || !result->Win()) return;
    if (adsConfig_->BannerMinLevel() != static_cast<int>(userData_->Level) + 1) return;
    if (urlOpener_) urlOpener_->Open(STORE_URL + Sdk::AppIdentifier());
}
