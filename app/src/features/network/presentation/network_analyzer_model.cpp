/*
 * Backs the network page: fixed translated texts, the selected tab, and the panel and month models
 * it owns. A tab is a name towards QML and an enum value inside, with `kTabNames` translating both
 * ways, and each switch goes through `setTab`, whose signal refreshes both `tab` and `tabs`.
 */
#include "features/network/presentation/network_analyzer_model.h"

#include "l10n/date_skeleton.h"
#include "l10n/translations.h"

namespace ostrel::network {

namespace {

// Indexed by the value of NetworkTab, so the order must match the enum; the labels in `tabs` and
// the loops up to 3 depend on it too.
const char *const kTabNames[] = {"monitor", "ping", "traceroute"};

}  // namespace

QString toString(NetworkTab tab) { return QStringLiteral("NetworkTab.") + QLatin1String(kTabNames[int(tab)]); }

QString _monthYear(const QDateTime &now)
{
    QString text = l10n::formatDateSkeleton(now, QStringLiteral("yMMMM"));
    if (text.isEmpty())
        text = l10n::formatDateSkeleton(now, QStringLiteral("yMMMM"), QStringLiteral("en"));
    return text;
}

// Members are initialised in their declared order, so the clock is called for `m_opened` before it
// is moved into `m_month`. An empty clock means the system time.
NetworkAnalyzerModel::NetworkAnalyzerModel(core::ProviderContainer &container, core::PageNavigation navigation,
                                           QObject *parent, UsageMonthModel::Clock clock)
    : QObject(parent), m_navigation(std::move(navigation)),
      m_opened(clock ? clock() : QDateTime::currentDateTime()), m_panel(container, this), m_month(container, this, std::move(clock))
{
}

QString NetworkAnalyzerModel::title() const { return l10n::tr().network().navTitle(); }
// Uses the time the page was opened, so the month stays the same if the page is left open into the
// next one.
QString NetworkAnalyzerModel::eyebrow() const { return l10n::tr().network().eyebrowLive(_monthYear(m_opened)).toUpper(); }
QString NetworkAnalyzerModel::heroPrefix() const { return l10n::tr().network().hero().prefix(); }
QString NetworkAnalyzerModel::heroAccent() const { return l10n::tr().network().hero().accent(); }
QString NetworkAnalyzerModel::heroRich() const
{
    // Both parts are escaped, so a `&` or `<` in a translation shows as itself and the font tag is
    // the only markup.
    return heroPrefix().toHtmlEscaped() + QStringLiteral("<font color=\"#FF4200\">") + heroAccent().toHtmlEscaped() +
           QStringLiteral("</font>");
}
QString NetworkAnalyzerModel::intro() const { return l10n::tr().network().intro(); }
QString NetworkAnalyzerModel::liveNow() const { return l10n::tr().network().monitor().liveNow().toUpper(); }

QVariantList NetworkAnalyzerModel::tabs() const
{
    const auto texts = l10n::tr().network().tabs();
    const QString labels[] = {texts.usage(), texts.ping(), texts.traceroute()};
    QVariantList out;
    for (int i = 0; i < 3; ++i)
        out.append(QVariantMap{{QStringLiteral("tab"), QLatin1String(kTabNames[i])},
                               {QStringLiteral("label"), labels[i]},
                               {QStringLiteral("selected"), int(m_tab) == i}});
    return out;
}

QString NetworkAnalyzerModel::tabName() const { return QLatin1String(kTabNames[int(m_tab)]); }

// An unknown name matches nothing and leaves the tab as it is.
void NetworkAnalyzerModel::selectTab(const QString &name)
{
    for (int i = 0; i < 3; ++i) {
        if (name == QLatin1String(kTabNames[i]))
            setTab(NetworkTab(i));
    }
}

void NetworkAnalyzerModel::setTab(NetworkTab tab)
{
    // Choosing the current tab again emits nothing, so QML does not rebuild the tab list.
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

void NetworkAnalyzerModel::back() { m_navigation.back(QStringLiteral("/home")); }

}  // namespace ostrel::network
