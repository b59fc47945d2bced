// Every scene load reads the settings assets: a file that changed since the last load is read
// again, and a broken one stops the game with its one line, at start-up as at a reload.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Game.h"
#include "data/ShopSettings.h"
#include "game/GameContext.h"
#include "support/BuildPaths.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The baked assets with a settings folder of our own to edit.
class EditableAssets {
  public:
    EditableAssets() {
        for (const auto& e : fs::directory_iterator(BLENDORA_TEST_ASSETS)) {
            const fs::path target = dir.File(e.path().filename().string());
            if (e.path().filename() == "settings")
                fs::copy(e.path(), target, fs::copy_options::recursive);
            else if (e.is_directory())
                fs::create_directory_symlink(e.path(), target);
            else
                fs::create_symlink(e.path(), target);
        }
    }
    std::string Root() const { return dir.Path(); }
    std::string Settings(const std::string& name) const { return dir.File("settings/" + name + ".json"); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Settings(name), std::ios::binary | std::ios::trunc) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Settings(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    TestSupport::TempDir dir;
};

std::unique_ptr<App::Game> MakeGame(const std::string& assets, const std::string& data) {
    App::GameOptions o;
    o.assetsDir = assets;
    o.dataDir = data;
    std::string error;
    auto game = App::Game::Create(o, error);
    EXPECT_TRUE(game) << error;
    return game;
}

int ErrorsNaming(const TestSupport::LogCapture& log, const std::string& file) {
    int n = 0;
    for (const auto& e : log.errors) n += e.find(file) != std::string::npos;
    return n;
}

}  // namespace

TEST(SettingsReload, AChangedFileIsReadAgainAndABrokenOneStopsTheGameWithOneLine) {
    EditableAssets assets;
    TestSupport::TempDir data;
    TestSupport::LogCapture log;
    auto game = MakeGame(assets.Root(), data.Path());
    ASSERT_TRUE(game);
    ASSERT_TRUE(game->Open(App::Game::GAME_SCENE));
    auto lots = [&] { return game->Context()->GetInjector().Get<Data::ShopSettings>()->AllShopLots(); };
    ASSERT_FALSE(lots().empty());
    const std::uint16_t authored = lots().front().Count();
    ASSERT_NE(authored, 1234);

    // Unchanged: the reload reads the same values.
    ASSERT_TRUE(game->Runtime().LoadSceneNow(App::Game::GAME_SCENE));
    EXPECT_EQ(lots().front().Count(), authored);

    // Changed between two loads: the next load has the new value.
    std::string text = assets.Read("ShopSettings");
    const std::string field = "\"_count\": " + std::to_string(authored);
    const auto at = text.find(field);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, field.size(), "\"_count\": 1234");
    assets.Write("ShopSettings", text);
    ASSERT_TRUE(game->Runtime().LoadSceneNow(App::Game::GAME_SCENE));
    EXPECT_EQ(lots().front().Count(), 1234);
    EXPECT_FALSE(game->Runtime().QuitRequested());

    // Broken between two loads: the reload stops the game with one line naming the file.
    assets.Write("ShopSettings", "{ \"_shopLots\": [ ");
    game->Runtime().LoadSceneNow(App::Game::GAME_SCENE);
    EXPECT_TRUE(game->Runtime().QuitRequested());
    EXPECT_EQ(game->Runtime().ExitCode(), 2);
    EXPECT_EQ(ErrorsNaming(log, "ShopSettings.json"), 1);

    // And at start-up, in a new run.
    game.reset();
    log.errors.clear();
    auto next = MakeGame(assets.Root(), data.Path());
    ASSERT_TRUE(next);
    next->Open(App::Game::GAME_SCENE);
    EXPECT_TRUE(next->Runtime().QuitRequested());
    EXPECT_EQ(next->Runtime().ExitCode(), 2);
    EXPECT_EQ(ErrorsNaming(log, "ShopSettings.json"), 1);
}
