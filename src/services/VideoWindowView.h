#pragma once
#include <memory>
#include <string>

#include "core/framework/Mediation.h"
#include "core/framework/Subscriptions.h"
#include "data/CrossPromotionConfig.h"
#include "platform/engine/Components.h"
#include "platform/media/VideoPlayer.h"
#include "services/ConfigController.h"

namespace Engine {
class Runtime;
}

namespace DefaultNamespace::Window::Video {

// The cross-promotion window: plays a promoted app's cached video into a texture, shows the app's
// name, and opens its store page when the video is tapped. It stays hidden until the video has
// been prepared; the close button hides it.
class VideoWindowView : public Core::View {
  public:
    void Show(const VideoData& videoData);
    void Hide();
    void OnPlayClick();
    void OnPrepareComplete(Media::VideoPlayer* videoPlayer);

    bool Visible() const { return _container && _container->ActiveSelf(); }
    const std::string& Url() const { return _url; }
    const std::string& Id() const { return _id; }
    Media::VideoPlayer* Player() const { return _videoPlayer; }
    const Engine::Button* CloseButton() const { return closeButton_; }
    // The picture the video is drawn into; null until the window first shows.
    const Engine::TexturePtr& VideoTexture() const { return _texture; }

    // Scene fields: "_image" (Image), "_name" (Text), "_container" (the window's body),
    // "_videoPlayer" (VideoPlayer), "_playButton" and "_closeButton" (Buttons), "_textureSize" [w, h].
    void Load(const nlohmann::ordered_json& fields, Engine::SceneReader& reader) override;
    void Awake() override;
    void OnDestroy() override;

  private:
    Engine::Image* _image = nullptr;
    Engine::TexturePtr _texture;
    Engine::Text* _name = nullptr;
    Engine::GameObject* _container = nullptr;
    Media::VideoPlayer* _videoPlayer = nullptr;
    Engine::Button* playButton_ = nullptr;
    Engine::Button* closeButton_ = nullptr;
    // The buttons' and the player's notifications; cleared when the view ends.
    Core::Subscriptions subscriptions_;
    Core::Subscriptions prepared_;
    int textureWidth_ = 320;
    int textureHeight_ = 320;
    std::string _url;
    std::string _id;
};

// Shows the next promoted app when a level ends.
class VideoWindowMediator : public Core::MediatorOf<VideoWindowView> {
  public:
    void Inject(Core::Injector& in);
    void OnRegister() override;

  private:
    void OnLevelComplete();
    std::shared_ptr<Data::CrossPromotionConfig> config_;
    Engine::Runtime* runtime_ = nullptr;
};

}  // namespace DefaultNamespace::Window::Video
