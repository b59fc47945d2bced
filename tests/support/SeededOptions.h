#pragma once
// The options of a game opened by a test: baked test assets, a data folder and a fixed seed.
#include <cstdint>
#include <string>

#include "app/Game.h"
#include "support/BuildPaths.h"

namespace TestSupport {

inline App::GameOptions SeededOptions(const std::string& dataDir, std::uint64_t seed,
                                      const std::string& assetsDir = BLENDORA_TEST_ASSETS) {
    App::GameOptions options;
    options.assetsDir = assetsDir;
    options.dataDir = dataDir;
    options.seed = seed;
    options.seeded = true;
    return options;
}

}  // namespace TestSupport
