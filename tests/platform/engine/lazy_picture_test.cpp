// Pictures opened from files read their pixels when first needed, a prefetch hands decoded pixels
// over between frames, and parsed files are kept while they stay unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Prefetcher.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "support/PatternTexture.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {

// The sizes are compared first because equal pixel lists do not prove equal pictures: 2 x 6 and 3
// x 4 both hold 12 pixels. Calling Pixels also decodes a picture that was still unread.
void ExpectSamePixels(const Texture& a, const Texture& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    EXPECT_EQ(a.Pixels(), b.Pixels());
}

}  // namespace

TEST(LazyPicture, OpensWithItsSizeAndDecodesTheSamePixelsWhenFirstRead) {
    TestSupport::TempDir dir;
    // Unequal sides make a swap of width and height show up.
    const Texture source = TestSupport::PatternTexture(13, 7);
    ASSERT_TRUE(SavePng(source, dir.File("p.png")));
    auto lazy = OpenPng(dir.File("p.png"));
    ASSERT_TRUE(lazy);
    EXPECT_EQ(lazy->Width(), 13);
    EXPECT_EQ(lazy->Height(), 7);
    // Asking for the size must not have decoded anything; the pixel read on the next line is what
    // does.
    EXPECT_FALSE(lazy->Decoded());
    EXPECT_EQ(lazy->GetPixel32(3, 2), source.GetPixel32(3, 2));
    EXPECT_TRUE(lazy->Decoded());
    ExpectSamePixels(*lazy, *LoadPng(dir.File("p.png")));
}

// Both failures are reported as a null pointer, not as an exception, and already when opening.
TEST(LazyPicture, MissingAndNonPngFilesGiveNoTexture) {
    TestSupport::TempDir dir;
    EXPECT_EQ(OpenPng(dir.File("missing.png")), nullptr);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before OpenPng reads it.
    std::ofstream(dir.File("text.png")) << "not a picture at all, but long enough for a header";
    EXPECT_EQ(OpenPng(dir.File("text.png")), nullptr);
}

TEST(LazyPicture, AFileBrokenAfterOpeningDecodesTransparentAtItsSize) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(SavePng(TestSupport::PatternTexture(4, 3), dir.File("p.png")));
    auto lazy = OpenPng(dir.File("p.png"));
    ASSERT_TRUE(lazy);
    std::filesystem::remove(dir.File("p.png"));
    // 4 x 3 = 12 pixels: the size was fixed at opening, so a decode that fails later still fills a
    // buffer of that size, and code indexing by width and height stays in range.
    EXPECT_EQ(lazy->Pixels().size(), 12u);
    EXPECT_EQ(lazy->GetPixel32(1, 1), (Color32{0, 0, 0, 0}));
}

// The sprite's rect comes from the size known at opening, so loading a whole folder decodes no
// picture. A sprite is named after its file without the extension.
TEST(LazyPicture, AtlasSpritesKeepTheirSizeBeforeTheirPixelsAreRead) {
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.File("atlas"));
    ASSERT_TRUE(SavePng(TestSupport::PatternTexture(20, 10), dir.File("atlas/wide.png")));
    SpriteAtlas atlas("atlas");
    ASSERT_TRUE(atlas.LoadFolder(dir.File("atlas")));
    auto sprite = atlas.GetSprite("wide");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect.w, 20.f);
    EXPECT_EQ(sprite->rect.h, 10.f);
    EXPECT_FALSE(sprite->texture->Decoded());
}

TEST(LazyPicture, PrefetchHandsThePixelsOverOnlyWhenDelivered) {
    TestSupport::TempDir dir;
    const Texture source = TestSupport::PatternTexture(16, 16);
    ASSERT_TRUE(SavePng(source, dir.File("a.png")));
    ASSERT_TRUE(SavePng(source, dir.File("b.png")));
    auto a = OpenPng(dir.File("a.png"));
    auto b = OpenPng(dir.File("b.png"));
    Prefetcher prefetcher;
    prefetcher.Prefetch(a);
    prefetcher.Prefetch(b);
    // Waits for the worker to finish, so the checks below do not depend on thread timing.
    prefetcher.WaitIdle();
    // Decoded on the worker, but nothing reaches a texture until the main thread delivers.
    EXPECT_FALSE(a->Decoded());
    b->Pixels();  // drawn before its turn: decoded here, the late pixels are dropped
    // Only the picture that took its pixels is counted. The result for b is discarded, yet it
    // leaves the queue as well, which is why nothing is pending at the end.
    EXPECT_EQ(prefetcher.Deliver(), 1u);
    EXPECT_TRUE(a->Decoded());
    ExpectSamePixels(*a, source);
    ExpectSamePixels(*b, source);
    EXPECT_EQ(prefetcher.Pending(), 0u);
}

TEST(LazyPicture, PrefetchOfATextureThatIsGoneIsDropped) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(SavePng(TestSupport::PatternTexture(8, 8), dir.File("a.png")));
    Prefetcher prefetcher;
    // The only reference is a temporary that ends with this statement. The prefetcher must not
    // keep the texture alive; if it did, Deliver would return 1.
    prefetcher.Prefetch(OpenPng(dir.File("a.png")));
    prefetcher.WaitIdle();
    EXPECT_EQ(prefetcher.Deliver(), 0u);
}

// There are two ways to get at the pixels. PixelsToCopy leaves them droppable, while Pixels and
// GetPixel32 pin them, because the caller may keep or change what it got. DropPixels returns true
// only when it really released something.
TEST(LazyPicture, UnreadPixelsOfAFileAreDroppedAndDecodedAgainTheSame) {
    TestSupport::TempDir dir;
    const Texture source = TestSupport::PatternTexture(13, 7);
    ASSERT_TRUE(SavePng(source, dir.File("p.png")));
    auto lazy = OpenPng(dir.File("p.png"));
    ASSERT_TRUE(lazy);
    EXPECT_FALSE(lazy->DropPixels()) << "nothing decoded yet";
    const std::vector<Color32> copied = lazy->PixelsToCopy();  // as a renderer copies them
    EXPECT_EQ(copied, source.Pixels());
    EXPECT_TRUE(lazy->DropPixels());
    EXPECT_FALSE(lazy->Decoded());
    EXPECT_EQ(lazy->Width(), 13);
    // Nothing is held at this point, so this call has to decode the file a second time.
    EXPECT_EQ(lazy->PixelsToCopy(), copied);

    // A dropped picture can be prefetched again.
    EXPECT_TRUE(lazy->DropPixels());
    Prefetcher prefetcher;
    prefetcher.Prefetch(lazy);
    prefetcher.WaitIdle();
    EXPECT_EQ(prefetcher.Deliver(), 1u);
    EXPECT_TRUE(lazy->Decoded());
    EXPECT_EQ(lazy->PixelsToCopy(), copied);

    // Pixels code has read may be held or changed there: they stay.
    EXPECT_EQ(lazy->GetPixel32(2, 3), source.GetPixel32(2, 3));
    EXPECT_FALSE(lazy->DropPixels());
    EXPECT_TRUE(lazy->Decoded());
    // Pictures made in memory have no file to come back from.
    Texture made(2, 2);
    EXPECT_FALSE(made.DropPixels());
    EXPECT_EQ(made.PixelsToCopy().size(), 4u);
}

TEST(ParsedFiles, AreParsedOnceWhileUnchangedAndAgainAfterAChange) {
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.File("settings"));
    std::ofstream(dir.File("settings/A.json")) << R"({"v": 1})";
    Assets assets(dir.Path());
    const auto first = assets.LoadJsonShared("settings/A.json");
    // Compares the shared pointers, not the contents: the second call must return the very same
    // object.
    EXPECT_EQ(assets.LoadJsonShared("settings/A.json"), first) << "unchanged: the same parsed value";
    // The new text is one byte longer, 9 against 8, so the change can be noticed without relying
    // on the file time alone.
    std::ofstream(dir.File("settings/A.json")) << R"({"v": 22})";  // another size
    const auto second = assets.LoadJsonShared("settings/A.json");
    EXPECT_NE(second, first);
    EXPECT_EQ(second->at("v"), 22);
    // A change replaces the kept value with a new object and does not write into the old one, so a
    // pointer handed out earlier stays valid and unchanged.
    EXPECT_EQ(first->at("v"), 1) << "a holder of the old value keeps it";
}

// The file is repaired between two loads on the same Assets. If the failure had been remembered,
// the second load would throw again.
TEST(ParsedFiles, AFailedParseIsNotKept) {
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.File("settings"));
    std::ofstream(dir.File("settings/B.json")) << "{ broken";
    Assets assets(dir.Path());
    EXPECT_THROW(assets.LoadJsonShared("settings/B.json"), AssetError);
    std::ofstream(dir.File("settings/B.json")) << R"({"ok": true})";
    EXPECT_EQ(assets.LoadJsonShared("settings/B.json")->at("ok"), true);
}
