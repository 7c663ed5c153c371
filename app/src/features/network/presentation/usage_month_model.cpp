/*
 * Turns the month's usage records, the VPN account's figures and the engine's blocked and limited
 * apps into texts, ratios, bars and table rows for QML. A provider change queues one rebuild,
 * which reads the four providers, replaces the stored month, account and app sets, and emits
 * changed. The getters work from that stored state and read no provider themselves. The model's
 * own slot on changed refreshes the two keyed row lists. Picking a day changes only the selection
 * and goes out through the same signal, so bars and table show the same day.
 */
#include "features/network/presentation/usage_month_model.h"

#include "features/network/application/monitor_regroup.h"
#include "features/network/presentation/monitor_panel.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/vpn_usage_reporter.h"
#include "l10n/translations.h"

#include <QMetaObject>

#include <algorithm>

namespace ostrel::network {

namespace {

auto historyTexts() { return l10n::tr().network().history(); }

}  // namespace

UsageMonthModel::UsageMonthModel(core::ProviderContainer &container, QObject *parent, Clock clock)
    : QObject(parent), m_container(container),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    const auto onChange = [this](const auto &) { scheduleRebuild(); };
    m_watches.push_back(m_container.listen(usageDaysProvider, onChange));
    m_watches.push_back(m_container.listen(vpn::vpnUsageProvider, onChange));
    m_watches.push_back(m_container.listen(vpn::vpnUsageUnreportedBytesProvider, onChange));
    m_watches.push_back(m_container.listen(vpn::v2rayEngineProvider, onChange));
    // Connected before anyone outside can connect, and Qt calls slots in connection order, so the
    // row lists are already fresh when a view on the same thread reacts to changed.
    connect(this, &UsageMonthModel::changed, this, &UsageMonthModel::updateRows);
    rebuild();
    // The selection is still 0 during the first rebuild, as today is known only after it. Moving
    // it to today emits nothing, so the rows built a moment ago are updated by hand.
    m_selectedDay = m_month.today();
    updateRows();
}

void UsageMonthModel::updateRows()
{
    // Lifts the "key" entry out of each map so that KeyedRows can match old rows to new ones; a
    // map without a key would get an empty one.
    const auto rowsOf = [](const QVariantList &maps) {
        QList<ui::OstrelMapRow> out;
        out.reserve(maps.size());
        for (const QVariant &map : maps)
            out.append({map.toMap().value(QStringLiteral("key")).toString(), map.toMap()});
        return out;
    };
    m_barRows.update(rowsOf(bars()));
    m_tableRows.update(rowsOf(rows()));
}

void UsageMonthModel::scheduleRebuild()
{
    // Several providers often change together: the first change queues the rebuild and the others
    // return here, so the view refreshes once. Queuing on this also drops the call if the model is
    // destroyed first.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void UsageMonthModel::rebuild()
{
    // Cleared before the reads, so a change that arrives while rebuilding queues another run
    // instead of being lost.
    m_pending = false;
    const auto days = m_container.read(usageDaysProvider);
    m_loaded = days.hasValue();
    // Days without a value give an empty month, which looks the same as a month without traffic;
    // m_loaded is what tells the two apart in state(). The clock is read here only, so "today"
    // moves on at a rebuild and not at midnight by itself.
    m_month = UsageMonth::from(days.hasValue() ? days.value() : QList<UsageDay>{}, m_clock());
    const auto usage = m_container.read(vpn::vpnUsageProvider);
    std::optional<api::VpnUsage> reported;
    if (usage.hasValue())
        reported = usage.value();
    m_account = UsageMonthAccount::from(reported, m_container.read(vpn::vpnUsageUnreportedBytesProvider));
    const auto engine = m_container.read(vpn::v2rayEngineProvider);
    const QStringList blocked = engine->blockedApps();
    m_blockedApps = QSet<QString>(blocked.begin(), blocked.end());
    m_limitedApps.clear();
    for (const auto &entry : engine->appSpeedLimits())
        m_limitedApps.insert(entry.first);
    // Keeps the selection inside the new month: with day 31 selected and a rebuild on the 1st, it
    // becomes 1. A selection that is still in range stays, so day 14 remains selected when today
    // becomes 15.
    m_selectedDay = std::clamp(m_selectedDay, 0, m_month.today());
    emit changed();
}

QString UsageMonthModel::headerText() const { return historyTexts().header(_month(m_month.now)).toUpper(); }

QString UsageMonthModel::daysLeftText() const { return historyTexts().daysLeft(m_month.daysLeft()).toUpper(); }

QString UsageMonthModel::state() const
{
    // Tested before the days, because the month is also empty while nothing has loaded.
    if (!m_loaded)
        return QStringLiteral("loading");
    return m_month.days.empty() ? QStringLiteral("empty") : QStringLiteral("panel");
}

QString UsageMonthModel::emptyText() const { return historyTexts().empty(); }

QString UsageMonthModel::hintText() const
{
    return (m_month.hasApps ? historyTexts().tapHintApps() : historyTexts().tapHint()).toUpper();
}

QString UsageMonthModel::capUsed() const { return m_account ? usageBytesShort(m_account->used) : QString(); }

QString UsageMonthModel::capRest() const
{
    // Without an account the line shows the total of the month's own records, and capUsed stays
    // empty. An account without a cap has no percentage to show.
    if (!m_account)
        return historyTexts().thisMonth(usageBytesShort(m_month.total()));
    if (!m_account->cap)
        return historyTexts().ofUnlimited().toUpper();
    return historyTexts().ofCap(_capBytes(*m_account->cap), QString::number(m_account->percent()));
}

QString UsageMonthModel::avgProjText() const
{
    // The account's figure wins over the local total, so the average and projection start from the
    // same number as the cap line.
    const qint64 used = m_account ? m_account->used : m_month.total();
    return historyTexts()
        .avgProj(usageBytesShort(m_month.averageOf(used)), usageBytesShort(m_month.projectedOf(used)))
        .toUpper();
}

double UsageMonthModel::tickRatio() const
{
    if (!m_account || !m_account->cap)
        return 0.0;
    // Projected use as a share of the cap: 8 GB of 10 GB gives 0.8, while 15 GB of 10 GB is held
    // at 0.99 so that the tick stays inside the bar.
    return std::clamp(double(m_month.projectedOf(m_account->used)) / double(*m_account->cap), 0.0, 0.99);
}

QString UsageMonthModel::colorOf(int index, const QString &name) const
{
    if (name == kMonitorOthersCard)
        return QStringLiteral("ink50");
    const QStringList palette = _palette();
    // Colours repeat once the palette is used up: with five entries, index 6 takes entry 1. The
    // index is the app's place in m_month.apps, and bars() and rows() pass the same one, so an app
    // has one colour in both.
    return palette[index % palette.size()];
}

QVariantList UsageMonthModel::bars() const
{
    const qint64 busiest = m_month.busiestDay();
    QVariantList out;
    // Days without traffic get a bar too, so that each day up to today can be selected.
    for (int d = 1; d <= m_month.today(); ++d) {
        const qint64 total = m_month.dayTotal(d);
        QList<std::pair<QString, qint64>> segments;
        if (m_month.hasApps) {
            for (int i = 0; i < m_month.apps.size(); ++i) {
                const UsageMonthApp &app = m_month.apps[i];
                const qint64 bytes = app.perDay.value(d);
                // Apps without traffic that day add no segment. A blocked app gives up its palette
                // colour here, whereas rows() keeps the colour and sets "dimmed".
                if (bytes > 0)
                    segments.append({m_blockedApps.contains(app.name) ? QStringLiteral("ink30") : colorOf(i, app.name), bytes});
            }
        } else {
            segments.append({QStringLiteral("#FF4200"), total});
        }
        // Weights are shares of the segments' own sum, not of dayTotal, so they fill the bar even
        // if the two differ. A sum of 0 leaves the list empty and no weight is computed.
        qint64 sum = 0;
        for (const auto &segment : segments)
            sum += segment.second;
        QVariantList shown;
        if (sum > 0) {
            for (const auto &[color, bytes] : segments)
                shown.append(QVariantMap{{QStringLiteral("color"), color}, {QStringLiteral("weight"), usageSegmentWeight(bytes, sum)}});
        }
        // The height is at least 2, which keeps a day with no traffic visible. The key holds the
        // day number, so a refresh finds the same bar again.
        out.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("usage-day-%1").arg(d)},
                               {QStringLiteral("day"), d},
                               {QStringLiteral("height"), std::max(2.0, usageDayBarHeight(total, busiest))},
                               {QStringLiteral("selected"), d == m_selectedDay},
                               {QStringLiteral("segments"), shown}});
    }
    return out;
}

QVariantList UsageMonthModel::axisLabels(double width) const
{
    QVariantList out;
    const int today = m_month.today();
    for (const UsageAxisLabel &label : usageAxisLabels(width, today)) {
        const QDate date(m_month.now.date().year(), m_month.now.date().month(), label.day);
        out.append(QVariantMap{{QStringLiteral("text"), (label.day == today ? historyTexts().today() : _dayLabel(date)).toUpper()},
                               {QStringLiteral("left"), label.left},
                               {QStringLiteral("today"), label.day == today}});
    }
    return out;
}

QVariantList UsageMonthModel::rows() const
{
    const auto texts = historyTexts();
    const int today = m_month.today();
    // Day 0, the selection during the first rebuild, is no valid date, so the title falls back to
    // day 1.
    const QDate selected(m_month.now.date().year(), m_month.now.date().month(), std::max(1, m_selectedDay));
    const QString dayTitle = m_selectedDay == today ? texts.today() : _dayLabel(selected);
    // Fills in every field with a neutral value, so each row has the same shape and the code below
    // sets only what differs.
    const auto row = [](const QString &key, const QStringList &cells) {
        return QVariantMap{{QStringLiteral("key"), key},   {QStringLiteral("cells"), cells},
                           {QStringLiteral("header"), false}, {QStringLiteral("total"), false},
                           {QStringLiteral("color"), QString()}, {QStringLiteral("dot"), QString()},
                           {QStringLiteral("capped"), false}, {QStringLiteral("dimmed"), false},
                           {QStringLiteral("tappable"), false}, {QStringLiteral("name"), QString()}};
    };
    QVariantList out;
    QVariantMap header = row(QStringLiteral("usage-month-header"),
                             {texts.colApp().toUpper(), dayTitle.toUpper(), texts.colMonth().toUpper(), texts.colStatus().toUpper()});
    header[QStringLiteral("header")] = true;
    out.append(header);
    if (m_month.hasApps) {
        for (int i = 0; i < m_month.apps.size(); ++i) {
            const UsageMonthApp &app = m_month.apps[i];
            const bool others = app.name == kMonitorOthersCard;
            const QString label = others ? l10n::tr().network().monitor().others() : app.name;
            // The key and "name" use the stored name and not the translated label, so a row keeps
            // its identity when the language changes and openApp gets the name it compares.
            QVariantMap r = row(QStringLiteral("usage-app-") + app.name,
                                {label, _bytes(app.perDay.value(m_selectedDay)), _bytes(app.total)});
            r[QStringLiteral("color")] = colorOf(i, app.name);
            r[QStringLiteral("dot")] = others ? QStringLiteral("·") : (label.isEmpty() ? QString() : label.left(1).toUpper());
            // The "others" row stands for several apps, so it is never capped or tappable.
            r[QStringLiteral("capped")] = !others && m_limitedApps.contains(app.name);
            r[QStringLiteral("dimmed")] = m_blockedApps.contains(app.name);
            r[QStringLiteral("tappable")] = !others;
            r[QStringLiteral("name")] = app.name;
            out.append(r);
        }
    } else {
        // Without figures per app, one row carries all traffic, in the same colour as the single
        // segment in bars().
        QVariantMap r = row(QStringLiteral("usage-app-all"),
                            {texts.allTraffic(), _bytes(m_month.dayTotal(m_selectedDay)), _bytes(m_month.total())});
        r[QStringLiteral("color")] = QStringLiteral("#FF4200");
        r[QStringLiteral("dot")] = texts.allTraffic().left(1).toUpper();
        out.append(r);
    }
    QVariantMap total = row(QStringLiteral("usage-month-total"),
                            {texts.total().toUpper(), _bytes(m_month.dayTotal(m_selectedDay)), _bytes(m_month.total())});
    total[QStringLiteral("total")] = true;
    out.append(total);
    return out;
}

void UsageMonthModel::selectDay(int day)
{
    // Days outside 1 to today are ignored, and so is the day already selected, which saves a
    // refresh of all bound properties.
    if (day < 1 || day > m_month.today() || day == m_selectedDay)
        return;
    m_selectedDay = day;
    emit changed();
}

void UsageMonthModel::openApp(const QString &name)
{
    // The collected "others" row has no single app to open, and without a handler from setOpenApp
    // a tap does nothing.
    if (name == kMonitorOthersCard || !m_openApp)
        return;
    m_openApp(name);
}

}  // namespace ostrel::network
