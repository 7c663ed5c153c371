#pragma once

#include "core/providers/providers.h"
#include "features/settings/presentation/settings_navigation.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::settings {

// A text of the erased or kept lists, split at its first " — " into title and detail.
struct DeletionItem {
    QString title;
    QString detail;
};
DeletionItem splitDeletionItem(const QString &text);

// "/settings/delete-account": what is erased and kept, the typed confirmation, the request,
// then the scheduled page, whose Done signs the user out.
class DeleteAccountModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString confirmText READ confirmText WRITE setConfirmText NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool scheduled READ scheduled NOTIFY changed)
    Q_PROPERTY(QString scheduledTitle READ scheduledTitle NOTIFY changed)
    Q_PROPERTY(QString scheduledBody READ scheduledBody NOTIFY changed)
    // Maps of title and detail.
    Q_PROPERTY(QVariantList erasedItems READ erasedItems NOTIFY changed)
    Q_PROPERTY(QVariantList keptItems READ keptItems NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    // `stopVpn` disconnects the tunnel without waiting; its failures are ignored.
    DeleteAccountModel(core::ProviderContainer &container, SettingsNavigation navigation, NowSource now,
                       std::function<void()> stopVpn, QObject *parent = nullptr);

    QString confirmText() const { return m_confirmText; }
    void setConfirmText(const QString &text);
    // Only the exact, case-sensitive "DELETE", and not while a request runs.
    bool canDelete() const { return m_confirmText == QStringLiteral("DELETE") && !m_busy; }
    bool busy() const { return m_busy; }
    bool scheduled() const { return m_scheduledUntil.has_value(); }
    std::optional<QDateTime> scheduledUntil() const { return m_scheduledUntil; }
    QString confirmEmail() const { return m_confirmEmail; }
    QString scheduledTitle() const;
    QString scheduledBody() const;
    QVariantList erasedItems() const;
    QVariantList keptItems() const;
    QVariantMap texts() const;

    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/settings")); }
    // Asks to confirm over `page`, then requests the deletion; a failure shows a toast on the
    // page's window, even when the page has gone by then.
    Q_INVOKABLE void submit(QQuickItem *page);
    // Done on the scheduled page: signs out both sessions, then "/home".
    Q_INVOKABLE void finish();
    Q_INVOKABLE void retranslate() { emit changed(); }

    QCoro::Task<> submitAndWait(QQuickItem *page);
    QCoro::Task<> finishAndWait();

signals:
    void changed();

private:
    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    NowSource m_now;
    std::function<void()> m_stopVpn;
    QString m_confirmText;
    bool m_busy = false;
    std::optional<QDateTime> m_scheduledUntil;
    QString m_confirmEmail;
};

// "/account/deletion-pending": the days left and the erase date, with Cancel deletion and
// Sign out.
class DeletionPendingModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    DeletionPendingModel(core::ProviderContainer &container, SettingsNavigation navigation, QObject *parent = nullptr);

    QString title() const;
    QString body() const;
    bool busy() const { return m_busy; }
    QVariantMap texts() const;

    // A failure shows a toast on the page's window; success moves on through the router.
    Q_INVOKABLE void cancel(QQuickItem *page);
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void retranslate() { emit changed(); }

    QCoro::Task<> cancelAndWait(QQuickItem *page);
    QCoro::Task<> signOutAndWait();

signals:
    void changed();

private:
    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    bool m_busy = false;
    core::Subscription m_deletionWatch;
};

// Signs out the session, and the older session when it holds a user.
QCoro::Task<> signOutBothSessions(core::ProviderContainer &container);

}  // namespace ostrel::settings
