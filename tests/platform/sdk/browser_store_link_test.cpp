// What the browser build opens for a store link: the store app's market: links go to the store's
// web page (a browser has no store app), https stays as it is, anything else is not opened.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/sdk/System.h"

namespace {

TEST(BrowserStoreLink, MarketDetailsBecomeTheStoresWebPage) {
    const std::pair<std::string, std::string> cases[] = {
        {"market://details?id=com.blendora.game",
         "https://play.google.com/store/apps/details?id=com.blendora.game"},
        {"MARKET://details?id=a.b&hl=en", "https://play.google.com/store/apps/details?id=a.b&hl=en"},
        {"https://example.com/app?id=1", "https://example.com/app?id=1"},
        {"market://search?q=smoothie", ""},
        {"market://details", ""},
        {"market:", ""},
        {"http://example.com/app", ""},
        {"javascript:alert(1)", ""},
        {"market://details?id=x\n", ""},
        {"", ""},
    };
    for (const auto& [link, page] : cases) EXPECT_EQ(Sdk::BrowserStoreLink(link), page) << link;
}

}  // namespace
