#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Assets.h"

namespace Data {

class SettingsNode;

// Texts of the reminder notifications.
class NotificationSettings {
  public:
    static constexpr std::string_view NAME = "NotificationSettings";

    class NotificationDescription {
      public:
        NotificationDescription() = default;
        NotificationDescription(std::string id, std::string title, std::string message)
            : id_(std::move(id)), title_(std::move(title)), message_(std::move(message)) {}
        const std::string& Id() const { return id_; }
        const std::string& Title() const { return title_; }
        const std::string& Message() const { return message_; }

      private:
        std::string id_;
        std::string title_;
        std::string message_;
    };

    NotificationSettings() = default;
    NotificationSettings(std::vector<NotificationDescription> notifications,
                         std::vector<NotificationDescription> secondNotifications)
        : notifications_(std::move(notifications)), secondNotifications_(std::move(secondNotifications)) {}

    // Reads settings/NotificationSettings.json; titles and messages must not be empty. Throws
    // SettingsError otherwise or on a missing or malformed file.
    static std::shared_ptr<NotificationSettings> Load(Engine::Assets& assets);
    static std::shared_ptr<NotificationSettings> FromJson(const SettingsNode& root);

    // The fixed daily sequence, in order.
    const std::vector<NotificationDescription>& Notifications() const { return notifications_; }
    // The pool texts are drawn from.
    const std::vector<NotificationDescription>& SecondNotifications() const { return secondNotifications_; }

  private:
    std::vector<NotificationDescription> notifications_;
    std::vector<NotificationDescription> secondNotifications_;
};

}  // namespace Data
