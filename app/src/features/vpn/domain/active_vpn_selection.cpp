/*
 * Builds the remembered server choice, moves it to and from JSON, and turns it into a node that
 * can be dialed. A link choice (sublink or dev) carries rawUri, a service choice carries
 * serviceId, and both may carry a label. fromJson checks a stored record before handing it out,
 * while toVpnNode parses the link again on every call, since the selection keeps text and not a
 * parsed profile.
 */
#include "features/vpn/domain/active_vpn_selection.h"

#include <util/json_read.h>

namespace ostrel::vpn {

namespace {

// A missing text becomes JSON null, so its key still appears in the record.
Json textOrNull(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json();
}

}  // namespace

ActiveVpnSelection ActiveVpnSelection::sublink(std::optional<QString> label, QString link)
{
    return {ActiveVpnSelectionKind::sublink, std::move(link), std::move(label), std::nullopt};
}

ActiveVpnSelection ActiveVpnSelection::dev(std::optional<QString> label, QString link)
{
    return {ActiveVpnSelectionKind::dev, std::move(link), std::move(label), std::nullopt};
}

ActiveVpnSelection ActiveVpnSelection::service(const MobileService &service, std::optional<QString> label)
{
    // The braces fill the members in declared order: kind, rawUri, label, serviceId. Reordering
    // the struct's fields would break these factories.
    return {ActiveVpnSelectionKind::service, std::nullopt, std::move(label), service.id};
}

ActiveVpnSelection ActiveVpnSelection::fromJson(const Json &object)
{
    const auto kindText = api::readText(object, "kind");
    ActiveVpnSelection selection;
    // An absent kind compares unequal to every name, so it ends in the same error as an unknown
    // one.
    if (kindText == QLatin1String("sublink"))
        selection.kind = ActiveVpnSelectionKind::sublink;
    else if (kindText == QLatin1String("dev"))
        selection.kind = ActiveVpnSelectionKind::dev;
    else if (kindText == QLatin1String("service"))
        selection.kind = ActiveVpnSelectionKind::service;
    else
        throw FormatError(QStringLiteral("active VPN selection kind is invalid"));
    selection.label = api::readText(object, "label");
    if (selection.kind == ActiveVpnSelectionKind::service) {
        selection.serviceId = api::readInteger(object, "serviceId");
        if (!selection.serviceId)
            throw FormatError(QStringLiteral("active VPN service id is missing"));
        // Returns before the link checks, so a service record needs no rawUri, and one that is
        // present is not kept.
        return selection;
    }
    selection.rawUri = api::readText(object, "rawUri");
    if (!selection.rawUri || selection.rawUri->trimmed().isEmpty())
        throw FormatError(QStringLiteral("active VPN selection URI is missing"));
    // The parsed result is dropped; the call is here for its exception, which rejects a record
    // whose link cannot be read.
    parseVpnUri(*selection.rawUri);
    return selection;
}

Json ActiveVpnSelection::toJson() const
{
    const char *kindName = kind == ActiveVpnSelectionKind::sublink ? "sublink"
                           : kind == ActiveVpnSelectionKind::dev   ? "dev"
                                                                   : "service";
    return Json{{"kind", kindName},
                {"rawUri", textOrNull(rawUri)},
                {"label", textOrNull(label)},
                {"serviceId", serviceId ? Json(*serviceId) : Json()}};
}

std::optional<VpnNode> ActiveVpnSelection::toVpnNode() const
{
    // A missing link and a blank one both become empty here, so a service selection gives no node
    // instead of a parse error.
    const QString link = rawUri.value_or(QString()).trimmed();
    if (link.isEmpty())
        return std::nullopt;
    VpnNode node = VpnNode::fromParsedVpnUri(parseVpnUri(link));
    const QString shown = label.value_or(QString()).trimmed();
    // A label of spaces counts as none and leaves the link's own remark in place.
    if (!shown.isEmpty())
        node.remark = shown;
    return node;
}

}  // namespace ostrel::vpn
