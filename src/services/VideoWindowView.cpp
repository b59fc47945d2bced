/*
 * Shows a promoted app's video when a level is completed. The mediator asks the shared
 * ConfigController for a random entry and passes it to the view, which points the video player at
 * the file and waits. The window opens only in the player's prepare callback, and a tap on it
 * leads to the entry's store link. Load must fill the scene references before Awake connects the
 * buttons.
 */
#include "services/VideoWindowView.h"

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneReader.h"
#include "platform/sdk/System.h"
#include "services/AdNetworkController.h"
#include "services/AttributionController.h"

namespace DefaultNamespace::Window::Video {

void VideoWindowView::Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) {
    _image = &reader.Ref<Engine::Image>(fields, "_image");
    _name = &reader.Ref<Engine::Text>(fields, "_name");
    _container = &reader.RequiredObject(fields, "_container");
    _videoPlayer = &reader.Ref<Media::VideoPlayer>(fields, "_videoPlayer");
    playButton_ = &reader.Ref<Engine::Button>(fields, "_playButton");
    closeButton_ = &reader.Ref<Engine::Button>(fields, "_closeButton");
    if (fields.contains("_textureSize")) {
        const Engine::Vec2 size = reader.Vec2Value(fields.at("_textureSize"), "_textureSize");
        // Checked before the rounding below, so the lower bound of 2 still leaves a side of at
        // least 2.
        if (size.x < 2 || size.y < 2 || size.x > Media::VideoPlayer::MAX_SIDE ||
            size.y > Media::VideoPlayer::MAX_SIDE)
            reader.Fail("_textureSize", "must lie between 2 and 2048");
        // Clearing the lowest bit makes each side even: 321 becomes 320, while 320 stays. Without
        // the field both sides keep their default of 320.
        textureWidth_ = static_cast<int>(size.x) & ~1;
        textureHeight_ = static_cast<int>(size.y) & ~1;
    }
}

void VideoWindowView::Awake() {
    if (playButton_) subscriptions_.Connect(playButton_->onClick, this, &VideoWindowView::OnPlayClick);
    if (closeButton_) subscriptions_.Connect(closeButton_->onClick, this, &VideoWindowView::Hide);
}

void VideoWindowView::OnDestroy() {
    subscriptions_.Clear();
    prepared_.Clear();
}

void VideoWindowView::Show(const VideoData& videoData) {
    // Made when the window first shows: most levels never show it, and its pixels are large.
    if (!_texture) {
        _texture = std::make_shared<Engine::Texture>(textureWidth_, textureHeight_);
        _texture->name = "VideoWindowTexture";
    }
    _image->texture = _texture;
    _name->text = videoData.name;
    _url = videoData.url();
    _id = videoData.id;
    _videoPlayer->targetTexture = _texture;
    // A second Show before the first video is ready drops the old connection, so one completion is
    // handled once. Connecting comes before Prepare so that a completion reported during that call
    // is not missed.
    prepared_.Clear();
    prepared_.Connect(_videoPlayer->prepareCompleted, this, &VideoWindowView::OnPrepareComplete);
    _videoPlayer->url = videoData.path;
    _videoPlayer->Prepare();
}

void VideoWindowView::OnPrepareComplete(Media::VideoPlayer* videoPlayer) {
    _container->SetActive(true);
    // Each Show is good for one opening: a later completion from the same player does not bring
    // the window back.
    prepared_.Clear();
    videoPlayer->Play();
}

void VideoWindowView::OnPlayClick() {
    auto* attribution = GetScene().Root().GetComponentInChildren<AttributionController>();
    // Tracked before the link is checked, so a tap with a refused link is counted too. An id of
    // "abc" is sent as "cross_abc"; with no attribution component, or one not ready, only the
    // tracking is skipped.
    if (attribution && attribution->Ready()) attribution->TrackEvent("cross_" + _id);
    // The link comes from the remote list: only store pages (https or market) are opened.
    if (!Sdk::IsStoreLink(_url)) {
        Engine::Log::Error("Video ad " + _id + ": store link refused");
        return;
    }
    if (auto* opener = GetRuntime().GetService<Sdk::UrlOpener>()) opener->Open(_url);
}

void VideoWindowView::Hide() {
    _container->SetActive(false);
    if (_videoPlayer) _videoPlayer->Pause();
}

void VideoWindowMediator::Inject(Core::Injector& in) {
    config_ = in.Get<Data::CrossPromotionConfig>();
    // A plain pointer: the mediator uses the runtime but does not keep it alive.
    runtime_ = in.Get<Engine::Runtime>().get();
}

void VideoWindowMediator::OnRegister() {
    Listen<Data::GameEvent::LevelComplete>(this, &VideoWindowMediator::OnLevelComplete);
    // A failed list request is tried again when the ad network next reports a rewarded video ready.
    ConfigController::Instance(*runtime_).Init(
        *config_, &Ads::AdNetworkController::Instance(*runtime_).OnRewardedStateChanged);
}

void VideoWindowMediator::OnLevelComplete() {
    const auto pick = ConfigController::Instance(*runtime_).GetRandomData();
    // With nothing to promote the window is left as it is.
    if (!pick) return;
    view->Show(*pick);
}

}  // namespace DefaultNamespace::Window::Video
