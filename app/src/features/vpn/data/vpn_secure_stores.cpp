/*
 * Keeps the chosen server and the list of local servers as JSON text in the secure store, each
 * under its own key. The public calls of a store first take their turn at its gate, so a read and
 * the write that follows are not mixed with another call on the same object. Both loads go through
 * readSecureMovingFromPreferences, so values still held in the preferences are found too.
 */
#include "features/vpn/data/vpn_secure_stores.h"

#include <QDebug>

#include <algorithm>

namespace ostrel::vpn {

QCoro::Task<std::optional<QString>> readSecureMovingFromPreferences(std::shared_ptr<platform::SecureStore> secure,
                                                                    std::shared_ptr<platform::PreferencesStore> prefs,
                                                                    QString key)
{
    std::optional<QString> value = co_await secure->read(key);
    // A secure value wins, even an empty text, and the preferences are then not touched.
    if (value || !prefs || !prefs->contains(key))
        co_return value;
    if (const auto text = prefs->getString(key)) {
        value = *text;
    } else if (const auto list = prefs->getStringList(key)) {
        // A list of a and b becomes the text ["a","b"], the form that loadRows() parses.
        Json array = Json::array();
        for (const QString &item : *list)
            array.push_back(item.toStdString());
        value = QString::fromStdString(array.dump());
    }
    // The secure write must come before the removal below: if it throws, the preferences still
    // hold the value and the next read tries again.
    if (value)
        co_await secure->write(key, *value);
    prefs->remove(key);
    co_return value;
}

SecureActiveVpnSelectionStore::SecureActiveVpnSelectionStore(std::shared_ptr<platform::SecureStore> secure,
                                                             std::shared_ptr<platform::PreferencesStore> prefs)
    : secure_(std::move(secure)), prefs_(std::move(prefs))
{
}

QCoro::Task<std::optional<ActiveVpnSelection>> SecureActiveVpnSelectionStore::load()
{
    // The turn lasts until the coroutine ends, so the removal of a bad record below cannot hit one
    // that a save has written in the meantime.
    auto gate = gate_;
    auto entering = gate->next();
    auto turn = co_await entering;
    const std::optional<QString> text = co_await readSecureMovingFromPreferences(secure_, prefs_, kActiveSelectionKey);
    if (!text || text->isEmpty())
        co_return std::nullopt;
    std::optional<ActiveVpnSelection> selection;
    try {
        const Json object = Json::parse(text->toStdString());
        if (object.is_object())
            selection = ActiveVpnSelection::fromJson(object);
    } catch (...) {
        // co_await is not allowed in a catch block, so the failure is only noted here and the
        // removal follows after it.
        selection.reset();
    }
    if (!selection)
        co_await secure_->remove(kActiveSelectionKey);
    co_return selection;
}

QCoro::Task<> SecureActiveVpnSelectionStore::save(ActiveVpnSelection selection)
{
    auto gate = gate_;
    auto entering = gate->next();
    auto turn = co_await entering;
    co_await secure_->write(kActiveSelectionKey, QString::fromStdString(selection.toJson().dump()));
}

QCoro::Task<> SecureActiveVpnSelectionStore::clear()
{
    auto gate = gate_;
    auto entering = gate->next();
    auto turn = co_await entering;
    // Both places must be emptied. With a value left in the preferences, the next load would find
    // the secure store empty and bring the old choice back.
    if (prefs_ && prefs_->contains(kActiveSelectionKey))
        prefs_->remove(kActiveSelectionKey);
    co_await secure_->remove(kActiveSelectionKey);
}

SecureLocalVpnNodeStore::SecureLocalVpnNodeStore(std::shared_ptr<platform::SecureStore> secure,
                                                 std::shared_ptr<platform::PreferencesStore> prefs)
    : secure_(std::move(secure)), prefs_(std::move(prefs))
{
}

// Takes no turn itself: load, save and remove call it while they hold theirs. A text that does not
// parse gives no rows but is not removed, unlike a bad selection.
QCoro::Task<QList<LocalVpnNode>> SecureLocalVpnNodeStore::loadRows()
{
    const std::optional<QString> text = co_await readSecureMovingFromPreferences(secure_, prefs_, kLocalNodesKey);
    QList<LocalVpnNode> rows;
    if (!text)
        co_return rows;
    Json entries;
    try {
        entries = Json::parse(text->toStdString());
    } catch (...) {
        co_return rows;
    }
    if (!entries.is_array())
        co_return rows;
    for (const Json &entry : entries) {
        try {
            if (!entry.is_string())
                continue;
            // Each entry is a string that holds a JSON object of its own, so one damaged row fails
            // alone.
            const Json object = Json::parse(entry.get<std::string>());
            if (!object.is_object())
                continue;
            LocalVpnNode row = LocalVpnNode::fromJson(object);
            // Called only for its exception: a row whose link does not parse is left out.
            parseVpnUri(row.rawUri);
            rows.append(std::move(row));
        } catch (...) {
            // a row that does not read is left out, and gone after the next write
        }
    }
    // The sort is stable so that rows with the same time keep their stored order, and the row that
    // save() put in front stays ahead of its equals.
    std::stable_sort(rows.begin(), rows.end(), [](const LocalVpnNode &a, const LocalVpnNode &b) { return a.createdAt > b.createdAt; });
    co_return rows;
}

// Replaces the whole stored list, so the caller must hold the turn and pass every row that is to
// stay.
QCoro::Task<> SecureLocalVpnNodeStore::write(QList<LocalVpnNode> rows)
{
    Json entries = Json::array();
    for (const LocalVpnNode &row : rows)
        entries.push_back(row.toJson().dump());
    co_await secure_->write(kLocalNodesKey, QString::fromStdString(entries.dump()));
}

QCoro::Task<QList<LocalVpnNode>> SecureLocalVpnNodeStore::load()
{
    auto gate = gate_;
    auto entering = gate->next();
    auto turn = co_await entering;
    co_return co_await loadRows();
}

QCoro::Task<> SecureLocalVpnNodeStore::save(LocalVpnNode row)
{
    auto gate = gate_;
    auto entering = gate->next();
    auto turn = co_await entering;
    QList<LocalVpnNode> rows = co_await loadRows();
    rows.removeIf([&row](const LocalVpnNode &r) { return r.id == row.id; });
    rows.prepend(row);
    co_await write(std::move(rows));
}

QCoro::Task<> SecureLocalVpnNodeStore::remove(QString id)
{
    auto gate = gate_;
    auto entering = gate->next();
    auto turn = co_await entering;
    QList<LocalVpnNode> rows = co_await loadRows();
    rows.removeIf([&id](const LocalVpnNode &r) { return r.id == id; });
    // Written even when no row had the id.
    co_await write(std::move(rows));
}

QCoro::Task<> ensureFixedTestVpnNode(std::shared_ptr<LocalVpnNodeStore> store, QString link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty()) {
        co_await store->remove(kFixedTestNodeId);
        co_return;
    }
    // The link is checked before the store is touched, so a bad one throws and leaves an existing
    // row as it was.
    if (!trimmed.startsWith(QLatin1String("ss://")))
        throw FormatError(QStringLiteral("fixed test VPN node must use ss://"));
    parseVpnUri(trimmed);
    const QList<LocalVpnNode> rows = co_await store->load();
    for (const LocalVpnNode &row : rows) {
        if (row.id == kFixedTestNodeId) {
            // With link and label unchanged nothing is written, and the row keeps its creation
            // time. Otherwise it is saved again with the current time, which sorts it ahead of
            // rows created earlier.
            if (row.rawUri == trimmed && row.label == kFixedTestNodeLabel)
                co_return;
            break;
        }
    }
    const LocalVpnNode node{kFixedTestNodeId, kFixedTestNodeLabel, trimmed, QDateTime::currentDateTime()};
    co_await store->save(node);
}

}  // namespace ostrel::vpn
