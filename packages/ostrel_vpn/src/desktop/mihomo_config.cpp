#include "mihomo_config.h"

#include "vpn_errors.h"

#include <util/json_read.h>

#include <QRegularExpression>

namespace ostrel::vpn {

namespace {

constexpr const char *kMixedPort = "7890";

const char *const kDirectIpv4Ranges[] = {
    "10.0.0.0/8",     "100.64.0.0/10",  "127.0.0.0/8",     "169.254.0.0/16",   "172.16.0.0/12",
    "192.0.0.0/24",   "192.0.2.0/24",   "192.88.99.0/24",  "192.168.0.0/16",   "198.51.100.0/24",
    "203.0.113.0/24", "224.0.0.0/4",    "255.255.255.255/32",
};
const char *const kDirectIpv6Ranges[] = {"::1/128", "fc00::/7", "fe80::/10", "ff00::/8"};

const Json *present(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

const Json &required(const Json &outbound, const char *key)
{
    const Json *value = present(outbound, key);
    if (!value)
        throw FormatError(QStringLiteral("outbound missing ") + QLatin1String(key));
    return *value;
}

QString lowerTypeOf(const Json &object)
{
    const Json *type = present(object, "type");
    if (!type)
        return {};
    return (type->is_string() ? QString::fromStdString(type->get<std::string>()) : api::jsonText(*type)).toLower();
}

bool isTrue(const Json *value)
{
    return value && value->is_boolean() && value->get<bool>();
}

void addTransportAndTls(const Json &outbound, Json &entry)
{
    if (const Json *transport = present(outbound, "transport")) {
        const QString type = lowerTypeOf(*transport);
        if (type == QLatin1String("ws")) {
            entry["network"] = "ws";
            Json options = Json::object();
            const Json *path = present(*transport, "path");
            options["path"] = path ? *path : Json("/");
            if (const Json *headers = present(*transport, "headers"))
                options["headers"] = *headers;
            entry["ws-opts"] = std::move(options);
        } else if (type == QLatin1String("grpc")) {
            entry["network"] = "grpc";
            Json options = Json::object();
            const Json *service = present(*transport, "service_name");
            options["grpc-service-name"] = service ? *service : Json("");
            entry["grpc-opts"] = std::move(options);
        }
    }
    const Json *tls = present(outbound, "tls");
    if (!tls || !isTrue(present(*tls, "enabled")))
        return;
    entry["tls"] = true;
    if (const Json *serverName = present(*tls, "server_name"))
        entry["servername"] = *serverName;
    if (isTrue(present(*tls, "insecure")))
        entry["skip-cert-verify"] = true;
    const Json *reality = present(*tls, "reality");
    if (reality && isTrue(present(*reality, "enabled"))) {
        Json options = Json::object();
        const Json *publicKey = present(*reality, "public_key");
        options["public-key"] = publicKey ? *publicKey : Json();
        if (const Json *shortId = present(*reality, "short_id"))
            options["short-id"] = *shortId;
        entry["reality-opts"] = std::move(options);
        if (const Json *utls = present(*tls, "utls")) {
            if (const Json *fingerprint = present(*utls, "fingerprint"))
                entry["client-fingerprint"] = *fingerprint;
        }
    }
}

void addWireguard(const Json &outbound, Json &entry)
{
    std::optional<Json> ipv4, ipv6;
    if (const Json *addresses = present(outbound, "local_address"); addresses && addresses->is_array()) {
        for (const Json &address : *addresses) {
            const bool isV6 = api::jsonText(address).contains(u':');
            if (isV6 && !ipv6)
                ipv6 = address;
            if (!isV6 && !ipv4)
                ipv4 = address;
        }
    }
    if (!ipv4)
        throw FormatError(QStringLiteral("wireguard outbound missing IPv4 address"));
    entry["type"] = "wireguard";
    entry["ip"] = *ipv4;
    if (ipv6)
        entry["ipv6"] = *ipv6;
    entry["private-key"] = required(outbound, "private_key");
    entry["public-key"] = required(outbound, "peer_public_key");
    if (const Json *preShared = present(outbound, "pre_shared_key"))
        entry["pre-shared-key"] = *preShared;
    const Json *mtu = present(outbound, "mtu");
    entry["mtu"] = mtu ? *mtu : Json(1280);
    entry["udp"] = true;
    const Json *keepalive = present(outbound, "persistent_keepalive_interval");
    entry["persistent-keepalive"] = keepalive ? *keepalive : Json(25);
    entry["allowed-ips"] = Json::array({"0.0.0.0/0", "::/0"});
}

Json dohServers(std::initializer_list<const char *> resolvers, const char *suffix)
{
    Json list = Json::array();
    for (const char *resolver : resolvers)
        list.push_back(std::string("https://") + resolver + "/dns-query" + suffix);
    return list;
}

}  // namespace

Json MihomoProxyConverter::fromSingboxOutbound(const Json &outbound)
{
    const Json *server = present(outbound, "server");
    const Json *port = present(outbound, "server_port");
    if (!server || !port)
        throw FormatError(QStringLiteral("outbound missing server/server_port"));

    Json entry = Json::object();
    const Json *tag = present(outbound, "tag");
    entry["name"] = tag ? *tag : Json("proxy");
    entry["server"] = *server;
    entry["port"] = *port;

    const QString type = lowerTypeOf(outbound);
    if (type == QLatin1String("vmess")) {
        entry["type"] = "vmess";
        entry["uuid"] = required(outbound, "uuid");
        const Json *alterId = present(outbound, "alter_id");
        entry["alterId"] = alterId ? *alterId : Json(0);
        const Json *security = present(outbound, "security");
        entry["cipher"] = security ? *security : Json("auto");
        addTransportAndTls(outbound, entry);
    } else if (type == QLatin1String("vless")) {
        entry["type"] = "vless";
        entry["uuid"] = required(outbound, "uuid");
        if (const Json *flow = present(outbound, "flow"))
            entry["flow"] = *flow;
        addTransportAndTls(outbound, entry);
    } else if (type == QLatin1String("trojan")) {
        entry["type"] = "trojan";
        entry["password"] = required(outbound, "password");
        addTransportAndTls(outbound, entry);
    } else if (type == QLatin1String("shadowsocks")) {
        entry["type"] = "ss";
        entry["cipher"] = required(outbound, "method");
        entry["password"] = required(outbound, "password");
    } else if (type == QLatin1String("wireguard")) {
        addWireguard(outbound, entry);
    } else {
        throw FormatError(QStringLiteral("unsupported sing-box outbound type: ") + type);
    }
    return entry;
}

Json MihomoConfigBuilder::build(const QStringList &blockedDestinations, const QMap<QString, QStringList> &hosts,
                                const Json &outbound)
{
    Json proxy = MihomoProxyConverter::fromSingboxOutbound(outbound);
    if (!proxy["name"].is_string())
        throw FormatError(QStringLiteral("outbound tag must be a text"));
    const std::string proxyName = proxy["name"].get<std::string>();

    Json config = Json::object();
    config["mixed-port"] = std::stoi(kMixedPort);
    config["mode"] = "rule";
    config["log-level"] = "warning";
    config["ipv6"] = true;
    config["external-controller"] = "127.0.0.1:9090";
    config["secret"] = "placeholder-until-svc-swaps";

    Json tun = Json::object();
    tun["enable"] = true;
    tun["stack"] = "gvisor";
    tun["auto-route"] = true;
    tun["auto-detect-interface"] = true;
    tun["dns-hijack"] = Json::array({"any:53"});
    tun["strict-route"] = true;
    config["tun"] = std::move(tun);

    if (!hosts.isEmpty()) {
        Json table = Json::object();
        for (auto it = hosts.begin(); it != hosts.end(); ++it) {
            Json addresses = Json::array();
            for (const QString &address : it.value())
                addresses.push_back(address.toStdString());
            table[it.key().toStdString()] = std::move(addresses);
        }
        config["hosts"] = std::move(table);
    }

    Json dns = Json::object();
    dns["enable"] = true;
    if (!hosts.isEmpty())
        dns["use-hosts"] = true;
    dns["ipv6"] = false;
    dns["enhanced-mode"] = "fake-ip";
    dns["fake-ip-range"] = "198.18.0.1/16";
    dns["default-nameserver"] = dohServers({"1.1.1.1", "8.8.8.8"}, "");
    dns["nameserver"] = dohServers({"1.1.1.1", "1.0.0.1"}, "#PROXY");
    dns["proxy-server-nameserver"] = dohServers({"1.1.1.1", "8.8.8.8"}, "");
    config["dns"] = std::move(dns);

    config["proxies"] = Json::array({std::move(proxy)});
    Json group = Json::object();
    group["name"] = "PROXY";
    group["type"] = "select";
    group["proxies"] = Json::array({proxyName});
    config["proxy-groups"] = Json::array({std::move(group)});

    Json rules = Json::array();
    rules.push_back("DOMAIN,localhost,DIRECT");
    rules.push_back(std::string("DOMAIN,") + kCaptivePortalHost + ",DIRECT");
    rules.push_back("DOMAIN-SUFFIX,local,DIRECT");
    rules.push_back("DOMAIN-SUFFIX,home.arpa,DIRECT");
    for (const char *range : kDirectIpv4Ranges)
        rules.push_back(std::string("IP-CIDR,") + range + ",DIRECT,no-resolve");
    for (const char *range : kDirectIpv6Ranges)
        rules.push_back(std::string("IP-CIDR6,") + range + ",DIRECT,no-resolve");
    rules.push_back("IP-CIDR6,::/0,REJECT,no-resolve");
    for (const QString &destination : blockedDestinations)
        rules.push_back(blockedEntryRule(destination).toStdString());
    rules.push_back("MATCH,PROXY");
    config["rules"] = std::move(rules);
    return config;
}

QString MihomoConfigBuilder::toYamlText(const Json &config)
{
    return QString::fromStdString(config.dump(2));
}

QString blockedEntryRule(const QString &destination)
{
    static const QRegularExpression dottedIpv4(
        QStringLiteral("^(0|[1-9][0-9]{0,2})(\\.(0|[1-9][0-9]{0,2})){3}$"));
    if (destination.contains(u':'))
        return QStringLiteral("IP-CIDR6,") + destination + QStringLiteral("/128,REJECT,no-resolve");
    if (dottedIpv4.match(destination).hasMatch())
        return QStringLiteral("IP-CIDR,") + destination + QStringLiteral("/32,REJECT,no-resolve");
    return QStringLiteral("DOMAIN,") + destination + QStringLiteral(",REJECT");
}

}  // namespace ostrel::vpn
