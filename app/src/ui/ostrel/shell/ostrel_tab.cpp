/*
 * Holds the fixed table of tabs and answers questions about it, for C++ through free functions and
 * for QML through OstrelTabs. Both routes read the same table, so order, icons and labels have one
 * source.
 */
#include "ui/ostrel/shell/ostrel_tab.h"

#include <algorithm>

namespace ostrel::ui {

const std::vector<OstrelTabInfo> &ostrelTabTable()
{
    // The rows must keep the order of the enum, because infoOf uses the enum value as the row
    // index.
    static const std::vector<OstrelTabInfo> table{
        {OstrelTab::Vpn, OstrelIconName::Shield, QStringLiteral("VPN")},
        {OstrelTab::Esim, OstrelIconName::Sim, QStringLiteral("eSIM")},
        {OstrelTab::Call, OstrelIconName::Phone, QStringLiteral("Call")},
        {OstrelTab::Affiliate, OstrelIconName::Invite, QStringLiteral("Affiliate")},
        {OstrelTab::Settings, OstrelIconName::Settings, QStringLiteral("Settings")},
    };
    return table;
}

namespace {
const OstrelTabInfo &infoOf(OstrelTab tab)
{
    const auto &table = ostrelTabTable();
    // QML can pass an arbitrary number as a tab, so the index is clamped: 7 reads row 4, Settings,
    // and -1 reads row 0, Vpn.
    return table[std::clamp(static_cast<int>(tab), 0, static_cast<int>(table.size()) - 1)];
}
}  // namespace

std::vector<OstrelTab> visibleTabs(const std::vector<OstrelTab> &hidden)
{
    std::vector<OstrelTab> tabs;
    for (const auto &info : ostrelTabTable()) {
        // Walking the table rather than `hidden` keeps table order and makes repeated or unknown
        // entries harmless.
        if (std::find(hidden.begin(), hidden.end(), info.tab) == hidden.end())
            tabs.push_back(info.tab);
    }
    return tabs;
}

QString tabAccessibleName(OstrelTab tab, bool badged)
{
    return infoOf(tab).label + (badged ? QStringLiteral(" tab, new") : QStringLiteral(" tab"));
}

QVariantList OstrelTabs::visible(const QVariantList &hidden) const
{
    std::vector<OstrelTab> hiddenTabs;
    for (const QVariant &v : hidden)
        hiddenTabs.push_back(static_cast<OstrelTab>(v.toInt()));
    QVariantList out;
    for (OstrelTab tab : visibleTabs(hiddenTabs))
        out.append(static_cast<int>(tab));
    return out;
}

OstrelIconName OstrelTabs::icon(OstrelTab tab) const { return infoOf(tab).icon; }
QString OstrelTabs::caption(OstrelTab tab) const { return infoOf(tab).label.toUpper(); }
QString OstrelTabs::accessibleName(OstrelTab tab, bool badged) const { return tabAccessibleName(tab, badged); }

}  // namespace ostrel::ui
