/*
 * Reads and writes a locally kept server record and turns it into a dialable node. fromJson checks
 * that the four texts are present and that the date is valid, but does not parse the link, so a
 * bad link first shows up in toVpnNode.
 */
#include "features/vpn/domain/local_vpn_node.h"

#include <util/record_read.h>

namespace ostrel::vpn {

LocalVpnNode LocalVpnNode::fromJson(const api::Json &object)
{
    const auto id = api::readText(object, "id");
    const auto label = api::readText(object, "label");
    const auto rawUri = api::readText(object, "rawUri");
    const auto createdAt = api::readText(object, "createdAt");
    // Tests presence, not content: an empty label passes and is handled in toVpnNode.
    if (!id || !label || !rawUri || !createdAt)
        throw FormatError(QStringLiteral("local VPN node row is incomplete"));
    const QDateTime time = api::parseIsoDateTime(*createdAt);
    if (!time.isValid())
        throw FormatError(QStringLiteral("local VPN node row is incomplete"));
    // Held in local time in memory, while toJson writes UTC text, so the stored form does not
    // depend on the device's time zone.
    return LocalVpnNode{*id, *label, *rawUri, time.toLocalTime()};
}

api::Json LocalVpnNode::toJson() const
{
    return api::Json{{"id", id.toStdString()},
                     {"label", label.toStdString()},
                     {"rawUri", rawUri.toStdString()},
                     {"createdAt", api::isoUtcText(createdAt).toStdString()}};
}

VpnNode LocalVpnNode::toVpnNode() const
{
    VpnNode node = VpnNode::fromParsedVpnUri(parseVpnUri(rawUri));
    const QString shown = label.trimmed();
    // A blank label leaves the remark that came with the link.
    if (!shown.isEmpty())
        node.remark = shown;
    return node;
}

}  // namespace ostrel::vpn
