#pragma once

#include "ui/ostrel/keyed_rows.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace ostrel::drive {

// The drive screens' list rows.

// One row of a folder listing: a folder (by name) or a file (by id), with the texts and
// facts its delegate shows.
struct DriveEntryRow {
    enum Role {
        KeyRole = Qt::UserRole + 1,
        FolderRole,
        FileIdRole,
        NameRole,
        MetaRole,
        LabelRole,
        ToneRole,
        DownloadableRole,
        DownloadingRole,
        ShareShownRole,
        RemoveShownRole,
        LastRole,
    };

    QString key;
    bool folder = false;
    qint64 fileId = 0;
    QString name;
    QString meta;
    QString label;
    // "danger", "accent" or "muted".
    QString tone;
    bool downloadable = false;
    bool downloading = false;
    bool shareShown = false;
    bool removeShown = false;
    bool last = false;

    bool operator==(const DriveEntryRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

using DriveEntryRows = ui::KeyedRows<DriveEntryRow>;

// One cloud volume of the volumes screen.
struct DriveVolumeRow {
    enum Role { KeyRole = Qt::UserRole + 1, VolumeIdRole, NameRole, UsageRole, LastRole };

    QString key;
    qint64 volumeId = 0;
    QString name;
    QString usage;
    bool last = false;

    bool operator==(const DriveVolumeRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

using DriveVolumeRows = ui::KeyedRows<DriveVolumeRow>;

}  // namespace ostrel::drive
