#pragma once
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/BuildPaths.h"

namespace TestSupport {

// The build's assets in `folder` (settings copied, the rest linked) with the cross-promotion
// server pointed at `host` over plain http; `config` replaces further fields of its settings.
inline void AssetsWithPromotionServer(const std::string& folder, const std::string& host,
                                      const nlohmann::json& config = nlohmann::json::object()) {
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(BLENDORA_TEST_ASSETS)) {
        const fs::path target = fs::path(folder) / e.path().filename();
        if (e.path().filename() == "settings")
            fs::copy(e.path(), target, fs::copy_options::recursive);
        else
            fs::create_directory_symlink(e.path(), target);
    }
    const std::string file = folder + "/settings/CrossPromotionConfig.json";
    auto settings = nlohmann::json::parse(std::ifstream(file));
    settings["_scheme"] = "http";
    settings["_host"] = host;
    for (const auto& [key, value] : config.items()) settings[key] = value;
    std::ofstream(file) << settings.dump();
}

}  // namespace TestSupport
