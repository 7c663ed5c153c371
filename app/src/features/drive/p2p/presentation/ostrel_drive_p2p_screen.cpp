/*
 * Feeds the transfer page from the controller's state and passes the user's actions back to the
 * controller. Each published state emits changed(), which runs syncRows(): it compares devices and
 * received files with those last shown and, if something differs, puts together one flat list of
 * device cards, the inbox heading and the file rows. Actions run as coroutines whose tasks nobody
 * awaits, so their failures end in the log; their results come back as a new state.
 */
#include "features/drive/p2p/presentation/ostrel_drive_p2p_screen.h"

#include "core/platform/external_apps.h"
#include "features/drive/p2p/application/p2p_controller.h"
#include "features/drive/p2p/presentation/p2p_widgets.h"
#include "l10n/translations.h"

#include <sync_log.h>

#include <QFileInfo>

namespace ostrel::drive {

namespace {

// The screen reports nothing of a failed action: one log line, without names or paths.
QCoro::Task<> logged(QCoro::Task<> action, QString what)
{
    // The callers drop the returned task, so an exception that left this coroutine would reach
    // nobody.
    try {
        co_await std::move(action);
    } catch (...) {
        sync::syncLog(QStringLiteral("[drive-p2p] %1 failed: %2").arg(what, P2pController::describeError(std::current_exception())));
    }
}

// A device's head, then one row per file sent to it, so that a long queue is built as it scrolls.
QList<P2pPageRow> cardOf(const P2pDeviceView &device)
{
    QVariantMap map = p2pDeviceRow(device);
    // take() also removes the files from the map, so neither the head nor the file rows copied
    // from it carry the whole queue.
    const QVariantList outgoing = map.take(QStringLiteral("outgoing")).toList();
    QList<P2pPageRow> rows;
    rows.reserve(outgoing.size() + 1);
    // With no files sent, the head is itself the card's last row and so has to close it.
    rows.append(P2pPageRow{QStringLiteral("d/") + device.deviceId, QStringLiteral("device"), map, -1, false, false, -1, outgoing.isEmpty()});
    // For device X with a.txt and b.txt the keys are "d/X", "o/X/a.txt" and "o/X/b.txt"; the file
    // rows get outgoingIndex 0 and 1, and only the second closes the card.
    for (qsizetype i = 0; i < outgoing.size(); ++i) {
        QVariantMap file = map;
        // Lays file, line and done over the copy of the device's map; the device's own entries
        // stay, because the closing row needs them for the card's buttons.
        file.insert(outgoing[i].toMap());
        rows.append(P2pPageRow{QStringLiteral("o/%1/%2").arg(device.deviceId, file.value(QStringLiteral("file")).toString()),
                               QStringLiteral("outgoing"), file, -1, false, false, int(i), i == outgoing.size() - 1});
    }
    return rows;
}

P2pPageRow fileRowOf(const P2pInboxEntry &entry)
{
    // The index, first and last keep their defaults here: they depend on the place in the inbox,
    // not on the file, and syncRows() sets them.
    return P2pPageRow{QStringLiteral("i/") + entry.item.location, QStringLiteral("inbox"), p2pInboxRow(entry.item, entry.sender)};
}

}  // namespace

P2pScreenModel::P2pScreenModel(core::ProviderContainer &container, DriveNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_cards([](const P2pDeviceView &device) { return device.deviceId; }, cardOf),
      m_files([](const P2pInboxEntry &entry) { return entry.item.location; }, fileRowOf)
{
    // Qt calls slots in the order they were connected, so with this connection made first the rows
    // are up to date before later listeners hear of the change.
    connect(this, &P2pScreenModel::changed, this, &P2pScreenModel::syncRows);
    m_watch = m_container.listen(p2pControllerProvider, [this](const P2pState &) { emit changed(); });
    // Fills the list without waiting for a change of state; m_textsStale starts out true, so this
    // first run goes through even with no devices and no files.
    syncRows();
    const auto controller = m_container.notifier(p2pControllerProvider);
    const auto texts = l10n::tr().drive().p2p();
    controller->notificationTitle = texts.notificationTitle();
    controller->notificationText = texts.notificationText();
}

QVariantMap P2pScreenModel::texts() const
{
    const auto texts = l10n::tr().drive().p2p();
    return {
        {QStringLiteral("title"), texts.title()},
        {QStringLiteral("starting"), texts.starting()},
        {QStringLiteral("unavailable"), texts.unavailable()},
        {QStringLiteral("startFailed"), texts.startFailed()},
        {QStringLiteral("retry"), texts.retry()},
        {QStringLiteral("stoppedBody"), texts.stoppedBody()},
        {QStringLiteral("startReceiving"), texts.startReceiving()},
        {QStringLiteral("stopReceiving"), texts.stopReceiving()},
        {QStringLiteral("devices"), texts.devices().toUpper()},
        {QStringLiteral("noDevices"), texts.noDevices()},
        {QStringLiteral("inbox"), texts.inbox().toUpper()},
        {QStringLiteral("emptyInbox"), texts.emptyInbox()},
        {QStringLiteral("newBadge"), texts.newBadge()},
        {QStringLiteral("confirm"), texts.confirm()},
        {QStringLiteral("send"), texts.send()},
        {QStringLiteral("delete"), texts.delete_()},
    };
}

QString P2pScreenModel::status() const
{
    switch (m_container.read(p2pControllerProvider).status) {
    case P2pStatus::starting: return QStringLiteral("starting");
    case P2pStatus::running: return QStringLiteral("running");
    case P2pStatus::disabled: return QStringLiteral("disabled");
    case P2pStatus::failed: return QStringLiteral("failed");
    case P2pStatus::stopped: return QStringLiteral("stopped");
    }
    // Reached only by a value outside the enum; with no default in the switch, compilers can warn
    // when a new status lacks its case.
    return {};
}

QString P2pScreenModel::selfLine() const
{
    return l10n::tr().drive().p2p().thisDevice(m_container.read(p2pControllerProvider).selfCode.value_or(QString()));
}

bool P2pScreenModel::hasDevices() const { return !m_container.read(p2pControllerProvider).devices.isEmpty(); }

QVariantList P2pScreenModel::inbox() const
{
    QVariantList rows;
    // Taken from the built rows rather than the state, so the maps carry the very words and order
    // of the list.
    for (const P2pPageRow &row : m_rows.rows()) {
        if (row.kind == QStringLiteral("inbox"))
            rows.append(row.row);
    }
    return rows;
}

void P2pScreenModel::retranslate()
{
    // A change of language alters neither devices nor files, so without this flag syncRows(), run
    // by changed(), would return early and leave the old words in place.
    m_textsStale = true;
    emit changed();
}

QVariant P2pPageRow::value(int role) const
{
    switch (role) {
    case KeyRole: return key;
    case KindRole: return kind;
    case RowRole: return row;
    case InboxIndexRole: return inboxIndex;
    case FirstRole: return first;
    case LastRole: return last;
    case OutgoingIndexRole: return outgoingIndex;
    case ClosesRole: return closes;
    // An unknown role gives an invalid QVariant, which QML sees as undefined.
    default: return {};
    }
}

QHash<int, QByteArray> P2pPageRow::roleNames()
{
    return {{KeyRole, "key"},     {KindRole, "kind"},   {RowRole, "row"},
            {InboxIndexRole, "inboxIndex"}, {FirstRole, "first"}, {LastRole, "last"},
            {OutgoingIndexRole, "outgoingIndex"}, {ClosesRole, "closes"}};
}

void P2pScreenModel::syncRows()
{
    const P2pState state = m_container.read(p2pControllerProvider);
    // A file's sender is the first device of its code, else the code itself.
    QHash<QString, QString> names;
    names.reserve(state.devices.size());
    for (const P2pDeviceView &device : state.devices) {
        // A code is only the first seven characters of an id, so devices "ABCDEFG1" and "ABCDEFG2"
        // share "ABCDEFG"; the first in the roster gives the name.
        if (!names.contains(device.code()))
            names.insert(device.code(), device.name);
    }
    QList<P2pInboxEntry> received;
    received.reserve(state.inbox.size());
    for (const InboxItem &item : state.inbox)
        received.append(P2pInboxEntry{item, names.value(item.from, item.from)});
    const bool devicesChanged = m_textsStale || state.devices != m_shownDevices;
    // The sender's name is part of the comparison, so renaming a device also refreshes the files
    // that came from it, though the inbox itself is unchanged.
    const bool filesChanged = m_textsStale || received != m_shownFiles;
    if (!devicesChanged && !filesChanged)
        return;
    m_textsStale = false;
    m_shownDevices = state.devices;
    if (filesChanged) {
        m_fileRows = m_files.rowsOf(received);
        // Three files get inboxIndex 0, 1 and 2, with first on 0 and last on 2; a single file is
        // both. All are placed anew, since a newly received file shifts the others down.
        for (qsizetype i = 0; i < m_fileRows.size(); ++i) {
            m_fileRows[i].inboxIndex = int(i);
            m_fileRows[i].first = i == 0;
            m_fileRows[i].last = i == m_fileRows.size() - 1;
        }
        // Moved only now, as rowsOf() above still needed the list.
        m_shownFiles = std::move(received);
    }

    QList<P2pPageRow> rows;
    for (QList<P2pPageRow> &card : m_cards.rowsOf(state.devices))
        rows.append(std::move(card));
    rows.reserve(rows.size() + m_fileRows.size() + 1);
    // The heading is added even when the inbox is empty, so that it can show the empty text. One
    // device with two sent files and three received ones make 3 + 1 + 3 = 7 rows.
    rows.append(P2pPageRow{QStringLiteral("inbox"), QStringLiteral("inboxHead"), {{QStringLiteral("empty"), m_fileRows.isEmpty()}}});
    rows.append(m_fileRows);
    m_rows.update(std::move(rows));
}

void P2pScreenModel::back() { m_navigation.back(QStringLiteral("/drive")); }

void P2pScreenModel::start() { logged(m_container.notifier(p2pControllerProvider)->start(), QStringLiteral("start")); }

void P2pScreenModel::stopReceiving()
{
    logged(m_container.notifier(p2pControllerProvider)->stopReceiving(), QStringLiteral("stop"));
}

void P2pScreenModel::send(const QString &deviceId, const QList<QUrl> &files)
{
    QStringList paths;
    for (const QUrl &file : files) {
        if (file.isLocalFile() && !file.toLocalFile().isEmpty())
            paths.append(file.toLocalFile());
    }
    // A drop of nothing but web links ends here and never reaches the controller.
    if (paths.isEmpty())
        return;
    logged(m_container.notifier(p2pControllerProvider)->send(deviceId, paths), QStringLiteral("send"));
}

void P2pScreenModel::confirm(const QString &deviceId)
{
    logged(m_container.notifier(p2pControllerProvider)->confirmDevice(deviceId), QStringLiteral("confirm"));
}

void P2pScreenModel::removeInboxItem(const QString &location)
{
    // QML knows only the location, while the controller wants the whole item, so it is looked up
    // in the current state; a file that has left the inbox by now is passed over.
    for (const InboxItem &item : m_container.read(p2pControllerProvider).inbox) {
        if (item.location == location) {
            logged(m_container.notifier(p2pControllerProvider)->removeInboxItem(item), QStringLiteral("delete"));
            return;
        }
    }
}

void P2pScreenModel::showInFolder(const QString &location)
{
    // Only a location found in the current inbox opens a folder; others do nothing.
    for (const InboxItem &item : m_container.read(p2pControllerProvider).inbox) {
        if (item.location != location)
            continue;
        const auto open = m_container.read(platform::openUrlProvider);
        // The opener and the folder are parameters, not captures: parameters are copied into the
        // coroutine's frame, while the lambda object is gone at the end of this statement and its
        // captures would dangle after a suspension.
        [](platform::OpenUrl opener, QUrl folder) -> QCoro::Task<> {
            try {
                QCoro::Task<bool> opening = opener(folder);
                const bool opened = co_await std::move(opening);
                if (!opened)
                    sync::syncLog(QStringLiteral("[drive-p2p] show in folder failed"));
            } catch (...) {
                sync::syncLog(QStringLiteral("[drive-p2p] show in folder failed"));
            }
        }(open, QUrl::fromLocalFile(QFileInfo(item.location).absolutePath()));
        return;
    }
}

}  // namespace ostrel::drive
