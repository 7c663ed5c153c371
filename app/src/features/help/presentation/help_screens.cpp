/*
 * Builds the help pages' view models when QML asks for them, on one shared container and
 * navigation, and gives the resource URLs of the pages.
 */
#include "features/help/presentation/help_screens.h"

#include "core/platform/app_info.h"

#include <QQmlEngine>

namespace ostrel::help {

HelpScreens::HelpScreens(core::ProviderContainer &container, core::PageNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
}

HelpScreenModel *HelpScreens::helpModel(QObject *owner)
{
    // The owner becomes the QObject parent; without a parent the QML engine would take over the
    // returned object and could collect it.
    return new HelpScreenModel(m_container, m_navigation, auth::qtOneShotTimers(), owner);
}

HelpArticleModel *HelpScreens::articleModel(const QString &slug, QObject *owner)
{
    return new HelpArticleModel(m_container, m_navigation, slug, owner);
}

HelpLicensesModel *HelpScreens::licensesModel(QObject *owner) { return new HelpLicensesModel(platform::appName(), owner); }

void registerHelpQmlTypes(HelpScreens *screens)
{
    const char *uri = "Ostrel.Help";
    // The engine does not take ownership of a registered instance, so screens must outlive its use
    // from QML.
    qmlRegisterSingletonInstance(uri, 1, 0, "HelpScreens", screens);
}

QUrl helpScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/help/OstrelHelpScreen.qml")); }

QUrl helpArticleScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/help/OstrelHelpArticleScreen.qml")); }

}  // namespace ostrel::help
