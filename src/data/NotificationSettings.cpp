/*
 * Turns a settings document into the two lists of reminder texts, reading both by the same rules
 * and failing on the first bad entry, before any object is built.
 */
#include "data/NotificationSettings.h"

#include "data/SettingsReader.h"

namespace Data {

std::shared_ptr<NotificationSettings> NotificationSettings::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME));
}

std::shared_ptr<NotificationSettings> NotificationSettings::FromJson(const SettingsNode& root) {
    const auto readList = [](const SettingsNode& list) {
        std::vector<NotificationDescription> out;
        // An empty `_id` is accepted, while an empty title or message throws.
        for (const SettingsNode& e : list.Elements())
            out.emplace_back(e["_id"].String(), e["_title"].NonEmptyString(), e["_message"].NonEmptyString());
        return out;
    };
    auto notifications = readList(root["_notifications"]);
    auto second = readList(root["_secondNotifications"]);
    return std::make_shared<NotificationSettings>(std::move(notifications), std::move(second));
}

}  // namespace Data
