/*
 * Converts a recorded run to text and back, and holds the helpers for the data such a text
 * carries. Load checks the size on disk and passes the bytes to Parse, which splits them into
 * lines, sends the second to ReadHeader and the later ones to ReadRecord, and checks their order.
 * HeaderText and RecordText are the writing side: the field names, positions and JSON types they
 * emit have to stay in step with what the two readers test. Malformed input comes back as an empty
 * optional with a reason in `error`. The functions share no mutable state, so their order of calls
 * is free.
 */
#include "platform/replay/ReplayFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/storage/PreferenceStore.h"

namespace Replay {
namespace {

using Json = nlohmann::ordered_json;
// Far below the int64 maximum, so a step that passes this limit converts to the signed type
// without changing.
constexpr std::uint64_t MAX_STEP = 1'000'000'000'000ull;

// The parser stores plain non-negative integers as unsigned, while values built in code may be
// signed, so both forms are tested. Fractions fail even when whole: 3 passes, 3.0 and -3 do not.
bool IsCount(const Json& j) {
    return j.is_number_unsigned() || (j.is_number_integer() && j.get<std::int64_t>() >= 0);
}

// Takes digits only: no sign, no spaces, at most 20 characters, which is the length of the largest
// 64-bit value, 18446744073709551615.
std::optional<std::uint64_t> ReadU64(const Json& j) {
    // Seeds are written as decimal text: JSON numbers lose precision in other readers.
    if (!j.is_string()) return std::nullopt;
    const std::string& s = j.get_ref<const std::string&>();
    if (s.empty() || s.size() > 20 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, because unsigned arithmetic would wrap silently. With v =
        // 1844674407370955161, a last digit of 5 gives the limit 1844674407370955161 and passes; a
        // 6 lowers the limit to 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

// Integers and strings are the two value types RestorePrefs writes back; a fraction, boolean, null
// or nested value rejects the whole object. An empty object is valid.
bool ValidPrefs(const Json& prefs) {
    if (!prefs.is_object()) return false;
    for (const auto& [key, value] : prefs.items())
        if (!value.is_string() && !value.is_number_integer()) return false;
    return true;
}

std::optional<Header> ReadHeader(const Json& j, std::string& error) {
    // Text that failed to parse arrives as a discarded value, which is not an object either, so
    // broken JSON ends here too.
    if (!j.is_object()) {
        error = "the header is not a JSON object";
        return std::nullopt;
    }
    Header h;
    // Fills `out` only on success and otherwise names the field in `error`, so the caller can
    // return at once.
    auto text = [&](const char* field, std::string& out) {
        const auto it = j.find(field);
        if (it == j.end() || !it->is_string()) {
            error = std::string("the header has no text field \"") + field + "\"";
            return false;
        }
        out = it->get<std::string>();
        return true;
    };
    if (!text("version", h.version) || !text("assets", h.assets)) return std::nullopt;
    for (auto [field, out] : {std::pair{"seed", &h.seed}, std::pair{"adSeed", &h.adSeed}}) {
        const auto it = j.find(field);
        // A missing seed and a malformed one both leave `v` empty and share one message.
        const auto v = it == j.end() ? std::nullopt : ReadU64(*it);
        if (!v) {
            error = std::string("the header's \"") + field + "\" is not a whole number written as text";
            return std::nullopt;
        }
        *out = *v;
    }
    // Optional: when the field is missing or not a boolean, the default false stays.
    if (const auto it = j.find("window"); it != j.end() && it->is_boolean()) h.window = it->get<bool>();
    const auto prefs = j.find("prefs");
    if (prefs == j.end() || !ValidPrefs(*prefs)) {
        error = "the header's \"prefs\" is not an object of texts and whole numbers";
        return std::nullopt;
    }
    h.prefs = *prefs;
    if (const auto files = j.find("files"); files != j.end()) {
        if (!files->is_object()) {
            error = "the header's \"files\" is not an object";
            return std::nullopt;
        }
        for (const auto& [name, hex] : files->items()) {
            // FromHex serves only as a check here; the header keeps the hex text. An empty text
            // passes, since the test is on the optional and not on the decoded bytes, so an empty
            // file can be carried.
            if (!hex.is_string() || !FromHex(hex.get_ref<const std::string&>()) ||
                name.find('/') != std::string::npos || name.empty() || name == "." || name == "..") {
                error = "the header's \"files\" holds a bad entry";
                return std::nullopt;
            }
        }
        h.files = *files;
    }
    return h;
}

// One record line; false when it is not a record.
bool ReadRecord(const Json& j, Record& r) {
    // The size is tested before any element is read, and a line that failed to parse is not an
    // array, so it is refused here.
    if (!j.is_array() || j.size() < 2 || !IsCount(j[0]) || !j[1].is_string()) return false;
    // About 500 years of steps.
    if (j[0].get<std::uint64_t>() > MAX_STEP) return false;
    r.step = j[0].get<std::int64_t>();
    const std::string& kind = j[1].get_ref<const std::string&>();
    auto number = [](const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); };
    // Each kind needs its exact element count and types. A known letter with the wrong shape
    // matches no branch and falls through to the final false.
    if (kind == "p" && j.size() == 6 && j[2].is_number_integer() && number(j[3]) && number(j[4]) &&
        j[5].is_number_integer()) {
        r.kind = Kind::Pointer;
        const auto action = j[2].get<std::int64_t>();
        const auto id = j[5].get<std::int64_t>();
        // The ranges are checked on the 64-bit values, before the casts to int could cut them down
        // to something that looks valid.
        if (action < 0 || action > 2 || id < -1 || id > 1000) return false;
        r.action = static_cast<int>(action);
        r.x = static_cast<float>(j[3].get<double>());
        r.y = static_cast<float>(j[4].get<double>());
        r.id = static_cast<int>(id);
        return true;
    }
    if (kind == "r" && j.size() == 4 && j[2].is_string() && j[3].is_string()) {
        r.kind = Kind::Read;
        r.name = j[2].get<std::string>();
        r.value = j[3].get<std::string>();
        return true;
    }
    if (kind == "k" && j.size() == 3 && IsCount(j[2])) {
        r.kind = Kind::Skip;
        r.count = j[2].get<std::uint64_t>();
        // More draws than a run could make between two steps is a hostile file.
        return r.count <= (1u << 24);
    }
    if (kind == "h" && j.size() == 8 && IsCount(j[2]) && j[3].is_boolean() && j[4].is_boolean() &&
        j[5].is_number_integer() && j[6].is_string() && j[7].is_string()) {
        r.kind = Kind::Http;
        r.count = j[2].get<std::uint64_t>();
        r.flagA = j[3].get<bool>();
        r.flagB = j[4].get<bool>();
        // An odd status is pulled into range instead of refusing the record: 1200 becomes 999 and
        // -5 becomes -1.
        r.status = static_cast<long>(std::clamp<std::int64_t>(j[5].get<std::int64_t>(), -1, 999));
        r.name = j[6].get<std::string>();
        r.value = j[7].get<std::string>();
        return true;
    }
    if (kind == "z" && j.size() == 3 && j[2].is_boolean()) {
        r.kind = Kind::Pause;
        r.flagA = j[2].get<bool>();
        return true;
    }
    if (kind == "c" && j.size() == 3 && j[2].is_string()) {
        r.kind = Kind::Check;
        r.value = j[2].get<std::string>();
        return true;
    }
    if (kind == "s" && j.size() == 2) {
        r.kind = Kind::Saved;
        return true;
    }
    if (kind == "e" && j.size() == 3 && ValidPrefs(j[2])) {
        r.kind = Kind::End;
        r.prefs = j[2];
        return true;
    }
    return false;
}

}  // namespace

std::optional<File> Parse(std::string_view bytes, std::string& error) {
    if (bytes.size() > MAX_FILE_BYTES) {
        error = "the file is larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MB";
        return std::nullopt;
    }
    // Views into `bytes`, not copies; they are used only within this call.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    bool lastCut = false;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        // Text after the last line break is kept as a line but marked as cut. "a\nb" gives two
        // lines with lastCut set; "a\nb\n" gives the same two without it.
        if (end == std::string_view::npos) {
            lines.push_back(bytes.substr(start));
            lastCut = true;
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    const std::string magic = std::string(MAGIC) + " " + std::to_string(FORMAT_VERSION);
    // The whole first line must match, version included. The prefix test below only chooses
    // between the messages for another format and for no replay at all, and quotes at most 40
    // characters.
    if (lines.empty() || lines[0] != magic) {
        if (!lines.empty() && lines[0].substr(0, MAGIC.size()) == MAGIC)
            error =
                "the replay's format (" + std::string(lines[0].substr(0, 40)) + ") is not \"" + magic + "\"";
        else
            error = "not a replay (its first line is not \"" + magic + "\")";
        return std::nullopt;
    }
    // A header without its line break counts as missing, because it may be half written.
    if (lines.size() < 2 || (lines.size() == 2 && lastCut)) {
        error = "the replay has no header";
        return std::nullopt;
    }
    // The false argument turns off exceptions: bad JSON yields a discarded value that the readers
    // refuse.
    const Json headerJson = Json::parse(lines[1], nullptr, false);
    File file;
    auto header = ReadHeader(headerJson, error);
    if (!header) return std::nullopt;
    file.header = std::move(*header);
    for (std::size_t i = 2; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const Json j = Json::parse(lines[i], nullptr, false);
        Record r;
        if (!ReadRecord(j, r)) {
            // A killed run may leave its last line half written.
            if (i + 1 == lines.size() && lastCut) break;
            error = "line " + std::to_string(i + 1) + " is not a replay record";
            return std::nullopt;
        }
        // Equal steps are allowed, since one step can have several records. Steps may not
        // decrease, and nothing may follow the end record. Records with steps 5, 5, 7 pass; 5, 4
        // fails.
        if (r.step < file.lastStep || file.ended) {
            error = "line " + std::to_string(i + 1) +
                    (file.ended ? " follows the end record" : " goes back in steps");
            return std::nullopt;
        }
        file.lastStep = r.step;
        if (r.kind == Kind::End) file.ended = true;
        file.records.push_back(std::move(r));
    }
    return file;
}

std::optional<File> Load(const std::string& path, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path + ": " + ec.message();
        return std::nullopt;
    }
    if (size > MAX_FILE_BYTES) {
        error = path + " is larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MB";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    auto file = Parse(bytes, error);
    if (!file) error = path + ": " + error;
    return file;
}

std::string HeaderText(const Header& h) {
    Json j = Json::object();
    j["version"] = h.version;
    j["assets"] = h.assets;
    j["seed"] = std::to_string(h.seed);
    j["adSeed"] = std::to_string(h.adSeed);
    j["window"] = h.window;
    j["prefs"] = h.prefs;
    j["files"] = h.files;
    // A dump indent of -1 keeps the JSON on one line, and line breaks inside strings are escaped,
    // so Parse can split on '\n'. Invalid UTF-8 is replaced rather than thrown on.
    return std::string(MAGIC) + " " + std::to_string(FORMAT_VERSION) + "\n" +
           j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string RecordText(const Record& r) {
    // Starts as [step]; each case appends its letter and fields in the order ReadRecord indexes
    // them. A pointer press at step 120 becomes [120,"p",0,1.5,2.0,0].
    Json j = Json::array({r.step});
    switch (r.kind) {
        case Kind::Pointer:
            j.insert(j.end(), {"p", r.action, r.x, r.y, r.id});
            break;
        case Kind::Read:
            j.insert(j.end(), {"r", r.name, r.value});
            break;
        case Kind::Skip:
            j.insert(j.end(), {"k", r.count});
            break;
        case Kind::Http:
            j.insert(j.end(), {"h", r.count, r.flagA, r.flagB, r.status, r.name, r.value});
            break;
        case Kind::Pause:
            j.insert(j.end(), {"z", r.flagA});
            break;
        case Kind::Check:
            j.insert(j.end(), {"c", r.value});
            break;
        case Kind::Saved:
            j.push_back("s");
            break;
        case Kind::End:
            j.push_back("e");
            // Added as one nested element, so the record has the three elements ReadRecord
            // expects.
            j.push_back(r.prefs);
            break;
    }
    return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

nlohmann::ordered_json SnapshotPrefs(const Storage::PreferenceStore& store) {
    Json prefs = Json::object();
    for (const auto& key : store.KeysWithPrefix("")) {
        // The JSON type records how a key was stored, which RestorePrefs uses to choose the
        // setter. A key whose status is neither of the two is left out.
        const auto read = store.ReadString(key);
        if (read.status == Storage::PreferenceStore::ReadStatus::Text)
            prefs[key] = read.value;
        else if (read.status == Storage::PreferenceStore::ReadStatus::NotText)
            prefs[key] = store.GetInt(key);
    }
    return prefs;
}

bool RestorePrefs(Storage::PreferenceStore& store, const nlohmann::ordered_json& prefs) {
    bool ok = true;
    for (const auto& [key, value] : prefs.items()) {
        // The setter stands before `&& ok`, so the remaining keys are still written after one
        // fails. Flush below comes first for the same reason.
        if (value.is_string())
            ok = store.SetString(key, value.get<std::string>()) && ok;
        else if (value.is_number_integer())
            ok = store.SetInt(key, value.get<std::int64_t>()) && ok;
    }
    return store.Flush() && ok;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Unsigned, so that bytes from 128 up do not become negative indexes. Byte 175 gives 10 and
    // 15, written "af".
    for (unsigned char c : bytes) {
        hex.push_back(DIGITS[c >> 4]);
        hex.push_back(DIGITS[c & 15]);
    }
    return hex;
}

// Reverses ToHex and takes lowercase digits only; an odd length or another character gives
// nothing. "4f" becomes 4 * 16 + 15 = 79.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    return bytes;
}

// The multiplication wraps modulo 2^64 by design. Passing an earlier result as `seed` continues
// it, so hashing "a" and then "b" equals hashing "ab"; empty input returns the seed unchanged.
std::uint64_t Digest(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t h = seed;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string AssetSetDigest(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // Directory iteration has no fixed order and the chained digest depends on order, so the paths
    // are sorted first.
    std::sort(files.begin(), files.end());
    std::uint64_t h = Digest("assets");
    std::string buffer(1 << 16, '\0');
    for (const auto& path : files) {
        // Relative with forward slashes, so the folder's own location does not enter the digest. A
        // ".baked" in a subfolder has a longer name and still counts.
        const std::string name = fs::relative(path, folder, ec).generic_string();
        // The bake's stamp changes with every bake, not with the assets.
        if (name == ".baked") continue;
        h = Digest(name, h);
        std::ifstream in(path, std::ios::binary);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // The last read usually comes up short and ends the loop, but its gcount bytes still
            // count. A file of 100000 bytes is hashed as 65536 and then 34464.
            h = Digest(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())), h);
        }
    }
    // Sixteen digits, zero-padded, plus the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace Replay
