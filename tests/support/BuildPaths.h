#pragma once
// Where this build keeps the game, its baked assets and its promotion samples. The folders are
// compiled into BuildPaths.cpp alone, so every other test file is the same in any clone of the
// project and a compiler cache shared by fresh clones finds it.
namespace TestSupport::BuildPaths {

const char* TestAssets();  // the baked assets
const char* SourceDir();   // the project's root
const char* Binary();      // the game's program
const char* PromoDir();    // the promotion server's sample list and videos

}  // namespace TestSupport::BuildPaths

#define BLENDORA_TEST_ASSETS (::TestSupport::BuildPaths::TestAssets())
#define BLENDORA_SOURCE_DIR (::TestSupport::BuildPaths::SourceDir())
#define BLENDORA_BINARY (::TestSupport::BuildPaths::Binary())
#define BLENDORA_PROMO_DIR (::TestSupport::BuildPaths::PromoDir())
