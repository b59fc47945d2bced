/*
 * Turns game events into clips on one audio player. The mediator looks up the clip in its sound
 * config and hands it to the view, which forwards it to the player chosen in Awake. Muting follows
 * the Sound flag in the user data.
 */
#include "services/SoundSource.h"

#include "platform/engine/Runtime.h"

namespace Sounds {

using Data::GameEvent;

void SoundSource::Awake() {
    Engine::Runtime& runtime = GetRuntime();
    audioSource_ = runtime.GetService<Media::AudioPlayer>();
    if (!audioSource_) {
        // own_ holds only this fallback; a player from the runtime is borrowed and must not be
        // deleted here.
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
    // Awake must have run by now: without a player the view ignores this call and the saved mute
    // setting is lost.
    view->SetActiveState(userData_->Sound);
    Listen<GameEvent::Click>(this, &SoundMediator::OnClick);
    Listen<GameEvent::IngredientBought>(this, &SoundMediator::OnIngredientBought);
    Listen<GameEvent::LevelWin>(this, &SoundMediator::OnLevelWin);
    Listen<GameEvent::LevelFailed>(this, &SoundMediator::OnLevelFailed);
    Listen<GameEvent::RouletteWon>(this, &SoundMediator::OnRouletteWon);
    Listen<GameEvent::JuiceSqueezed>(this, &SoundMediator::OnJuiceSqueezed);
    Listen<GameEvent::LevelComplete>(this, &SoundMediator::OnStop);
    Listen<GameEvent::AllBlobDestroyed>(this, &SoundMediator::OnStop);
    Listen<GameEvent::SoundClick>(this, &SoundMediator::OnSoundClick);
}

void SoundMediator::OnJuiceSqueezed() {
    // IsPlaying is true for whatever clip is sounding, so a squeeze during another sound is
    // dropped, not queued.
    if (!view->IsPlaying()) view->Play(soundConfig_->SmoothieSound());
}

}  // namespace Sounds
