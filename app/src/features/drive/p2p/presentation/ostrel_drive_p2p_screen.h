#pragma once

#include "core/providers/providers.h"
#include "features/drive/p2p/application/p2p_state.h"
#include "features/drive/presentation/drive_navigation.h"
#include "ui/ostrel/keyed_rows.h"
#include "ui/ostrel/worded_rows.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

namespace ostrel::drive {

// One row of the transfer page's list: a device's head, a file sent to it, the inbox's heading
// (with its empty text), or a received file (`first` and `last` of the inbox draw the card's
// top and bottom). The last row of a device's card (`closes`) holds its buttons.
struct P2pPageRow {
    enum Role { KeyRole = Qt::UserRole + 1, KindRole, RowRole, InboxIndexRole, FirstRole, LastRole, OutgoingIndexRole, ClosesRole };

    QString key;
    QString kind;  // "device", "outgoing", "inboxHead" or "inbox"
    // A device's map as p2pDeviceRow() makes it without its files, a file sent to it as that map
    // with its line and done, or a received file's map as inbox() gives it.
    QVariantMap row;
    int inboxIndex = -1;
    bool first = false;
    bool last = false;
    int outgoingIndex = -1;
    bool closes = false;

    bool operator==(const P2pPageRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// A received file with its sender's name as the page shows it. Two are equal when their rows
// read the same: the time of receipt is not shown (and local times are slow to compare), the
// sender's code only through the sender.
struct P2pInboxEntry {
    InboxItem item;
    QString sender;
    bool operator==(const P2pInboxEntry &other) const
    {
        return item.location == other.item.location && item.name == other.item.name && item.size == other.item.size
            && sender == other.sender;
    }
};

// Sending to the user's own devices: the state the controller publishes, and its actions.
// Its first showing builds and starts the controller, which then stays for the run.
class P2pScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // "starting", "running", "disabled", "failed" or "stopped".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString selfLine READ selfLine NOTIFY changed)
    Q_PROPERTY(bool hasDevices READ hasDevices NOTIFY changed)
    // The devices, the inbox's heading and the received files as one list (P2pPageRow),
    // changed row by row on every tick.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *rows READ rows CONSTANT)

public:
    P2pScreenModel(core::ProviderContainer &container, DriveNavigation navigation, QObject *parent = nullptr);

    QVariantMap texts() const;
    QString status() const;
    QString selfLine() const;
    bool hasDevices() const;
    // The received files' maps as the list shows them (location, name and meta), newest first.
    QVariantList inbox() const;
    ui::KeyedRowsModel *rows() { return &m_rows; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void start();
    Q_INVOKABLE void stopReceiving();
    // Picked or dropped files, in order; those without a local path are skipped.
    Q_INVOKABLE void send(const QString &deviceId, const QList<QUrl> &files);
    Q_INVOKABLE void confirm(const QString &deviceId);
    Q_INVOKABLE void removeInboxItem(const QString &location);
    // The folder that holds the received file, in the file manager.
    Q_INVOKABLE void showInFolder(const QString &location);
    Q_INVOKABLE void retranslate();
    // How many device cards and received files' rows were built so far.
    qint64 rowsBuilt() const { return m_cards.rowsWorded() + m_files.rowsWorded(); }

signals:
    void changed();

private:
    core::ProviderContainer &m_container;
    DriveNavigation m_navigation;
    // Brings the list to the devices and the inbox; a tick that leaves both as they were
    // builds nothing, and only changed devices and files (or senders' names) are built again.
    void syncRows();

    core::Subscription m_watch;
    ui::KeyedRows<P2pPageRow> m_rows;
    // A device's head and its files' rows; a received file's row, placed in the list later.
    ui::WordedRows<P2pDeviceView, QList<P2pPageRow>> m_cards;
    ui::WordedRows<P2pInboxEntry, P2pPageRow> m_files;
    // What the list was made from, and the received files' rows as last placed.
    QList<P2pDeviceView> m_shownDevices;
    QList<P2pInboxEntry> m_shownFiles;
    QList<P2pPageRow> m_fileRows;
    bool m_textsStale = true;
};

}  // namespace ostrel::drive
