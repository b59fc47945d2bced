#include "services/SoundSource.h"

#include "platform/engine/Runtime.h"

namespace Sounds {

using Data::GameEvent;

void SoundSource::Awake() {
    Engine::Runtime& runtime = GetRuntime();
    audioSource_ = runtime.GetService<Media::AudioPlayer>();
    if (!audioSource_) {
        own_ = std::make_unique<Media::RecordingAudioPlayer>(runtime.GetAssets(), runtime.Time());
        audioSource_ = own_.get();
    }
}

void SoundSource::OnDestroy() {
    Stop();
}

void SoundSource::SetActiveState(bool active) {
    if (audioSource_) audioSource_->SetMute(!active);
}

void SoundSource::Play(const std::string& clip) {
    if (audioSource_) audioSource_->Play(clip);
}

void SoundSource::Stop() {
    if (audioSource_) audioSource_->Stop();
}

void SoundMediator::Inject(Core::Injector& in) {
    userData_ = in.Get<Data::UserData>();
    soundConfig_ = in.Get<Data::SoundConfig>();
}

void SoundMediator::OnRegister() {
    view->SetActiveState(userData_->Sound);
    dispatcher->AddListener(GameEvent::Click, this, &SoundMediator::OnClick);
    dispatcher->AddListener(GameEvent::IngredientBought, this, &SoundMediator::OnIngredientBought);
    dispatcher->AddListener(GameEvent::LevelWin, this, &SoundMediator::OnLevelWin);
    dispatcher->AddListener(GameEvent::LevelFailed, this, &SoundMediator::OnLevelFailed);
    dispatcher->AddListener(GameEvent::RouletteWon, this, &SoundMediator::OnRouletteWon);
    dispatcher->AddListener(GameEvent::JuiceSqueezed, this, &SoundMediator::OnJuiceSqueezed);
    dispatcher->AddListener(GameEvent::LevelComplete, this, &SoundMediator::OnStop);
    dispatcher->AddListener(GameEvent::AllBlobDestroyed, this, &SoundMediator::OnStop);
    dispatcher->AddListener(GameEvent::SoundClick, this, &SoundMediator::OnSoundClick);
}

void SoundMediator::OnRemove() {
    dispatcher->RemoveListener(GameEvent::Click, this, &SoundMediator::OnClick);
    dispatcher->RemoveListener(GameEvent::IngredientBought, this, &SoundMediator::OnIngredientBought);
    dispatcher->RemoveListener(GameEvent::LevelWin, this, &SoundMediator::OnLevelWin);
    dispatcher->RemoveListener(GameEvent::LevelFailed, this, &SoundMediator::OnLevelFailed);
    dispatcher->RemoveListener(GameEvent::RouletteWon, this, &SoundMediator::OnRouletteWon);
    dispatcher->RemoveListener(GameEvent::JuiceSqueezed, this, &SoundMediator::OnJuiceSqueezed);
    dispatcher->RemoveListener(GameEvent::LevelComplete, this, &SoundMediator::OnStop);
    dispatcher->RemoveListener(GameEvent::AllBlobDestroyed, this, &SoundMediator::OnStop);
    dispatcher->RemoveListener(GameEvent::SoundClick, this, &SoundMediator::OnSoundClick);
}

void SoundMediator::OnJuiceSqueezed() {
    if (!view->IsPlaying()) view->Play(soundConfig_->SmoothieSound());
}

}  // namespace Sounds
