/*
 * Checks PNG writing and reading, sprite atlases, the random stream and the log sinks. Written
 * pictures are read back by SDL_image and zlib as well as by the engine's own loader, so a mistake
 * shared by the engine's writer and reader cannot cancel itself out. Row order differs between the
 * two writers: SavePng takes a Texture with row zero at the bottom and turns it over for the file,
 * while WritePng takes its rows from the top down, as the file holds them.
 */
#include "platform/engine/Texture.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "platform/engine/Random.h"
#include "platform/engine/Sprite.h"
#include "support/EngineTestSupport.h"
#include "support/TempDir.h"

using namespace Engine;

TEST(Texture, PngRoundTripKeepsRowZeroAtTheBottom) {
    TestSupport::TempDir dir;
    Texture t(3, 2);
    // Red tells the column, green the row and alpha both, so a swapped or flipped pixel cannot
    // pass for another: x = 2, y = 1 gives (160, 200, 7, 103).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            t.SetPixel32(x, y,
                         Color32{static_cast<std::uint8_t>(x * 80), static_cast<std::uint8_t>(y * 200), 7,
                                 static_cast<std::uint8_t>(100 + x + y)});
    const std::string path = dir.File("t.png");
    ASSERT_TRUE(SavePng(t, path));

    // In the file the top row (y = 1 in memory) comes first.
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_NE(raw, nullptr);
    // RGBA32 means the bytes lie as R, G, B, A in memory on any byte order, so they can be indexed
    // directly. The result is a new surface, and the loaded one can be freed at once.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(rgba, nullptr);
    const auto* first = static_cast<const std::uint8_t*>(rgba->pixels);
    EXPECT_EQ(first[1], 200);  // green of the top row
    SDL_FreeSurface(rgba);

    auto loaded = LoadPng(path);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->Width(), 3);
    ASSERT_EQ(loaded->Height(), 2);
    EXPECT_EQ(loaded->Pixels(), t.Pixels());
    EXPECT_EQ(LoadPng(dir.File("missing.png")), nullptr);
}

namespace {

// PNG stores its numbers with the highest byte first. The caller makes sure that four bytes remain
// from `at`; widening before the shift keeps a high first byte out of an int's sign bit.
std::uint32_t Be32(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | static_cast<std::uint32_t>(b[at + 3]);
}

// The file's chunks checked against their CRCs and its image data inflated by zlib (which checks
// the stream's Adler-32); the number of bytes inflated, or -1 when any of it is broken.
long InflatedPngBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
    std::vector<unsigned char> idat;
    // The 8-byte signature is skipped. A chunk has 12 bytes besides its data: length, type and
    // CRC, four each. A file that could not be opened is empty here, skips the loop and ends as -1
    // because nothing can be inflated.
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t size = Be32(file, at);
        // Checked before the CRC, which would otherwise read past the buffer when the length is
        // wrong.
        if (at + 12 + size > file.size()) return -1;
        const unsigned char* type = file.data() + at + 4;
        // The CRC covers the type and the data but not the length, hence size + 4 bytes counted
        // from the type.
        if (crc32(0L, type, static_cast<uInt>(size + 4)) != Be32(file, at + 8 + size)) return -1;
        // A PNG may spread one zlib stream over several IDAT chunks, so they are joined before
        // inflating.
        if (std::memcmp(type, "IDAT", 4) == 0) idat.insert(idat.end(), type + 4, type + 4 + size);
        at += 12 + size;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return -1;
    std::vector<unsigned char> out(1 << 16);
    z.next_in = idat.data();
    z.avail_in = static_cast<uInt>(idat.size());
    long total = 0;
    int rc = Z_OK;
    // The buffer is used again in every round, since only the count matters. A stream cut short
    // cannot loop for ever: with no input left inflate makes no progress and returns an error
    // instead of Z_OK.
    while (rc == Z_OK) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        total += static_cast<long>(out.size() - z.avail_out);
    }
    inflateEnd(&z);
    // Bytes left over after the end of the stream count as broken too.
    return rc == Z_STREAM_END && z.avail_in == 0 ? total : -1;
}

}  // namespace

// Rows are compressed in bands and joined into one stream: pictures of one band, of many with a
// short last one, with padded rows, with the colour alone (alpha bytes ignored, read back as 255).
TEST(Png, WrittenRowsDecodeToTheSamePixelsAndTheStreamIsWhole) {
    struct Case {
        int width, height, padding;
        PngPixels pixels;
    };
    const Case cases[] = {{1, 1, 0, PngPixels::Rgba},     {3, 2, 4, PngPixels::Rgb},
                          {37, 64, 0, PngPixels::Rgba},   {37, 200, 12, PngPixels::Rgb},
                          {300, 129, 0, PngPixels::Rgba}, {1080, 130, 0, PngPixels::Rgb}};
    TestSupport::TempDir dir;
    // A fixed seed, so the noise is the same in every run.
    std::mt19937 random(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Bytes from one row to the next: 37 pixels with 12 bytes of padding give 148 + 12 = 160.
        const size_t stride = static_cast<size_t>(c.width) * 4 + static_cast<size_t>(c.padding);
        std::vector<unsigned char> rows(stride * static_cast<size_t>(c.height));
        // Flat runs, a gradient and noise, so that every kind of deflate block shows up.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                unsigned char* p = rows.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
                // Patches of 8 by 16 pixels take turns: in the top rows x = 0 to 7 is flat, 8 to
                // 15 a gradient, 16 to 23 noise. Flat patches have alpha 120, so alpha leaking
                // into an Rgb file would show. Gradient values wrap at 256: x = 300 gives red 44.
                const int kind = (x / 8 + y / 16) % 3;
                for (int k = 0; k < 4; ++k)
                    p[k] = static_cast<unsigned char>(kind == 0   ? 40 * k
                                                      : kind == 1 ? x + y * k
                                                                  : static_cast<int>(random() & 0xff));
            }
        const std::string path = dir.File("rows.png");
        ASSERT_TRUE(WritePng(path, c.width, c.height, rows.data(), stride, c.pixels));
        // The same pixels make the same file, byte for byte (screenshots are compared across runs).
        const std::string again = dir.File("again.png");
        ASSERT_TRUE(WritePng(again, c.width, c.height, rows.data(), stride, c.pixels));
        const auto bytes = [](const std::string& file) {
            std::ifstream in(file, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        EXPECT_EQ(bytes(path), bytes(again));
        const int channels = c.pixels == PngPixels::Rgb ? 3 : 4;
        // Each row carries one filter byte before its pixels: 37 x 200 in Rgb makes 200 * (37 * 3
        // + 1) = 22400 bytes.
        EXPECT_EQ(InflatedPngBytes(path), static_cast<long>(c.height) * (c.width * channels + 1));

        SDL_Surface* raw = IMG_Load(path.c_str());
        ASSERT_NE(raw, nullptr);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        ASSERT_NE(rgba, nullptr);
        ASSERT_EQ(rgba->w, c.width);
        ASSERT_EQ(rgba->h, c.height);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const unsigned char* want =
                    rows.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
                // SDL may pad its rows as well, so they are stepped by the surface's pitch and not
                // by the width.
                const auto* got = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch + x * 4;
                const unsigned char alpha = c.pixels == PngPixels::Rgb ? 255 : want[3];
                // Adds at most one per pixel; a single count is checked at the end, because the
                // largest case has 140400 pixels.
                wrong += got[0] != want[0] || got[1] != want[1] || got[2] != want[2] || got[3] != alpha;
            }
        SDL_FreeSurface(rgba);
        EXPECT_EQ(wrong, 0);
    }
    // An empty picture is refused, and so is a path whose folder does not exist.
    EXPECT_FALSE(WritePng(dir.File("none.png"), 0, 4, nullptr, 0));
    const unsigned char pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(WritePng(dir.File("no/such/folder/p.png"), 1, 1, pixel, 4));
}

TEST(SpriteAtlas, LoadsAFolderAndHandsOutNamedCopies) {
    TestSupport::TempDir dir;
    // Saved out of alphabetical order, so the sorted result below does not simply repeat the order
    // of saving.
    ASSERT_TRUE(SavePng(Texture(4, 2), dir.File("banana.png")));
    ASSERT_TRUE(SavePng(Texture(2, 2), dir.File("apple.png")));
    SpriteAtlas atlas("fruit");
    ASSERT_TRUE(atlas.LoadFolder(dir.Path()));
    EXPECT_FALSE(SpriteAtlas().LoadFolder(dir.File("nope")));
    ASSERT_EQ(atlas.SpriteCount(), 2u);
    auto banana = atlas.GetSprite("banana");
    ASSERT_NE(banana, nullptr);
    EXPECT_EQ(banana->name, "banana(Clone)");
    EXPECT_FLOAT_EQ(banana->rect.w, 4.f);
    // Lookups go by the name inside the atlas, which has no suffix.
    EXPECT_EQ(atlas.GetSprite("banana(Clone)"), nullptr);
    banana->name = "changed";
    EXPECT_EQ(atlas.GetSprite("banana")->name, "banana(Clone)");  // copies do not touch the atlas
    auto all = atlas.GetSprites();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name, "apple(Clone)");
    EXPECT_EQ(all[1]->name, "banana(Clone)");
}

TEST(Random, ASeedRepeatsTheStreamAndRangesKeepTheirBounds) {
    // Each call takes 50 values from the shared stream, so the seed has to be set again before the
    // second one.
    auto draw = [] {
        std::vector<float> v;
        for (int i = 0; i < 50; ++i) v.push_back(Random::Value());
        return v;
    };
    Random::Seed(1234);
    const auto a = draw();
    Random::Seed(1234);
    EXPECT_EQ(draw(), a);
    Random::Seed(99);
    std::set<int> seen;
    // Five integers are possible, -2 to 2, as the upper bound is left out; 2000 draws are ample to
    // meet each of them. The float range may reach its upper bound.
    for (int i = 0; i < 2000; ++i) {
        const int n = Random::Range(-2, 3);
        ASSERT_GE(n, -2);
        ASSERT_LT(n, 3);
        seen.insert(n);
        const float x = Random::Range(5.f, 6.f);
        ASSERT_GE(x, 5.f);
        ASSERT_LE(x, 6.f);
        float cx, cy;
        Random::InsideUnitCircle(cx, cy);
        ASSERT_LE(cx * cx + cy * cy, 1.f);
    }
    EXPECT_EQ(seen.size(), 5u);
    // An empty or reversed range gives its first argument.
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, 1), 4);
}

TEST(Log, SinksGetEveryLineWithItsLevel) {
    // Captures lines while it is in scope. Comparing whole lists also catches a line that went to
    // both levels or arrived twice.
    EngineTest::LogCapture log;
    Log::Info("hello");
    Log::Error("broken");
    EXPECT_EQ(log.infos, (std::vector<std::string>{"hello"}));
    EXPECT_EQ(log.errors, (std::vector<std::string>{"broken"}));
}
