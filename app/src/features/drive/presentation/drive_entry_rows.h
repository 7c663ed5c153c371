#pragma once

#include "ui/ostrel/keyed_rows.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace ostrel::drive {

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

}  // namespace ostrel::drive
