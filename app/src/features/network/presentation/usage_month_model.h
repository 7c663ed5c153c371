#pragma once

#include "core/providers/providers.h"
#include "features/network/presentation/usage_month.h"
#include "ui/ostrel/keyed_rows.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace ostrel::network {

// The month's usage under the live cards: the header, the cap line, one bar per day to
// today, and the table for the selected day and the month.
class UsageMonthModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
    Q_PROPERTY(QString daysLeftText READ daysLeftText NOTIFY changed)
    // "loading" (header only), "empty" or "panel"
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY changed)
    // With an account: the used bytes (large) and "/ 10 GB · 40%" (small); else only capRest.
    Q_PROPERTY(QString capUsed READ capUsed NOTIFY changed)
    Q_PROPERTY(QString capRest READ capRest NOTIFY changed)
    Q_PROPERTY(QString avgProjText READ avgProjText NOTIFY changed)
    Q_PROPERTY(bool showCapBar READ showCapBar NOTIFY changed)
    Q_PROPERTY(double capRatio READ capRatio NOTIFY changed)
    Q_PROPERTY(double tickRatio READ tickRatio NOTIFY changed)
    // {key, day, height, selected, segments: [{color, weight}]}
    Q_PROPERTY(QVariantList bars READ bars NOTIFY changed)
    // The table: {key, cells, header, total, color, dot, capped, dimmed, tappable, name}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // The bars and the table as list models of the maps above (role "row"): a refresh keeps the
    // delegates of the days and apps it keeps, and so the keyboard on them.
    Q_PROPERTY(QObject *barRows READ barRows CONSTANT)
    Q_PROPERTY(QObject *tableRows READ tableRows CONSTANT)
    Q_PROPERTY(int selectedDay READ selectedDay NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;
    using OpenApp = std::function<void(const QString &name)>;

    UsageMonthModel(core::ProviderContainer &container, QObject *parent = nullptr, Clock clock = {});

    QString headerText() const;
    QString daysLeftText() const;
    QString state() const;
    QString emptyText() const;
    QString hintText() const;
    bool hasAccount() const { return m_account.has_value(); }
    QString capUsed() const;
    QString capRest() const;
    QString avgProjText() const;
    bool showCapBar() const { return m_account && m_account->cap; }
    double capRatio() const { return m_account ? m_account->ratio() : 0.0; }
    double tickRatio() const;
    QVariantList bars() const;
    QVariantList rows() const;
    ui::KeyedRows<ui::OstrelMapRow> *barRows() { return &m_barRows; }
    ui::KeyedRows<ui::OstrelMapRow> *tableRows() { return &m_tableRows; }
    int selectedDay() const { return m_selectedDay; }
    const UsageMonth &month() const { return m_month; }

    // {text, left, today} of each axis label for a bar row `width` wide.
    Q_INVOKABLE QVariantList axisLabels(double width) const;
    Q_INVOKABLE void selectDay(int day);
    Q_INVOKABLE void openApp(const QString &name);
    void setOpenApp(OpenApp open) { m_openApp = std::move(open); }
    void rebuild();

signals:
    void changed();

private:
    void scheduleRebuild();
    void updateRows();
    // "#FF4200" or a design token's name ("ok", "ink50", "ink30").
    QString colorOf(int index, const QString &name) const;

    core::ProviderContainer &m_container;
    Clock m_clock;
    std::vector<core::Subscription> m_watches;
    OpenApp m_openApp;
    UsageMonth m_month;
    bool m_loaded = false;
    std::optional<UsageMonthAccount> m_account;
    QSet<QString> m_blockedApps;
    QSet<QString> m_limitedApps;
    int m_selectedDay = 0;
    bool m_pending = false;
    ui::KeyedRows<ui::OstrelMapRow> m_barRows;
    ui::KeyedRows<ui::OstrelMapRow> m_tableRows;
};

}  // namespace ostrel::network
