#pragma once
#include <memory>
#include <string>

#include "core/framework/Subscriptions.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/Attribution.h"

namespace DefaultNamespace {

// An object of the game scene: connects to the install-attribution service on the first frame
// and again on every return of the app from pause, and carries custom events (the
// cross-promotion window's click). Events before the first connect are dropped.
class AttributionController : public Engine::Component {
  public:
    // The API key comes from the AttributionConfig settings asset.
    std::string ApiKey;

    void TrackEvent(const std::string& eventName);
    bool Ready() const { return instance != nullptr; }

    void Start() override;
    void OnDestroy() override;

    std::shared_ptr<Sdk::AttributionInstance> instance;

  private:
    void Connect();
    void OnApplicationPause(bool paused);
    Core::Subscriptions subscriptions_;
};

// An object of the game scene: starts the social service and reports the app's activation.
class SocialSdkBootstrap : public Engine::Component {
  public:
    void Awake() override;
};

}  // namespace DefaultNamespace
