/*
 * Keeps all settings in one JSON object that is read once, in the constructor, and answers the
 * getters from it. The setters and remove() change that object first, then persist() writes the
 * whole of it, and changed() is emitted last. After a failed write m_unsaved stays set, which
 * makes the next setter or remove() write again even if it alters nothing.
 */
#include "core/platform/preferences_store.h"

#include "core/platform/atomic_file.h"
#include "core/platform/well_known_dirs.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace ostrel::platform {

namespace {

std::string utf8(const QString &s) { return s.toStdString(); }

}  // namespace

QString PreferencesStore::defaultPath()
{
    return WellKnownDirs::applicationSupport() + QStringLiteral("/preferences.json");
}

PreferencesStore::PreferencesStore(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    load();
}

void PreferencesStore::load()
{
    QFile file(m_path);
    // A missing file is the normal first run: the store stays an empty object and nothing is
    // logged or moved.
    if (!file.exists())
        return;

    QString problem;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("unreadable: %1").arg(file.errorString());
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            problem = QStringLiteral("unreadable: %1").arg(file.errorString());
        } else {
            // With exceptions turned off, bad input comes back as a discarded value instead of a
            // throw out of the constructor. m_values is replaced only by an object, which the
            // lookups and key inserts below rely on.
            auto parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
            if (parsed.is_discarded())
                problem = QStringLiteral("not valid JSON");
            else if (!parsed.is_object())
                problem = QStringLiteral("not a JSON object");
            else
                m_values = std::move(parsed);
        }
    }
    if (problem.isEmpty())
        return;

    file.close();
    if (const std::optional<QString> aside = moveAside(m_path)) {
        qWarning().noquote() << QStringLiteral("[prefs] %1 is %2; kept aside as %3, starting empty")
                                    .arg(m_path, problem, *aside);
    } else {
        qWarning().noquote() << QStringLiteral("[prefs] %1 is %2 and could not be kept aside (%3); starting empty")
                                    .arg(m_path, problem, QString::fromLocal8Bit(std::strerror(errno)));
    }
}

const nlohmann::json *PreferencesStore::find(const QString &key) const
{
    // The pointer leads into m_values, so it must not be kept across a change to the store.
    const auto it = m_values.find(utf8(key));
    return it == m_values.end() ? nullptr : &*it;
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    const auto *v = find(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return QString::fromStdString(v->get_ref<const std::string &>());
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    const auto *v = find(key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    const auto *v = find(key);
    if (!v)
        return std::nullopt;
    // Tested first because is_number_integer() is true for unsigned numbers too.
    // 9223372036854775808, one above the qint64 maximum, gives none here instead of wrapping to a
    // negative number; a stored 1.0 fails both tests and gives none as well.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (v->is_number_integer())
        return v->get<qint64>();
    return std::nullopt;
}

std::optional<QStringList> PreferencesStore::getStringList(const QString &key) const
{
    const auto *v = find(key);
    if (!v || !v->is_array())
        return std::nullopt;
    QStringList out;
    out.reserve(qsizetype(v->size()));
    for (const auto &item : *v) {
        // One item of another kind voids the whole list, so callers never get a shortened one.
        if (!item.is_string())
            return std::nullopt;
        out.append(QString::fromStdString(item.get_ref<const std::string &>()));
    }
    return out;
}

bool PreferencesStore::contains(const QString &key) const { return find(key) != nullptr; }

QStringList PreferencesStore::keys() const
{
    QStringList out;
    out.reserve(qsizetype(m_values.size()));
    for (const auto &item : m_values.items())
        out.append(QString::fromStdString(item.key()));
    return out;
}

PrefsWriteResult PreferencesStore::setString(const QString &key, const QString &value)
{
    return put(key, utf8(value));
}

PrefsWriteResult PreferencesStore::setBool(const QString &key, bool value) { return put(key, value); }

PrefsWriteResult PreferencesStore::setInt(const QString &key, qint64 value) { return put(key, std::int64_t(value)); }

PrefsWriteResult PreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    // Made an array explicitly: an empty list is then saved as [] and read back as an empty list,
    // where a default null would read as none.
    nlohmann::json list = nlohmann::json::array();
    for (const QString &s : value)
        list.push_back(utf8(s));
    return put(key, std::move(list));
}

PrefsWriteResult PreferencesStore::put(const QString &key, nlohmann::json value)
{
    // Indexing adds a null entry for a new key. No setter passes null, so the kinds differ and a
    // first write is never taken for a repeat.
    auto &slot = m_values[utf8(key)];
    // The kind is compared too: 1 and 1.0 are equal to the JSON library, not to the getters.
    const bool same = slot.type() == value.type() && slot == value;
    // Setting true over true normally costs no write, but after a failed one it still goes to
    // disk, carrying the earlier changes with it.
    if (same && !m_unsaved)
        return {};
    slot = std::move(value);
    const PrefsWriteResult result = persist(key);
    if (!same)
        emit changed(key);
    return result;
}

PrefsWriteResult PreferencesStore::remove(const QString &key)
{
    const bool removed = m_values.erase(utf8(key)) > 0;
    // Removing an absent key also retries an earlier failed write.
    if (!removed && !m_unsaved)
        return {};
    const PrefsWriteResult result = persist(key);
    if (removed)
        emit changed(key);
    return result;
}

PrefsWriteResult PreferencesStore::persist(const QString &key)
{
    // Invalid UTF-8 is written as replacement characters; the default handler would throw from
    // here.
    const std::string text = m_values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    if (auto error = writeFileAtomically(m_path, QByteArray::fromStdString(text), 0600)) {
        m_unsaved = true;
        qWarning().noquote() << QStringLiteral("[prefs] write failed: %1").arg(*error);
        if (m_untold == 0)
            emit writeFailed(key);
        return {*error};
    }
    m_unsaved = false;
    return {};
}

}  // namespace ostrel::platform
