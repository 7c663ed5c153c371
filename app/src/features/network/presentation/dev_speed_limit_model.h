#pragma once

#include "core/providers/providers.h"
#include "core/router/page_navigation.h"

#include <speed_limits.h>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ostrel::network {

// "/settings/developer/speed-limits" (developer mode): one card per app with its upload and
// download limit rows; limited apps first, "Ostrel" and "Others" never. A pick goes to the
// engine, which stores and applies it; a refusal is a toast "Not applied: " and its text.
// Fixed English texts.
class DevSpeedLimitModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString notConnectedText READ notConnectedText CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    // {name, key, upRate, downRate, upCap, downCap}
    Q_PROPERTY(QVariantList apps READ apps NOTIFY changed)

public:
    DevSpeedLimitModel(core::ProviderContainer &container, core::PageNavigation navigation, QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Speed limit test"); }
    QString note() const;
    QString notConnectedText() const { return QStringLiteral("Not connected \u2014 limits apply on the next connect."); }
    QString emptyText() const { return QStringLiteral("Connect and open a few apps; their cards appear here."); }
    bool connected() const;
    QVariantList apps() const;
    // The apps in the order shown.
    QStringList appNames() const;

    Q_INVOKABLE void back();
    // direction "up" or "down"; the other direction keeps the app's current limit.
    Q_INVOKABLE void pickChoice(const QString &app, const QString &direction, qint64 value);
    QCoro::Task<> pick(QString app, vpn::AppSpeedLimit limit);
    // The page whose window shows the toasts.
    Q_INVOKABLE void setToastContext(QQuickItem *page) { m_toastContext = page; }

signals:
    void changed();
    // Each toast shown, while the model lives.
    void toast(const QString &message);

private:
    core::ProviderContainer &m_container;
    core::PageNavigation m_navigation;
    QPointer<QQuickItem> m_toastContext;
    core::Subscription m_engineWatch;
    core::Subscription m_ratesWatch;
};

}  // namespace ostrel::network
