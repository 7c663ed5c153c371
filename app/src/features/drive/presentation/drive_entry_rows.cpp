/*
 * Hands the fields of the drive's list rows to QML: value() returns the field behind a role
 * number, and roleNames() gives the name a delegate binds it by. The two must be kept in step in
 * both row types, as a field needs its role in each to reach the delegate.
 */
#include "features/drive/presentation/drive_entry_rows.h"

namespace ostrel::drive {

QVariant DriveEntryRow::value(int role) const
{
    switch (role) {
    case KeyRole: return key;
    case FolderRole: return folder;
    case FileIdRole: return fileId;
    case NameRole: return name;
    case MetaRole: return meta;
    case LabelRole: return label;
    case ToneRole: return tone;
    case DownloadableRole: return downloadable;
    case DownloadingRole: return downloading;
    case ShareShownRole: return shareShown;
    case RemoveShownRole: return removeShown;
    case LastRole: return last;
    // Qt's built-in roles end up here too, as the row's own start above Qt::UserRole.
    default: return {};
    }
}

QHash<int, QByteArray> DriveEntryRow::roleNames()
{
    return {{KeyRole, "key"},
            {FolderRole, "folder"},
            {FileIdRole, "fileId"},
            {NameRole, "name"},
            {MetaRole, "meta"},
            {LabelRole, "label"},
            {ToneRole, "tone"},
            {DownloadableRole, "downloadable"},
            {DownloadingRole, "downloading"},
            {ShareShownRole, "shareShown"},
            {RemoveShownRole, "removeShown"},
            {LastRole, "last"}};
}

QVariant DriveVolumeRow::value(int role) const
{
    // Role numbers overlap between the row types: the second is FolderRole in DriveEntryRow but
    // VolumeIdRole here, so a number has meaning only with its own type.
    switch (role) {
    case KeyRole: return key;
    case VolumeIdRole: return volumeId;
    case NameRole: return name;
    case UsageRole: return usage;
    case LastRole: return last;
    default: return {};
    }
}

QHash<int, QByteArray> DriveVolumeRow::roleNames()
{
    return {{KeyRole, "key"}, {VolumeIdRole, "volumeId"}, {NameRole, "name"}, {UsageRole, "usage"}, {LastRole, "last"}};
}

}  // namespace ostrel::drive
