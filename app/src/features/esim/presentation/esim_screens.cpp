#include "features/esim/presentation/esim_screens.h"

#include "features/esim/presentation/esim_qml_types.h"

#include <QQmlEngine>

namespace ostrel::esim {

EsimScreens::EsimScreens(core::ProviderContainer &container, EsimNavigation navigation, platform::AppLifecycle &lifecycle,
                         ui::UiTimerSource &timers, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_lifecycle(lifecycle), m_timers(timers)
{
}

EsimScreenModel *EsimScreens::screenModel(QObject *owner)
{
    return new EsimScreenModel(m_container, m_navigation, m_lifecycle, m_timers, owner);
}

EsimScopePlansModel *EsimScreens::scopeModel(const QString &kind, const QString &scope, QObject *owner)
{
    const EsimScopeKind scopeKind = kind == QLatin1String("region") ? EsimScopeKind::region : EsimScopeKind::country;
    return new EsimScopePlansModel(m_container, scopeKind, scope, m_navigation, owner);
}

void registerEsimScreens(EsimScreens *screens)
{
    registerEsimQmlTypes();
    const char *uri = "Ostrel.Esim";
    const QString made = QStringLiteral("made by EsimScreens");
    qmlRegisterSingletonInstance(uri, 1, 0, "EsimScreens", screens);
    qmlRegisterUncreatableType<EsimScreenModel>(uri, 1, 0, "EsimScreenModel", made);
    qmlRegisterUncreatableType<EsimScopePlansModel>(uri, 1, 0, "EsimScopePlansModel", made);
    qmlRegisterUncreatableType<EsimBuyBarModel>(uri, 1, 0, "EsimBuyBarModel", made);
}

QUrl esimScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/OstrelEsimScreen.qml")); }
QUrl esimScopePlansScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/OstrelEsimScopePlansScreen.qml")); }

}  // namespace ostrel::esim
