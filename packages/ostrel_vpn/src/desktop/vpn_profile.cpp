/*
 * Turns a VpnProfile into an insertion-ordered JSON object: host and port unconditionally, the
 * optional fields only where they hold a value.
 */
#include "vpn_profile.h"

namespace ostrel::vpn {

namespace {
// An absent value leaves the key out altogether instead of writing null; a present but empty
// string is still written, as "".
void put(Json &json, const char *key, const std::optional<QString> &value)
{
    if (value)
        json[key] = value->toStdString();
}
}  // namespace

Json VpnProfile::toJson() const
{
    Json json = Json::object();
    json["Host"] = host.toStdString();
    json["Port"] = port;
    put(json, "SNI", sni);
    // Presence decides here too: an empty list that is present gives an empty array, while an
    // absent one gives no key.
    if (alpn) {
        Json list = Json::array();
        for (const QString &protocol : *alpn)
            list.push_back(protocol.toStdString());
        json["ALPN"] = std::move(list);
    }
    put(json, "UUID", uuid);
    put(json, "Flow", flow);
    put(json, "Password", password);
    put(json, "Cipher", cipher);
    put(json, "TransportPath", transportPath);
    put(json, "TransportHost", transportHost);
    put(json, "PublicKey", publicKey);
    put(json, "ShortID", shortId);
    put(json, "HysteriaPassword", hysteriaPassword);
    put(json, "HysteriaObfsType", hysteriaObfsType);
    put(json, "HysteriaObfsPassword", hysteriaObfsPassword);
    if (hysteriaUpMbps)
        json["HysteriaUpMbps"] = *hysteriaUpMbps;
    if (hysteriaDownMbps)
        json["HysteriaDownMbps"] = *hysteriaDownMbps;
    put(json, "HysteriaPorts", hysteriaPorts);
    if (skipCertVerify)
        json["SkipCertVerify"] = *skipCertVerify;
    // A plain bool has no absent state, so false is expressed by leaving the key out.
    if (tlsDisabled)
        json["TLSDisabled"] = true;
    put(json, "WireGuardConf", wireGuardConf);
    return json;
}

}  // namespace ostrel::vpn
