#pragma once

#include "features/network/presentation/monitor_rows_model.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace ostrel::network {

// One card of the usage tab.
struct MonitorCardItem {
    enum Role {
        KeyRole = Qt::UserRole + 1,
        LabelRole,
        GlyphRole,
        BlockedRole,
        TappableRole,
        OthersRole,
        UpTextRole,
        DownTextRole,
        LimitUpRole,
        LimitDownRole,
        HostsRole,
    };

    QString key;
    QString label;
    QString glyph;
    bool blocked = false;
    bool tappable = false;
    bool others = false;
    QString upText;
    QString downText;
    qint64 limitUp = 0;
    qint64 limitDown = 0;
    MonitorRowsModel *hosts = nullptr;

    bool operator==(const MonitorCardItem &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// One destination row of a card.
struct MonitorDestinationItem {
    enum Role {
        KeyRole = Qt::UserRole + 1,
        HostRole,
        RecentRole,
        RecentTextRole,
        UpTextRole,
        DownTextRole,
        RouteTagRole,
        RouteToneRole,
        IpRole,
        LabelLineRole,
        NoteRole,
        BlockedRole,
        LastRole,
        BanTargetRole,
        BanCardRole,
        BannedRole,
        LabelCountryRole,
    };

    QString key;
    QString host;
    bool recent = false;
    QString upText;
    QString downText;
    QString routeTag;
    QString routeTone;
    QString ip;
    QString labelLine;
    QString labelCountry;  // its flag is drawn before the label line
    QString note;
    bool blocked = false;
    bool last = false;
    QString banTarget;
    QString banCard;
    bool banned = false;

    bool operator==(const MonitorDestinationItem &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// One destination row of an app's sheet.
struct MonitorSheetItem {
    enum Role {
        KeyRole = Qt::UserRole + 1,
        HostRole,
        Line2Role,
        TagToneRole,
        LabelLineRole,
        LastSeenRole,
        DimmedRole,
        LastRole,
        EarlierBeforeRole,
        BanTargetRole,
        BanCardRole,
        BannedRole,
        LabelCountryRole,
    };

    QString key;
    QString host;
    QString line2;
    QString tagTone;
    QString labelLine;
    QString labelCountry;
    QString lastSeen;
    bool dimmed = false;
    bool last = false;
    bool earlierBefore = false;
    QString banTarget;
    QString banCard;
    bool banned = false;

    bool operator==(const MonitorSheetItem &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// One row of the panel's single list of every card: a card's header (with the no-flow line
// when the card has no destinations) or one of its destinations. Each row draws its piece of
// the card's frame: the top with the header, the bottom with the card's last row (`closes`),
// which is followed by the gap before the next card (`gapAfter`).
struct MonitorPanelRow {
    enum Role {
        KeyRole = Qt::UserRole + 1,
        HeaderRole,
        CardRole,
        DestinationRole,
        CardKeyRole,
        CardBlockedRole,
        HasHostsRole,
        ClosesRole,
        GapAfterRole,
    };

    QString key;
    bool header = false;
    MonitorCardItem card;                // header rows; its hosts are not kept here
    MonitorDestinationItem destination;  // destination rows
    QString cardKey;
    bool cardBlocked = false;
    bool hasHosts = false;
    bool closes = false;
    bool gapAfter = false;

    bool operator==(const MonitorPanelRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

using MonitorCardRows = MonitorKeyedRows<MonitorCardItem>;
using MonitorPanelRows = MonitorKeyedRows<MonitorPanelRow>;
using MonitorDestinationRows = MonitorKeyedRows<MonitorDestinationItem>;
using MonitorSheetRows = MonitorKeyedRows<MonitorSheetItem>;

}  // namespace ostrel::network
