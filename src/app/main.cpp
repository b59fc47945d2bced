#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "app/Game.h"
#include "data/AdNetworkSettings.h"
#include "platform/backend/Backend.h"
#include "platform/backend/Loop.h"
#include "platform/engine/Log.h"
#include "platform/media/AudioPlayer.h"
#include "platform/sdk/HapticDevice.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/storage/PreferenceStore.h"

#ifndef BLENDORA_DEFAULT_ASSETS
#define BLENDORA_DEFAULT_ASSETS "assets"
#endif

int main(int argc, char** argv) {
    CLI::App cli{"Blendora: match the goal smoothie by squeezing juice into the glass."};
    bool headless = false;
    std::string dataDir = Storage::DataFolder::DefaultPath();
    std::string assetsDir = BLENDORA_DEFAULT_ASSETS;
    std::uint64_t seed = 0;
    int autoplay = 0;
    int frames = 0;
    std::string screenshot;
    cli.add_flag("--headless", headless, "Run without a window on a virtual clock");
    cli.add_option("--data-dir", dataDir, "Folder of the saved state (prefs.db)");
    cli.add_option("--assets", assetsDir, "Folder of the baked game assets");
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random source, so a run repeats");
    auto* autoplayOpt = cli.add_option("--autoplay", autoplay, "Let the built-in player play LEVELS levels");
    cli.add_option("--frames", frames, "Run N frames, then exit")->check(CLI::NonNegativeNumber);
    cli.add_option("--screenshot", screenshot, "Write the last frame as a PNG file");
    CLI11_PARSE(cli, argc, argv);

    if (autoplayOpt->count() > 0) {
        std::cerr << "blendora: --autoplay is not available yet\n";
        return 3;
    }

    std::unique_ptr<Engine::Backend> backend;
    if (headless)
        backend = std::make_unique<Engine::HeadlessBackend>();
    else
        backend = std::make_unique<Engine::SdlBackend>();
    std::string error;
    if (!backend->Init(error)) {
        std::cerr << "blendora: " << error << "\n";
        return 1;
    }

    App::GameOptions options;
    options.assetsDir = assetsDir;
    options.dataDir = dataDir;
    options.seed = seed;
    options.seeded = seedOpt->count() > 0;
    options.window = !headless;
    auto game = App::Game::Create(options, error);
    if (!game) {
        std::cerr << "blendora: " << error << "\n";
        return 1;
    }
    auto haptics = backend->MakeHapticDevice();
    game->Runtime().SetService<Sdk::HapticDevice>(haptics.get());
    auto audio = backend->MakeAudioPlayer(game->Assets(), game->Runtime().Time());
    game->Runtime().SetService<Media::AudioPlayer>(audio.get());
    // The ad network's placeholders live in the persistent scene; its fill rolls repeat with --seed.
    try {
        Sdk::LocalAdNetwork::Install(game->Runtime(), Data::AdNetworkSettings::Load(game->Assets()),
                                     options.seeded ? seed : std::random_device{}());
    } catch (const std::exception& e) {
        std::cerr << "blendora: " << e.what() << "\n";
        return 2;
    }

    // The scenes end before the devices they use.
    if (!game->Open(App::Game::SPLASH_SCENE)) {
        game.reset();
        return 2;
    }
    const int code = Engine::RunFrames(*backend, game->Runtime(), frames, screenshot);
    game.reset();
    return code;
}
