#pragma once

#include "ui/ostrel/primitives/ostrel_icon.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace ostrel::ui {

namespace tab_ns {
Q_NAMESPACE
QML_NAMED_ELEMENT(OstrelTab)
// The shell's branches in this order: a branch index is the tab of that index.
enum class OstrelTab { Vpn, Esim, Call, Affiliate, Settings };
Q_ENUM_NS(OstrelTab)
}  // namespace tab_ns
using tab_ns::OstrelTab;

struct OstrelTabInfo {
    OstrelTab tab;
    OstrelIconName icon;
    QString label;  // fixed English, not localised
};

const std::vector<OstrelTabInfo> &ostrelTabTable();
// The tabs of the table not in `hidden`, in table order.
std::vector<OstrelTab> visibleTabs(const std::vector<OstrelTab> &hidden);
// "Call tab", or "Call tab, new" for a badged tab.
QString tabAccessibleName(OstrelTab tab, bool badged);

// What the tab bar's QML asks of the table.
class OstrelTabs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `hidden` is a list of OstrelTab values.
    Q_INVOKABLE QVariantList visible(const QVariantList &hidden) const;
    Q_INVOKABLE ostrel::ui::OstrelIconName icon(ostrel::ui::OstrelTab tab) const;
    Q_INVOKABLE QString caption(ostrel::ui::OstrelTab tab) const;  // the label in upper case
    Q_INVOKABLE QString accessibleName(ostrel::ui::OstrelTab tab, bool badged) const;
};

}  // namespace ostrel::ui
