#pragma once

#include "core/router/page_navigation.h"

#include <QObject>
#include <QString>

namespace ostrel::network {

enum class DevNetworkPanel { signal, transport };
QString toString(DevNetworkPanel panel);  // "DevNetworkPanel.signal"

// "/settings/developer/signal" and "/transport": one tool under a fixed English title. Back
// pops, or does nothing on a first page.
class DevNetworkPanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString panel READ panelName CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    DevNetworkPanelModel(DevNetworkPanel panel, core::PageNavigation navigation, QObject *parent = nullptr);

    DevNetworkPanel panel() const { return m_panel; }
    QString panelName() const { return m_panel == DevNetworkPanel::signal ? QStringLiteral("signal") : QStringLiteral("transport"); }
    QString title() const;
    Q_INVOKABLE void back();

private:
    DevNetworkPanel m_panel;
    core::PageNavigation m_navigation;
};

}  // namespace ostrel::network
