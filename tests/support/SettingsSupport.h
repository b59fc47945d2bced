/*
 * Puts text, JSON and PNG files on disk, making missing parent folders first, with WriteJson built
 * on WriteText and WriteAtlas on WritePng, and parses JSON files back.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"
#include "support/LogCapture.h"

namespace SettingsTest {

using ErrorLog = TestSupport::LogCapture;

inline void WriteText(const std::string& path, std::string_view text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the text can be read back as
    // soon as the call returns.
    std::ofstream(path, std::ios::binary) << text;
}

inline void WriteJson(const std::string& path, const nlohmann::ordered_json& json) {
    WriteText(path, json.dump(2));
}

inline nlohmann::ordered_json ReadJson(const std::string& path) {
    std::ifstream in(path);
    // Throws a parse error when the file is missing, empty or malformed.
    return nlohmann::ordered_json::parse(in);
}

// A small one-colour PNG.
inline void WritePng(const std::string& path, Engine::Color32 colour, int width = 2, int height = 2) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Engine::Texture texture(width, height);
    for (auto& p : texture.Pixels()) p = colour;
    Engine::SavePng(texture, path);
}

// An atlas folder atlases/<atlas>/<sprite>.png under an assets root.
inline void WriteAtlas(const std::string& root, const std::string& atlas,
                       const std::vector<std::string>& sprites) {
    // Made here as well, so that an empty sprite list still leaves an atlas folder.
    std::filesystem::create_directories(root + "/atlases/" + atlas);
    for (const auto& s : sprites)
        WritePng(root + "/atlases/" + atlas + "/" + s + ".png", {255, 255, 255, 255});
}

}  // namespace SettingsTest
