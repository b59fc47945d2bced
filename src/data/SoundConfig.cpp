/*
 * Builds a table of clip paths by game event from the sound settings record and answers look-ups
 * in it. Loading opens the record by name, and FromJson turns each entry's event number and clip
 * into a setting. A look-up then scans the entries in stored order.
 */
#include "data/SoundConfig.h"

#include "data/SettingsReader.h"

namespace Data {

std::shared_ptr<SoundConfig> SoundConfig::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME), assets);
}

namespace {
Data::GameEvent ReadGameEvent(const SettingsNode& node) {
    const std::int64_t value = node.Int<std::int32_t>();
    if (const auto e = GameEventFromInt(value)) return *e;
    node.Fail("unknown GameEvent value " + std::to_string(value));
}
}  // namespace

std::shared_ptr<SoundConfig> SoundConfig::FromJson(const SettingsNode& root, const Engine::Assets& assets) {
    std::string smoothie = root["_smoothieSound"].Clip(assets);
    std::vector<SoundSetting> settings;
    for (const SettingsNode& e : root["_soundSettings"].Elements())
        settings.emplace_back(ReadGameEvent(e["_gameEvent"]), e["_audioClip"].Clip(assets));
    return std::make_shared<SoundConfig>(std::move(smoothie), std::move(settings));
}

const std::string& SoundConfig::operator[](Data::GameEvent gameEvent) const {
    // Static because a miss returns a reference, which must stay valid after the call.
    static const std::string none;
    for (const SoundSetting& s : soundSettings_)
        if (s.GameEvent() == gameEvent) return s.AudioClip();
    return none;
}

}  // namespace Data
