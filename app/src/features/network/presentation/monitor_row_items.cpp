/*
 * Turns the monitor's row structs into what a Qt view reads: `value` answers one role of one row,
 * and `roleNames` gives the names a QML delegate binds to. The two form a pair in each struct, and
 * a role has to appear in both to be readable by name. A panel row wraps a card and a destination
 * and hands out the one in use whole, as a map built from that item's own pair. Nothing is cached,
 * so a read shows the fields as they are at that moment.
 */
#include "features/network/presentation/monitor_row_items.h"

#include "l10n/translations.h"

namespace ostrel::network {

namespace {

// A row's roles as one object for a delegate that takes the row whole.
template <typename Item>
QVariantMap rolesOf(const Item &item)
{
    // The walk follows the names, so a card gives 11 entries and a destination 17. A role that
    // `value` answers but `roleNames` leaves out would be missing from the map; the reverse would
    // put an invalid QVariant under the name.
    QVariantMap out;
    const auto names = Item::roleNames();
    // Role numbers mean something only within one item type: 258 is LabelRole in a card, HostRole
    // in a destination and HeaderRole in a panel row. Names and values must therefore come from
    // the same Item.
    for (auto it = names.begin(); it != names.end(); ++it)
        out.insert(QString::fromLatin1(it.value()), item.value(it.key()));
    return out;
}

}  // namespace

QVariant MonitorPanelRow::value(int role) const
{
    switch (role) {
    case KeyRole: return key;
    case HeaderRole: return header;
    // The half a row does not use is an empty map rather than an invalid QVariant, so a delegate
    // reading `card.label` on a destination row gets undefined instead of a type error.
    case CardRole: return header ? QVariant(rolesOf(card)) : QVariant(QVariantMap());
    case DestinationRole: return header ? QVariant(QVariantMap()) : QVariant(rolesOf(destination));
    case CardKeyRole: return cardKey;
    case CardBlockedRole: return cardBlocked;
    case HasHostsRole: return hasHosts;
    case ClosesRole: return closes;
    case GapAfterRole: return gapAfter;
    default: return {};
    }
}

QHash<int, QByteArray> MonitorPanelRow::roleNames()
{
    return {{KeyRole, "key"},           {HeaderRole, "header"},         {CardRole, "card"},
            {DestinationRole, "destination"}, {CardKeyRole, "cardKey"}, {CardBlockedRole, "cardBlocked"},
            {HasHostsRole, "hasHosts"}, {ClosesRole, "closes"},         {GapAfterRole, "gapAfter"}};
}

QVariant MonitorCardItem::value(int role) const
{
    switch (role) {
    case KeyRole: return key;
    case LabelRole: return label;
    case GlyphRole: return glyph;
    case BlockedRole: return blocked;
    case TappableRole: return tappable;
    case OthersRole: return others;
    case UpTextRole: return upText;
    case DownTextRole: return downText;
    case LimitUpRole: return limitUp;
    case LimitDownRole: return limitDown;
    // Stored as a plain QObject pointer, a type QML knows without registration. A card without
    // hosts yields a null object, not an invalid value.
    case HostsRole: return QVariant::fromValue(static_cast<QObject *>(hosts));
    default: return {};
    }
}

QHash<int, QByteArray> MonitorCardItem::roleNames()
{
    return {{KeyRole, "key"},           {LabelRole, "label"},     {GlyphRole, "glyph"},         {BlockedRole, "blocked"},
            {TappableRole, "tappable"}, {OthersRole, "others"},   {UpTextRole, "upText"},       {DownTextRole, "downText"},
            {LimitUpRole, "limitUp"},   {LimitDownRole, "limitDown"}, {HostsRole, "hosts"}};
}

// The recent text has no field behind it, so `operator==` does not see it: a change of translation
// alone does not make two rows differ.
QVariant MonitorDestinationItem::value(int role) const
{
    switch (role) {
    case KeyRole: return key;
    case HostRole: return host;
    case RecentRole: return recent;
    // The same for every row: read when shown rather than held per row.
    case RecentTextRole: return l10n::tr().network().monitor().recent();
    case UpTextRole: return upText;
    case DownTextRole: return downText;
    case RouteTagRole: return routeTag;
    case RouteToneRole: return routeTone;
    case IpRole: return ip;
    case LabelLineRole: return labelLine;
    case LabelCountryRole: return labelCountry;
    case NoteRole: return note;
    case BlockedRole: return blocked;
    case LastRole: return last;
    case BanTargetRole: return banTarget;
    case BanCardRole: return banCard;
    case BannedRole: return banned;
    default: return {};
    }
}

QHash<int, QByteArray> MonitorDestinationItem::roleNames()
{
    return {{KeyRole, "key"},           {HostRole, "host"},         {RecentRole, "recent"},
            {RecentTextRole, "recentText"}, {UpTextRole, "upText"}, {DownTextRole, "downText"},
            {RouteTagRole, "routeTag"}, {RouteToneRole, "routeTone"}, {IpRole, "ip"},
            {LabelLineRole, "labelLine"}, {NoteRole, "note"},       {BlockedRole, "blocked"},
            {LastRole, "last"},         {BanTargetRole, "banTarget"}, {BanCardRole, "banCard"},
            {BannedRole, "banned"},     {LabelCountryRole, "labelCountry"}};
}

QVariant MonitorSheetItem::value(int role) const
{
    switch (role) {
    case KeyRole: return key;
    case HostRole: return host;
    case Line2Role: return line2;
    case TagToneRole: return tagTone;
    case LabelLineRole: return labelLine;
    case LabelCountryRole: return labelCountry;
    case LastSeenRole: return lastSeen;
    case DimmedRole: return dimmed;
    case LastRole: return last;
    case EarlierBeforeRole: return earlierBefore;
    case BanTargetRole: return banTarget;
    case BanCardRole: return banCard;
    case BannedRole: return banned;
    // Roles outside the enum, such as Qt::DisplayRole, end here; views take the invalid QVariant
    // as no data.
    default: return {};
    }
}

QHash<int, QByteArray> MonitorSheetItem::roleNames()
{
    return {{KeyRole, "key"},       {HostRole, "host"},           {Line2Role, "line2"},
            {TagToneRole, "tagTone"}, {LabelLineRole, "labelLine"}, {LastSeenRole, "lastSeen"},
            {DimmedRole, "dimmed"}, {LastRole, "last"},           {EarlierBeforeRole, "earlierBefore"},
            {BanTargetRole, "banTarget"}, {BanCardRole, "banCard"}, {BannedRole, "banned"},
            {LabelCountryRole, "labelCountry"}};
}

}  // namespace ostrel::network
