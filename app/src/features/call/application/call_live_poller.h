#pragma once

#include "core/platform/app_lifecycle.h"
#include "core/providers/providers.h"
#include "features/auth/domain/session_stamp.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <variant>

namespace ostrel::call {

// The lists that live refresh reloads.
enum class CallLiveList { status, wallet, calls, threads, voicemails, contacts };

// One conversation's messages.
struct CallLiveThread {
    QString threadId;
    friend bool operator==(const CallLiveThread &a, const CallLiveThread &b) { return a.threadId == b.threadId; }
    friend bool operator<(const CallLiveThread &a, const CallLiveThread &b) { return a.threadId < b.threadId; }
};

// Any other key: registered like the others, its reload does nothing.
struct CallLiveOther {
    QString name;
    friend bool operator==(const CallLiveOther &a, const CallLiveOther &b) { return a.name == b.name; }
    friend bool operator<(const CallLiveOther &a, const CallLiveOther &b) { return a.name < b.name; }
};

using CallLiveKey = std::variant<CallLiveList, CallLiveThread, CallLiveOther>;

// "CallLiveList.wallet", "CallLiveThread(t1)", or the other key's name.
QString callLiveKeyText(const CallLiveKey &key);
// The key a screen names: "status", "wallet", ..., "thread:<id>"; anything else is another key.
CallLiveKey callLiveKeyFrom(const QString &name);

// Reloads the lists on screen: every 15 s while the app is resumed and some registration is
// visible, at once when a list comes back on screen after at least 15 s, and every visible
// list at once when the app comes back to the foreground. One timer serves all; a key is
// reloaded at most once at a time; one whose reloads keep failing waits longer between them.
// An unfocused window (inactive) is not resumed.
class CallLivePoller : public QObject {
    Q_OBJECT

public:
    using Reload = std::function<QCoro::Task<void>(CallLiveKey key)>;
    using Clock = std::function<QDateTime()>;

    CallLivePoller(Reload reload, platform::AppLifecycle *lifecycle, Clock clock = {},
                   std::chrono::milliseconds interval = std::chrono::seconds(15), QObject *parent = nullptr);
    ~CallLivePoller() override;

    int registerKeys(const QList<CallLiveKey> &keys, bool visible);
    void update(int token, std::optional<QList<CallLiveKey>> keys, std::optional<bool> visible);
    void unregister(int token);
    void resetSession();
    void dispose();

    void didChangeAppLifecycleState(platform::AppLifecycleState state);

    bool timerActive() const { return m_timer.isActive(); }
    bool resumed() const { return m_resumed; }
    // What the timer runs on every tick.
    void tick();

private:
    struct Registration {
        QList<CallLiveKey> keys;
        bool visible = false;
    };

    void sync();
    QList<CallLiveKey> visibleKeys() const;
    void schedule(QList<CallLiveKey> keys);
    void reload(const QList<CallLiveKey> &keys);
    static QCoro::Task<void> follow(QPointer<CallLivePoller> self, CallLiveKey key, quint64 generation,
                                    QCoro::Task<void> running);

    Reload m_reload;
    QPointer<platform::AppLifecycle> m_lifecycle;
    Clock m_clock;
    std::chrono::milliseconds m_interval;
    std::map<int, Registration> m_registrations;  // tokens grow, so this is insertion order
    int m_nextToken = 1;
    std::map<CallLiveKey, quint64> m_inFlight;
    std::map<CallLiveKey, QDateTime> m_lastLoad;
    std::map<CallLiveKey, int> m_failures;  // reloads in a row that failed
    quint64 m_generation = 0;
    bool m_resumed = true;
    bool m_disposed = false;
    QTimer m_timer;
};

// Refreshes the key's provider and waits for its new value (dropped), failing as it does; a
// provider that holds an answer too large or unreadable is left for the page's tap.
QCoro::Task<void> refreshCallLiveList(core::Ref ref, CallLiveKey key);

// The app session's stamp; watchers hear only when it changes.
extern const core::Provider<auth::SessionStamp> callSessionStampProvider;

// The one poller of the run: its reloads refresh the phone line's providers, and every change
// of the session's stamp resets it.
extern const core::Provider<std::shared_ptr<CallLivePoller>> callLivePollerProvider;

}  // namespace ostrel::call
