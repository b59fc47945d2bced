/*
 * Connects the app to the install-attribution and social SDKs as the scene starts. The attribution
 * side loads its key once, connects, and connects again whenever a pause ends; tracked events go
 * to the instance the latest connect returned. The social side shares no state with it.
 */
#include "services/AttributionController.h"

#include "data/CrossPromotionConfig.h"
#include "data/SettingsReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/sdk/Social.h"

namespace DefaultNamespace {

void AttributionController::Start() {
    try {
        ApiKey = Data::AttributionConfig::Load(GetRuntime().GetAssets())->ApiKey();
    } catch (const std::exception& e) {
        // A failed load leaves ApiKey as it was, and while it is empty Connect returns before
        // asking for an instance.
        Engine::Log::Error(e.what());
    }
    subscriptions_.Connect(GetRuntime().ApplicationPause, this, &AttributionController::OnApplicationPause);
    Connect();
}

void AttributionController::OnDestroy() {
    // Stops pause reports from reaching a destroyed component.
    subscriptions_.Clear();
}

void AttributionController::Connect() {
    auto* sdk = GetRuntime().GetService<Sdk::Attribution>();
    if (!sdk || ApiKey.empty()) return;
    instance = sdk->GetInstance(ApiKey);
    if (instance) instance->Connect();
}

void AttributionController::OnApplicationPause(bool paused) {
    if (!paused) Connect();
}

void AttributionController::TrackEvent(const std::string& eventName) {
    if (instance) instance->TrackEvent(eventName);
}

void SocialSdkBootstrap::Awake() {
    auto* sdk = GetRuntime().GetService<Sdk::Social>();
    if (!sdk) return;
    if (sdk->IsInitialized()) {
        sdk->ActivateApp();
        return;
    }
    // The service outlives the scene; the callback finds the service again rather than this object.
    Engine::Runtime* runtime = &GetRuntime();
    // The callback receives no result, so success is read back from IsInitialized before the
    // activation is reported.
    sdk->Init([runtime] {
        auto* s = runtime->GetService<Sdk::Social>();
        if (s && s->IsInitialized())
            s->ActivateApp();
        else
            Engine::Log::Info("Failed to Initialize the Social SDK");
    });
}

}  // namespace DefaultNamespace
