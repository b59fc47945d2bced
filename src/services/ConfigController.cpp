/*
 * Fetches a JSON list of cross-promotion videos, caches the videos in the data folder and picks
 * which entry to show next. Init starts the DownloadList coroutine, whose answer goes to
 * HandleList; that parses the list, prunes stale files and lets ProcessData keep or download each
 * video. Pruning must come before processing, and both need _videoAds to be set. cacheLeft_ is the
 * byte budget the entries share in list order. GetRandomData reads the same list and remembers its
 * last pick in the preferences, so the rotation carries on across runs.
 */
#include "services/ConfigController.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/media/VideoPlayer.h"
#include "platform/sdk/System.h"
#include "platform/storage/PreferenceStore.h"

namespace DefaultNamespace {
namespace {

bool IsAndroid() {
    return Engine::RuntimePlatformName() == "Android";
}

std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes outside ASCII.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsBlank(const std::string& s) {
    // An empty string counts as blank, because all_of is true for an empty range. GetRandomData
    // relies on this to drop entries without a link.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string Text(const nlohmann::json& entry, const char* key) {
    auto it = entry.find(key);
    // A missing key and a value of another type both give an empty string; get<std::string> on a
    // number, for instance, would throw and lose the whole list.
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool ConfigController::IsVideoLinkAllowed(const std::string& url) {
    // Read by the parser the download uses, so the host checked is the host asked.
    const auto parts = Net::ParseUrl(url);
    // Text that does not parse and links carrying user info are refused whatever their scheme.
    // Past this point https may go to any host, plain http only to this machine.
    if (!parts || parts->userInfo) return false;
    if (parts->scheme == "https") return true;
    return parts->scheme == "http" && Net::IsLoopbackHost(parts->host);
}

const std::string& VideoData::url() const {
    return IsAndroid() ? m : s;
}

ConfigController& ConfigController::Instance(Engine::Runtime& runtime) {
    Engine::Scene& persistent = runtime.PersistentScene();
    // Looks for the component in the persistent scene, so a second call returns the first
    // controller with its list and download state.
    if (auto* existing = persistent.Root().GetComponentInChildren<ConfigController>()) return *existing;
    Engine::GameObject& object = persistent.Root().CreateChild(OBJECT_NAME);
    auto& controller = object.AddComponent<ConfigController>();
    runtime.DontDestroyOnLoad(object);
    return controller;
}

bool ConfigController::IsPlainFileName(const std::string& id) {
    // The id becomes part of a file name in the data folder, so it must not be able to name
    // another place. "../x" fails on its leading dot and "a/b" on the slash, while "my-game_2.1"
    // passes if it is within MAX_ID_LENGTH. The limit to values below 0x80 keeps the result
    // independent of the locale.
    if (id.empty() || id.size() > MAX_ID_LENGTH || id.front() == '.') return false;
    return std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return (c < 0x80 && std::isalnum(c)) || c == '_' || c == '-' || c == '.';
    });
}

bool ConfigController::IsOwnApp(const std::string& id) {
    const std::string app = Lower(Sdk::AppIdentifier());
    const std::string lid = Lower(id);
    // Compares the end of the app's identifier, ignoring case. With "com.example.game" (16
    // characters) and the id "Game", the comparison starts at 16 - 4 = 12 and matches. The length
    // test comes first because the subtraction would wrap round for a longer id.
    return lid.size() <= app.size() && app.compare(app.size() - lid.size(), lid.size(), lid) == 0;
}

std::optional<VideoAds> ConfigController::ParseVideoAds(const std::string& body,
                                                        const Data::CrossPromotionConfig& config,
                                                        std::string& error) {
    // A fault of the document as a whole fills error and returns nothing; a fault of a single
    // entry only skips that entry. An empty "ads" array is a valid, empty list.
    if (body.size() > config.maxListBytes) {
        error = "the list is larger than " + std::to_string(config.maxListBytes) + " bytes";
        return std::nullopt;
    }
    // Counted before parsing, so a hostile document never reaches the parser's recursion.
    if (Engine::JsonDepth(body, config.maxListDepth) > config.maxListDepth) {
        error = "the list is nested deeper than " + std::to_string(config.maxListDepth) + " levels";
        return std::nullopt;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(body);
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    // The order of the tests matters: contains and the lookup by key are meaningful only once doc
    // is known to be an object.
    if (!doc.is_object() || !doc.contains("ads") || !doc["ads"].is_array()) {
        error = "the list has no \"ads\" array";
        return std::nullopt;
    }
    VideoAds result;
    std::vector<std::string> ids;  // lower case: a file system may not tell "A" from "a"
    for (const auto& entry : doc["ads"]) {
        if (!entry.is_object()) continue;  // a missing entry
        // The values are positional, so their order must match the order of the fields in
        // VideoData. ProcessData fills in the path later.
        VideoData d{Text(entry, "id"), Text(entry, "name"), Text(entry, "v"),
                    Text(entry, "s"),  Text(entry, "m"),    {}};
        // Checked before the other rules because their messages print the id; this message leaves
        // it out.
        if (!IsPlainFileName(d.id)) {
            Engine::Log::Error("Video ad skipped: its id is not a plain file name");
            continue;
        }
        if (d.v.size() > MAX_LINK_BYTES || d.s.size() > MAX_LINK_BYTES || d.m.size() > MAX_LINK_BYTES) {
            Engine::Log::Error("Video ad " + d.id + " skipped: a link is longer than " +
                               std::to_string(MAX_LINK_BYTES) + " bytes");
            continue;
        }
        // A long name is cut and the entry kept, unlike a long link, which would no longer work if
        // shortened.
        d.name = Engine::TextPrefix(d.name, MAX_NAME_BYTES);
        if (!IsVideoLinkAllowed(d.v)) {
            Engine::Log::Error(
                "Video ad " + d.id +
                " skipped: its video link is not https (or http on this machine) without user info");
            continue;
        }
        if (std::find(ids.begin(), ids.end(), Lower(d.id)) != ids.end()) {
            Engine::Log::Error("Video ad " + d.id + " skipped: its id repeats an earlier entry's");
            continue;
        }
        // Tested after all other checks, so rejected entries use up no place. With maxAds at 2 and
        // the entries good, bad, good, good, the first two good ones are kept and the last ends
        // the loop.
        if (static_cast<int>(result.ads.size()) >= config.maxAds) {
            Engine::Log::Error("Video ads beyond the first " + std::to_string(config.maxAds) + " skipped");
            break;
        }
        // The id is recorded before the move, which leaves d.id in an unspecified state.
        ids.push_back(Lower(d.id));
        result.ads.push_back(std::move(d));
    }
    return result;
}

void ConfigController::Init(const Data::CrossPromotionConfig& config,
                            Engine::Signal<bool>* rewardedStateChanged) {
    if (_init) return;
    // Set even when no server is named, so a later call with another configuration is ignored.
    _init = true;
    config_ = config;
    if (config.host.empty()) {
        Engine::Log::Info("Cross-promotion videos are off: CrossPromotionConfig names no server");
        return;
    }
    URL = config.URL();
    // Kept as a bare pointer and connected only after a failed request, so the signal has to live
    // that long. With null a failed request is not repeated.
    retrySignal_ = rewardedStateChanged;
    StartRoutine(DownloadList());
}

void ConfigController::OnDestroy() {
    DetachRetry();
}

void ConfigController::DetachRetry() {
    retry_.Clear();
}

bool ConfigController::Reachable() const {
    // A server on this machine needs no network.
    if (Net::IsLoopbackHost(config_.host)) return true;
    auto* reachability = GetRuntime().GetService<Net::Reachability>();
    // Without a reachability service a remote host counts as unreachable, and DownloadList keeps
    // waiting.
    return reachability && reachability->IsReachable();
}

Engine::Routine ConfigController::DownloadList() {
    Engine::WaitUntil reachable{[this] { return Reachable(); }};
    co_await reachable;
    auto* http = GetRuntime().GetService<Net::HttpClient>();
    if (!http) {
        Engine::Log::Error("Ads request error: no HTTP client");
        co_return;
    }
    // Counts requests about to be sent; waiting for the network or finding no client adds nothing.
    ++attempts_;
    // Shared with the callback, so the callback still has somewhere to write if the coroutine is
    // gone by then. The optional stays empty until the answer arrives, and that is what the second
    // wait tests.
    auto answer = std::make_shared<std::optional<Net::HttpResponse>>();
    Net::HttpRequest request;
    request.url = URL;
    request.maxBytes = config_.maxListBytes;
    request.timeoutSeconds = config_.listTimeoutSeconds;
    request.stallSeconds = config_.stallSeconds;
    http->Get(request, [answer](const Net::HttpResponse& r) { *answer = r; });
    Engine::WaitUntil answered{[answer] { return answer->has_value(); }};
    co_await answered;
    HandleList(**answer);
}

void ConfigController::HandleList(const Net::HttpResponse& response) {
    if (!response.Ok()) {
        Engine::Log::Info("Ads request error: " + response.error);
        // Only a failed request is tried again, when rewarded videos next become available; a list
        // that arrives but cannot be parsed is final. The count keeps repeated failures from
        // connecting twice and starting two downloads at once.
        if (retrySignal_ && retry_.Count() == 0)
            retry_.Connect(*retrySignal_, this, &ConfigController::OnRewardedStateChanged);
        return;
    }
    std::string error;
    auto parsed = ParseVideoAds(response.body, config_, error);
    if (!parsed) {
        Engine::Log::Error("Getting video ads error: " + error);
        return;
    }
    _videoAds = std::move(parsed);
    PruneCache();
    // The budget starts full after pruning, and ProcessData then charges kept files and new
    // downloads to it. The loop passes references because the path is written back into the stored
    // list.
    cacheLeft_ = config_.maxCacheBytes;
    for (VideoData& d : _videoAds->ads) ProcessData(d);
}

void ConfigController::PruneCache() {
    // Only the videos the list names stay; a download left half done by an earlier run goes too.
    Storage::DataFolder& folder = GetRuntime().Data();
    std::vector<std::string> named;
    for (const VideoData& d : _videoAds->ads) named.push_back(d.id + VIDEO_EXTENSION);
    std::error_code ec;
    // Files are gathered first and removed after the walk, since deleting entries while a
    // directory is being iterated leaves unspecified what the iterator still reports.
    std::vector<std::filesystem::path> stale;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path(), ec)) {
        const std::string name = e.path().filename().string();
        std::string stem = name;
        for (const char* suffix : {DOWNLOAD_SUFFIX, ".part"})
            if (stem.size() > std::strlen(suffix) && stem.ends_with(suffix))
                stem.resize(stem.size() - std::strlen(suffix));
        // Anything that does not look like an id plus VIDEO_EXTENSION belongs to someone else in
        // this folder and is left alone. The 4 must equal the length of the extension.
        if (!stem.ends_with(VIDEO_EXTENSION) || !IsPlainFileName(stem.substr(0, stem.size() - 4))) continue;
        // name == stem means no download suffix was stripped, so only a finished file of a listed
        // video is spared.
        if (name == stem && std::find(named.begin(), named.end(), name) != named.end()) continue;
        if (e.is_regular_file(ec)) stale.push_back(e.path());
    }
    for (const auto& path : stale) std::filesystem::remove(path, ec);
}

void ConfigController::OnRewardedStateChanged(bool available) {
    if (!available) return;
    // Detached before the new attempt, so further signals during the download start nothing.
    // Another failure connects it again in HandleList.
    DetachRetry();
    StartRoutine(DownloadList());
}

void ConfigController::ProcessData(VideoData& data) {
    Storage::DataFolder& folder = GetRuntime().Data();
    const std::string name = data.id + VIDEO_EXTENSION;
    // Set whether or not the file exists, so a path alone does not mean the video can be played.
    data.path = folder.File(name);
    std::error_code ec;
    if (folder.FileExists(name)) {
        // The cache holds the list's first videos up to its cap; the others go.
        const auto size = static_cast<std::size_t>(std::filesystem::file_size(data.path, ec));
        // ec is tested first, as file_size returns a huge value on failure. With 100 bytes left,
        // files of 60 and 30 are kept and leave 10; a third of 20 does not fit and is removed.
        if (!ec && size <= cacheLeft_) {
            cacheLeft_ -= size;
            return;
        }
        std::filesystem::remove(data.path, ec);
    }
    auto* http = GetRuntime().GetService<Net::HttpClient>();
    if (!http) return;
    // The room a download may take is held for it until it is done.
    const std::size_t room = std::min(config_.maxVideoBytes, cacheLeft_);
    if (room == 0) {
        Engine::Log::Info("Video ad " + data.id + " not downloaded: the video cache is full");
        return;
    }
    // Downloads can overlap, so each is charged its upper limit in advance and together they
    // cannot pass the cap. With 80 left and maxVideoBytes at 50, the first gets 50, the second 30
    // and the third is turned away.
    cacheLeft_ -= room;
    Net::HttpRequest request;
    request.url = data.v;
    // Written under a temporary name, so the FileExists test above never takes a half-finished
    // download for a cached video.
    request.toFile = data.path + DOWNLOAD_SUFFIX;
    request.maxBytes = room;
    request.timeoutSeconds = config_.videoTimeoutSeconds;
    request.stallSeconds = config_.stallSeconds;
    // A failed download is not retried in this run; its window simply never appears. One that
    // ended early without a declared length (or sent nothing) must open as a video to be kept.
    http->Get(request,
              [id = data.id, download = request.toFile, path = data.path](const Net::HttpResponse& r) {
                  // The callback holds copies of the id and paths and not the controller or the
                  // entry, so it can still run after either is gone.
                  if (!r.Ok()) return;
                  std::error_code error;
                  const auto size = std::filesystem::file_size(download, error);
                  const std::string why = error       ? "it cannot be read"
                                          : size == 0 ? "it is empty"
                                                      : Media::VideoPlayer::Check(download);
                  // An empty why means all checks passed. Only then does the file get its final
                  // name; a failed rename sets error and ends in the same clean-up as a failed
                  // check.
                  if (why.empty()) std::filesystem::rename(download, path, error);
                  if (!why.empty() || error) {
                      Engine::Log::Error("Video ad " + id + ": the download is not kept (" +
                                         (why.empty() ? error.message() : why) + ")");
                      std::filesystem::remove(download, error);
                  }
              });
}

// Despite the name, the choice is a rotation in id order. It does not look at whether the video
// file has arrived, so that is left to the caller.
std::optional<VideoData> ConfigController::GetRandomData() {
    if (!_videoAds || _videoAds->ads.empty()) return std::nullopt;
    std::vector<const VideoData*> candidates;
    for (const VideoData& d : _videoAds->ads)
        if (!IsOwnApp(d.id) && !IsBlank(d.url()) && Sdk::IsStoreLink(d.url())) candidates.push_back(&d);
    if (candidates.empty()) return std::nullopt;
    // Sorted by id so that the rotation does not depend on the order the server lists its entries
    // in.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const VideoData* a, const VideoData* b) { return a->id < b->id; });

    Storage::PreferenceStore& prefs = GetRuntime().Prefs();
    std::string last = prefs.GetString(LastShowedAdKey, "");
    auto found =
        std::find_if(candidates.begin(), candidates.end(), [&](const VideoData* d) { return d->id == last; });
    // Reached when nothing is stored or the last shown entry has left the list. The first
    // candidate then stands as the last one shown, so with a, b and c the call goes on to return
    // b.
    if (found == candidates.end()) {
        last = candidates.front()->id;
        prefs.SetString(LastShowedAdKey, last);
        prefs.Flush();
        found = candidates.begin();
    }
    if (last.empty()) return *candidates.front();
    // Takes the one after the last shown and wraps at the end: after b comes c, after c comes a. A
    // single candidate is returned every time.
    const VideoData* pick = std::next(found) == candidates.end() ? candidates.front() : *std::next(found);
    prefs.SetString(LastShowedAdKey, pick->id);
    prefs.Flush();
    return *pick;
}

}  // namespace DefaultNamespace
