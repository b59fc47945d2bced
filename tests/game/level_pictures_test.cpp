// The pictures a level shows soon after its start (the bottom panel with its tabs and carousel,
// the juice mask, the windows that end the level) are decoded off the main thread when the level
// starts and handed over between frames, pixel for pixel what a decode at the first draw gives.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/engine/Components.h"
#include "support/GameFixture.h"

namespace {

// The file pictures of every image under `path`, by texture.
std::set<Engine::TexturePtr> PicturesUnder(Engine::Scene& scene, const std::string& path) {
    std::set<Engine::TexturePtr> out;
    Engine::GameObject* root = scene.Find(path);
    if (!root) return out;
    auto visit = [&](auto& self, Engine::GameObject& o) -> void {
        if (auto* image = o.GetComponent<Engine::Image>()) {
            Engine::TexturePtr t = image->texture  ? image->texture
                                   : image->sprite ? image->sprite->texture
                                                   : nullptr;
            if (t && !t->SourceFile().empty()) out.insert(t);
        }
        for (auto& child : o.Children()) self(self, *child);
    };
    visit(visit, *root);
    return out;
}

}  // namespace

TEST(LevelPictures, WhatTheLevelShowsSoonIsDecodedAheadWithTheSamePixels) {
    // The first scene of the run: the start screen waits, the bottom panel is not shown yet.
    TestSupport::GameFixture g;
    ASSERT_TRUE(g.Open(TestSupport::GameSetup().Seed(3).FirstLevel(true)));
    std::set<Engine::TexturePtr> pictures = PicturesUnder(g.Scene(), "GameRoot/BottomPanel");
    const auto mask = PicturesUnder(g.Scene(), "GameRoot/Glass/JuiceMask");
    ASSERT_EQ(mask.size(), 1u);
    pictures.insert(mask.begin(), mask.end());
    for (const char* window : {"GameRoot/CompleteWindow", "GameRoot/WinWindow"}) {
        const auto shown = PicturesUnder(g.Scene(), window);
        EXPECT_FALSE(shown.empty()) << window;
        pictures.insert(shown.begin(), shown.end());
    }
    ASSERT_GE(pictures.size(), 12u) << "panel, tabs, carousel cells, icons, the mask and the windows";
    for (const auto& t : pictures) EXPECT_FALSE(t->Decoded()) << t->SourceFile() << ": not drawn yet";

    g.Runtime().Pictures().WaitIdle();
    g.Frames();  // handed over at the start of the frame
    ASSERT_NE(g.Scene().Find("GameRoot/StartScreen"), nullptr);
    EXPECT_TRUE(g.Scene().Find("GameRoot/StartScreen")->ActiveSelf()) << "still waiting for the tap";
    for (const auto& t : pictures) {
        ASSERT_TRUE(t->Decoded()) << t->SourceFile() << " was not decoded ahead";
        const auto decoded = Engine::LoadPng(t->SourceFile());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(t->Pixels(), decoded->Pixels()) << t->SourceFile();
    }
}
