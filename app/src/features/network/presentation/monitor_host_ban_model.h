#pragma once

#include "core/providers/providers.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ostrel::network {

// The "BAN" / "ALLOW" tag of a destination row. A ban asks first, remembers the card before
// blocking (so the row stays in its card) and forgets it when the block fails; allowing asks
// nothing. Toasts go to the messenger taken before the first wait, so they show even when the
// row has gone. One tap at a time.
class MonitorHostBanModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString target READ target WRITE setTarget NOTIFY changed)
    Q_PROPERTY(QString cardLabel READ cardLabel WRITE setCardLabel NOTIFY changed)
    Q_PROPERTY(bool banned READ banned WRITE setBanned NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    // Asks the user; tests answer in its place.
    using Confirm = std::function<QCoro::Task<bool>(QQuickItem *context, QString host)>;

    MonitorHostBanModel(core::ProviderContainer &container, QObject *parent = nullptr);

    QString target() const { return m_target; }
    void setTarget(const QString &target);
    QString cardLabel() const { return m_cardLabel; }
    void setCardLabel(const QString &label);
    bool banned() const { return m_banned; }
    void setBanned(bool banned);
    bool busy() const { return m_busy; }
    QString text() const;

    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    Q_INVOKABLE void tap(QQuickItem *context);
    QCoro::Task<> run(QPointer<QQuickItem> context);

signals:
    void changed();
    // Each failure toast, while the model lives.
    void toast(const QString &message);

private:
    core::ProviderContainer &m_container;
    QString m_target;
    QString m_cardLabel;
    bool m_banned = false;
    bool m_busy = false;
    Confirm m_confirm;
};

}  // namespace ostrel::network
