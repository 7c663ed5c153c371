#include "router/page_components.h"

#include <QHash>

namespace ostrel::app {

namespace {

// Pages that have a screen of their own; every other page of the table shows the placeholder.
const QHash<QString, QString> &builtPages()
{
    static const QHash<QString, QString> pages{
        {QStringLiteral("_Splash"), QStringLiteral("Splash")},
        {QStringLiteral("OstrelFeatureUnavailableScreen"), QStringLiteral("FeatureUnavailablePage")},
        {QStringLiteral("OstrelShellPage"), QStringLiteral("ShellPage")},
        {QStringLiteral("RouterErrorPage"), QStringLiteral("RouterErrorPage")},
    };
    return pages;
}

}  // namespace

QUrl appQmlComponent(const QString &fileStem)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Ostrel/qml/%1.qml").arg(fileStem));
}

bool isPlaceholderPage(const QString &pageName)
{
    return !builtPages().contains(pageName);
}

QUrl pageComponent(const QString &pageName)
{
    const auto it = builtPages().constFind(pageName);
    return appQmlComponent(it == builtPages().constEnd() ? QStringLiteral("PlaceholderPage") : *it);
}

}  // namespace ostrel::app
