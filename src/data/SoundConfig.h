#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/GameEvent.h"
#include "platform/engine/Assets.h"

namespace Data {

class SettingsNode;

// Sound effects by game event. A clip is a path under the assets folder ("sounds/click.wav");
// an empty path is no clip.
class SoundConfig {
  public:
    static constexpr std::string_view NAME = "SoundConfig";

    class SoundSetting {
      public:
        SoundSetting() = default;
        SoundSetting(Data::GameEvent gameEvent, std::string audioClip)
            : gameEvent_(gameEvent), audioClip_(std::move(audioClip)) {}
        Data::GameEvent GameEvent() const { return gameEvent_; }
        const std::string& AudioClip() const { return audioClip_; }

      private:
        Data::GameEvent gameEvent_ = Data::GameEvent::Click;
        std::string audioClip_;
    };

    SoundConfig() = default;
    SoundConfig(std::string smoothieSound, std::vector<SoundSetting> settings)
        : smoothieSound_(std::move(smoothieSound)), soundSettings_(std::move(settings)) {}

    // Reads settings/SoundConfig.json; events are stored by number. Throws SettingsError on a
    // missing or malformed file; a clip file that does not exist is logged.
    static std::shared_ptr<SoundConfig> Load(Engine::Assets& assets);
    static std::shared_ptr<SoundConfig> FromJson(const SettingsNode& root, const Engine::Assets& assets);

    // The squeeze sound.
    const std::string& SmoothieSound() const { return smoothieSound_; }
    const std::vector<SoundSetting>& SoundSettings() const { return soundSettings_; }

    // The clip of the first entry for this event; empty when none.
    const std::string& operator[](Data::GameEvent gameEvent) const;

  private:
    std::string smoothieSound_;
    std::vector<SoundSetting> soundSettings_;
};

}  // namespace Data
