/*
 * Hands the folders and program path compiled into this one source to the tests as C strings.
 */
#include "support/BuildPaths.h"

namespace TestSupport::BuildPaths {

const char* TestAssets() {
    return BUILD_TEST_ASSETS;
}
const char* SourceDir() {
    return BUILD_SOURCE_DIR;
}
const char* Binary() {
    return BUILD_BINARY;
}
const char* PromoDir() {
    return BUILD_PROMO_DIR;
}

}  // namespace TestSupport::BuildPaths
