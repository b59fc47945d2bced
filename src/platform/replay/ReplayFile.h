#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Storage {
class PreferenceStore;
}

namespace Replay {

// A replay is text: the first line names the format and its version, the second is the header (a
// JSON object), and every further line is one record, a JSON array that starts with the step it
// belongs to:
//   [step,"p",action,x,y,id]    pointer input the step took (action 0 down, 1 up, 2 move)
//   [step,"r",kind,value]       a value read from outside during the step (clock, entropy, ...)
//   [step,"k",count]            draws taken from the random source before the step, outside it
//   [step,"h",index,net,http,status,error,body]  the answer to the index-th web request
//   [step,"z",paused]           the app went to the background or came back before the step
//   [step,"c",digest]           the state's digest at the end of the step (once a second)
//   [step,"s"]                  the step saved the preferences (written and flushed at once)
//   [step,"e",prefs]            the run ended after the step with these preferences
// Records are written as the run goes, a second at a time, so a killed run leaves a replay up to
// its last whole second (and its last save).
inline constexpr std::string_view MAGIC = "blendora-replay";
inline constexpr int FORMAT_VERSION = 1;
// A replay file larger than this is refused before it is read.
inline constexpr std::size_t MAX_FILE_BYTES = 64u << 20;

struct Header {
    std::string version;  // the game's version
    std::string assets;   // digest of the asset set
    std::uint64_t seed = 0;
    std::uint64_t adSeed = 0;
    bool window = false;
    // Every preference key at the start: text values as strings, whole numbers as numbers.
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    // Files of the data folder the game reads at start (name -> hex bytes).
    nlohmann::ordered_json files = nlohmann::ordered_json::object();
};

enum class Kind { Pointer, Read, Skip, Http, Pause, Check, Saved, End };

struct Record {
    std::int64_t step = 0;
    Kind kind = Kind::Check;
    int action = 0;
    float x = 0.f, y = 0.f;
    int id = 0;
    std::string name;         // Read: its kind; Http: the error text
    std::string value;        // Read: the value; Http: the body; Check: the digest
    std::uint64_t count = 0;  // Skip: draws; Http: the request's index
    bool flagA = false;       // Http: network error; Pause: paused
    bool flagB = false;       // Http: HTTP error
    long status = 0;
    nlohmann::ordered_json prefs;  // End
};

struct File {
    Header header;
    std::vector<Record> records;
    bool ended = false;  // it has an end record
    std::int64_t lastStep = 0;
};

// Reads a replay from its bytes. Nothing on a malformed file (with the reason in `error`); a last
// line cut short (a killed run) is dropped.
std::optional<File> Parse(std::string_view bytes, std::string& error);
// Reads a replay file.
std::optional<File> Load(const std::string& path, std::string& error);

// The two first lines of a replay.
std::string HeaderText(const Header& header);
// One record as its line (with the line break).
std::string RecordText(const Record& record);

// Every preference key of the store with its value.
nlohmann::ordered_json SnapshotPrefs(const Storage::PreferenceStore& store);
// Puts the keys back into an empty store.
bool RestorePrefs(Storage::PreferenceStore& store, const nlohmann::ordered_json& prefs);

std::string ToHex(std::string_view bytes);
std::optional<std::string> FromHex(std::string_view hex);
// 64-bit FNV-1a.
std::uint64_t Digest(std::string_view bytes, std::uint64_t seed = 14695981039346656037ull);
// The digest of every file under `folder` (paths and contents), as hex.
std::string AssetSetDigest(const std::string& folder);

}  // namespace Replay
