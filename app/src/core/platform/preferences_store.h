#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace ostrel::platform {

// Outcome of a preferences write: empty error when the value is on disk.
struct PrefsWriteResult {
    QString error;
    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }
};

// Thrown by callers that turn a failed preferences write into an exception.
class PreferencesWriteError : public std::runtime_error {
public:
    explicit PreferencesWriteError(const QString &reason) : std::runtime_error(reason.toStdString()) {}
};

// The app's plain key-value settings: strings, booleans, integers and string lists in one
// JSON object in a file. Reads come from memory. Every write replaces the file atomically;
// a write that fails keeps the new value in memory for this run and returns the reason,
// and the next write saves everything again. Reading a key as another kind than it was
// stored with gives none. Never put secrets here: they belong in the SecureStore.
//
// A file that cannot be read or parsed at open gives an empty store; the file is renamed to
// "<path>.corrupt" so that nothing overwrites it, and one line is logged.
class PreferencesStore : public QObject {
    Q_OBJECT
public:
    // "preferences.json" in the application-support directory.
    static QString defaultPath();

    explicit PreferencesStore(const QString &path = defaultPath(), QObject *parent = nullptr);

    const QString &path() const { return m_path; }

    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    bool contains(const QString &key) const;
    QStringList keys() const;

    PrefsWriteResult setString(const QString &key, const QString &value);
    PrefsWriteResult setBool(const QString &key, bool value);
    PrefsWriteResult setInt(const QString &key, qint64 value);
    PrefsWriteResult setStringList(const QString &key, const QStringList &value);
    PrefsWriteResult remove(const QString &key);

    // Held around writes the app makes on its own (a window's place, remembered faces, a
    // migration): the user changed nothing, so a failure of theirs is logged and never told.
    class Untold {
    public:
        explicit Untold(PreferencesStore &prefs) : m_prefs(prefs) { ++m_prefs.m_untold; }
        ~Untold() { --m_prefs.m_untold; }
        Untold(const Untold &) = delete;
        Untold &operator=(const Untold &) = delete;

    private:
        PreferencesStore &m_prefs;
    };

signals:
    // A key's value or kind changed, or the key was removed.
    void changed(const QString &key);
    // A change of `key` could not be written; it holds in memory for this run. Not for a write
    // made under `Untold`.
    void writeFailed(const QString &key);

private:
    void load();
    const nlohmann::json *find(const QString &key) const;
    PrefsWriteResult put(const QString &key, nlohmann::json value);
    PrefsWriteResult persist(const QString &key);

    QString m_path;
    nlohmann::json m_values = nlohmann::json::object();
    bool m_unsaved = false;
    int m_untold = 0;
};

}  // namespace ostrel::platform
