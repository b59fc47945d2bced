#pragma once
#include <memory>
#include <string>

#include "core/framework/Mediation.h"
#include "data/SoundConfig.h"
#include "data/UserData.h"
#include "platform/media/AudioPlayer.h"

namespace Sounds {

// The scene's one audio source over the engine's audio player (the runtime's Media::AudioPlayer;
// a silent recording player when the run has none). The sound stops when the scene ends.
class SoundSource : public Core::View {
  public:
    bool IsPlaying() const { return audioSource_ && audioSource_->IsPlaying(); }
    // Muted while inactive; a muted source goes on playing silently.
    void SetActiveState(bool active);
    void Play(const std::string& clip);
    void Stop();

    Media::AudioPlayer* AudioSource() const { return audioSource_; }

    void Awake() override;
    void OnDestroy() override;

  private:
    Media::AudioPlayer* audioSource_ = nullptr;
    std::unique_ptr<Media::AudioPlayer> own_;
};

// Plays the sound of each game event through the scene's source; the squeeze sound keeps going
// without restarting while juice flows.
class SoundMediator : public Core::MediatorOf<SoundSource> {
  public:
    void Inject(Core::Injector& in);
    void OnRegister() override;

  private:
    void PlayFor(Data::GameEvent gameEvent) { view->Play((*soundConfig_)[gameEvent]); }
    void OnClick() { PlayFor(Data::GameEvent::Click); }
    void OnIngredientBought() { PlayFor(Data::GameEvent::IngredientBought); }
    void OnLevelWin() { PlayFor(Data::GameEvent::LevelWin); }
    void OnLevelFailed() { PlayFor(Data::GameEvent::LevelFailed); }
    void OnRouletteWon() { PlayFor(Data::GameEvent::RouletteWon); }
    void OnJuiceSqueezed();
    void OnStop() { view->Stop(); }
    void OnSoundClick() { view->SetActiveState(userData_->Sound); }

    std::shared_ptr<Data::UserData> userData_;
    std::shared_ptr<Data::SoundConfig> soundConfig_;
};

}  // namespace Sounds
