#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/framework/Subscriptions.h"
#include "data/CrossPromotionConfig.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Signal.h"
#include "platform/net/HttpClient.h"

namespace Engine {
class Runtime;
}

namespace DefaultNamespace {

// One promoted app of the remote list.
struct VideoData {
    std::string id;    // also the name of its video file
    std::string name;  // shown under the video
    std::string v;     // the video's URL
    std::string s;     // store link on platforms other than Android
    std::string m;     // store link on Android
    std::string path;  // the local video file, set when the list is processed
    // The store link of the running platform.
    const std::string& url() const;
};

struct VideoAds {
    std::vector<VideoData> ads;
};

// The cross-promotion list for the whole run: fetched once from the configured server (waiting
// for the network; after a failed attempt, again when a rewarded video next becomes available),
// its videos cached in the data folder, and the next app to show picked in turn by id.
//
// The list is untrusted: it must fit the size cap and the nesting cap; an entry whose id is not a
// plain file name, or whose video link is not https (http only for a server on this machine), is
// skipped; videos are capped in size and time and written to a temporary file that is renamed
// only once complete.
class ConfigController : public Engine::Component {
  public:
    static constexpr const char* LastShowedAdKey = "lastShowedAdId";
    static constexpr const char* OBJECT_NAME = "ConfigController";
    static constexpr const char* VIDEO_EXTENSION = ".mp4";
    // A video being downloaded: <id>.mp4.download until it has been checked to open as a video.
    static constexpr const char* DOWNLOAD_SUFFIX = ".download";
    static constexpr std::size_t MAX_ID_LENGTH = 64;
    // Texts of the list are capped: a name is cut to MAX_NAME_BYTES (and fitted to its label), an
    // entry with a link longer than MAX_LINK_BYTES is skipped.
    static constexpr std::size_t MAX_NAME_BYTES = 48;
    static constexpr std::size_t MAX_LINK_BYTES = 2048;

    // The run's instance, made on first access on an object that survives scene loads.
    static ConfigController& Instance(Engine::Runtime& runtime);

    // The first call starts fetching the list; later calls do nothing. `rewardedStateChanged`
    // (the ad network's rewarded-availability report) triggers the retry after a failed attempt.
    void Init(const Data::CrossPromotionConfig& config, Engine::Signal<bool>* rewardedStateChanged);
    bool Initialized() const { return _init; }

    // The app to show next, or nothing (no list yet, no candidate).
    std::optional<VideoData> GetRandomData();

    // The retry trigger: a report of true starts another attempt after a failed one.
    void OnRewardedStateChanged(bool available);

    // The last list read successfully.
    const std::optional<VideoAds>& Ads() const { return _videoAds; }
    // List requests sent so far.
    int Attempts() const { return attempts_; }
    std::string URL;

    // Reads a list; nothing (with the reason in `error`) when it is too large, too deep, not JSON or
    // not of the expected shape. Unsafe entries are dropped with an error line each.
    static std::optional<VideoAds> ParseVideoAds(const std::string& body,
                                                 const Data::CrossPromotionConfig& config,
                                                 std::string& error);
    // https, or http to this machine; never with user info (user:password@) before the host.
    static bool IsVideoLinkAllowed(const std::string& url);
    // Letters, digits, '_', '-' and '.', not starting with '.', at most MAX_ID_LENGTH.
    static bool IsPlainFileName(const std::string& id);
    // Whether `id` names this app: the end of the app's identifier, letter case ignored.
    static bool IsOwnApp(const std::string& id);

    void OnDestroy() override;

  private:
    Engine::Routine DownloadList();
    void HandleList(const Net::HttpResponse& response);
    // Removes the cached videos (and half-done downloads) the list read last does not name.
    void PruneCache();
    void ProcessData(VideoData& data);
    bool Reachable() const;
    void DetachRetry();

    bool _init = false;
    std::optional<VideoAds> _videoAds;
    std::size_t cacheLeft_ = 0;  // room left in the video cache while the list is processed
    Data::CrossPromotionConfig config_;
    Engine::Signal<bool>* retrySignal_ = nullptr;
    // The retry trigger while a failed attempt waits for it.
    Core::Subscriptions retry_;
    int attempts_ = 0;
};

}  // namespace DefaultNamespace
