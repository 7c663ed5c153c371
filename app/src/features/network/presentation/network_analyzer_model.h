#pragma once

#include "core/providers/providers.h"
#include "core/router/page_navigation.h"
#include "features/network/presentation/monitor_panel_model.h"
#include "features/network/presentation/usage_month_model.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace ostrel::network {

enum class NetworkTab { monitor, ping, traceroute };
// "NetworkTab.monitor"
QString toString(NetworkTab tab);
// "December 2026" in the interface locale (skeleton "yMMMM"), English when it has no names.
QString _monthYear(const QDateTime &now = QDateTime::currentDateTime());

// "/network": the eyebrow, hero and intro, the tab bar, and the selected tab's panel. The tab
// lives with the page; the card order lives with the app.
class NetworkAnalyzerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString eyebrow READ eyebrow CONSTANT)
    Q_PROPERTY(QString heroPrefix READ heroPrefix CONSTANT)
    Q_PROPERTY(QString heroAccent READ heroAccent CONSTANT)
    // Both parts as one rich text of our own, the accent part in the accent colour.
    Q_PROPERTY(QString heroRich READ heroRich CONSTANT)
    Q_PROPERTY(QString intro READ intro CONSTANT)
    Q_PROPERTY(QString liveNow READ liveNow CONSTANT)
    // {tab, label, selected}
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabChanged)
    // "monitor", "ping" or "traceroute"
    Q_PROPERTY(QString tab READ tabName NOTIFY tabChanged)
    Q_PROPERTY(ostrel::network::MonitorPanelModel *panel READ panel CONSTANT)
    Q_PROPERTY(ostrel::network::UsageMonthModel *month READ month CONSTANT)

public:
    NetworkAnalyzerModel(core::ProviderContainer &container, core::PageNavigation navigation, QObject *parent = nullptr,
                         UsageMonthModel::Clock clock = {});

    QString title() const;
    QString eyebrow() const;
    QString heroPrefix() const;
    QString heroAccent() const;
    QString heroRich() const;
    QString intro() const;
    QString liveNow() const;
    QVariantList tabs() const;
    NetworkTab tab() const { return m_tab; }
    QString tabName() const;
    MonitorPanelModel *panel() { return &m_panel; }
    UsageMonthModel *month() { return &m_month; }

    Q_INVOKABLE void selectTab(const QString &name);
    void setTab(NetworkTab tab);
    Q_INVOKABLE void back();

signals:
    void tabChanged();

private:
    core::PageNavigation m_navigation;
    NetworkTab m_tab = NetworkTab::monitor;
    QDateTime m_opened;
    MonitorPanelModel m_panel;
    UsageMonthModel m_month;
};

}  // namespace ostrel::network
