/*
 * Opens the store page after one particular win. Inject supplies the dispatcher that Init
 * subscribes to, and Dispose ends the subscription.
 */
#include "services/ReviewManager.h"

#include "platform/engine/Runtime.h"

void ReviewManager::Inject(Core::Injector& in) {
    Dispatcher = &in.Dispatcher();
    userData_ = in.Get<Data::UserData>();
    adsConfig_ = in.Get<Data::AdsConfig>();
    urlOpener_ = in.Get<Engine::Runtime>()->GetService<Sdk::UrlOpener>();
}

void ReviewManager::Init() {
    subscriptions_.Clear();
    subscriptions_.Listen<Data::GameEvent::LevelComplete>(*Dispatcher, this,
                                                          &ReviewManager::OnLevelCompleted);
}

void ReviewManager::Dispose() {
    subscriptions_.Clear();
}

void ReviewManager::OnLevelCompleted(const Data::LevelComplete& result) {
    if (!result.Win()) return;
    // With BannerMinLevel 5, only a win while the saved level is 4 passes.
    if (adsConfig_->BannerMinLevel() != static_cast<int>(userData_->Level) + 1) return;
    // Without a URL opener the win passes silently.
    if (urlOpener_) urlOpener_->Open(STORE_URL + Sdk::AppIdentifier());
}
