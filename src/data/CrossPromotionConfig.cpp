/*
 * Turns two settings files into checked objects: where and within what limits the cross-promotion
 * list is fetched, and the attribution key. Each Load opens its file and hands the root node to
 * FromJson, which reads field by field and lets the node holding a bad value report it. The host
 * is read before the scheme because the scheme check depends on it.
 */
#include "data/CrossPromotionConfig.h"

#include <cctype>

#include "data/SettingsReader.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/Attribution.h"

namespace Data {

std::shared_ptr<CrossPromotionConfig> CrossPromotionConfig::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME));
}

std::shared_ptr<CrossPromotionConfig> CrossPromotionConfig::FromJson(const SettingsNode& root) {
    auto c = std::make_shared<CrossPromotionConfig>();
    const SettingsNode hostNode = root["_host"];
    // An empty host means no cross-promotion server: nothing is fetched.
    c->host = hostNode.String();
    // The unsigned char keeps isalnum defined for bytes above 127. Characters such as '/', '@' and
    // '?' are refused, so the host cannot change the other parts of the address that URL() joins.
    // Colons and brackets leave room for a port and for IPv6 forms such as [::1]:8080.
    for (unsigned char ch : c->host)
        if (!(std::isalnum(ch) || ch == '.' || ch == '-' || ch == ':' || ch == '[' || ch == ']'))
            hostNode.Fail("expected a host name with an optional port");
    const SettingsNode schemeNode = root["_scheme"];
    c->scheme = schemeNode.String();
    if (c->scheme != "https" && !(c->scheme == "http" && Net::IsLoopbackHost(c->host)))
        schemeNode.Fail("expected \"https\" (\"http\" only for a server on this machine)");
    c->maxListBytes = root["_maxListBytes"].Int<std::uint32_t>();
    c->maxListDepth = root["_maxListDepth"].Int<std::uint8_t>();
    c->maxAds = root["_maxAds"].Int<std::uint8_t>();
    c->maxVideoBytes = root["_maxVideoBytes"].Int<std::uint32_t>();
    c->maxCacheBytes = root["_maxCacheBytes"].Int<std::uint32_t>();
    c->listTimeoutSeconds = root["_listTimeoutSeconds"].Number(0.5, 600.0);
    c->videoTimeoutSeconds = root["_videoTimeoutSeconds"].Number(0.5, 3600.0);
    c->stallSeconds = root["_stallSeconds"].Number(1.0, 600.0);
    return c;
}

std::shared_ptr<AttributionConfig> AttributionConfig::Load(Engine::Assets& assets) {
    return FromJson(SettingsNode::Open(assets, NAME));
}

std::shared_ptr<AttributionConfig> AttributionConfig::FromJson(const SettingsNode& root) {
    const SettingsNode keyNode = root["_apiKey"];
    std::string key = keyNode.String();
    if (!Sdk::IsAttributionKey(key)) keyNode.Fail("expected 32 upper-case letters and digits");
    return std::make_shared<AttributionConfig>(std::move(key));
}

}  // namespace Data
