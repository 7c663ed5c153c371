/*
 * Creates the view models that eSIM pages request from QML and names the QML documents of those
 * pages. The factory keeps one container, navigation, lifecycle and timer source and passes what
 * each model needs into a new object per call, together with the page's owner object; it keeps no
 * pointer to the models it makes. Models that report routes by signal have those signals connected
 * here to the navigation callbacks. Registration exposes an already built factory to QML, so that
 * object must exist first.
 */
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
    // Only the exact word "region" selects a region; any other kind, even "Region" or an empty
    // one, is taken as a country.
    const EsimScopeKind scopeKind = kind == QLatin1String("region") ? EsimScopeKind::region : EsimScopeKind::country;
    return new EsimScopePlansModel(m_container, scopeKind, scope, m_navigation, owner);
}

EsimPlanPageModel *EsimScreens::planModel(const QString &planId, QObject *owner)
{
    return new EsimPlanPageModel(m_container, planId, m_navigation, owner);
}

EsimReviewModel *EsimScreens::reviewModel(const QString &planCode, int quantity, QObject *owner)
{
    auto *model = new EsimReviewModel(m_container, planCode, quantity, m_navigation, {}, owner);
    // The lambda holds its own copy of the navigation instead of this, so it does not depend on
    // the factory's lifetime. The model is also the context object, so the connection ends with
    // it.
    connect(model, &EsimReviewModel::replaceRoute, model, [navigation = m_navigation](const QString &location) {
        navigation.replace(location);
    });
    return model;
}

EsimOrderModel *EsimScreens::orderModel(QObject *owner)
{
    auto *model = new EsimOrderModel(m_container, m_timers, {}, owner);
    connect(model, &EsimOrderModel::navigate, model, [navigation = m_navigation](const QString &location) {
        // The callback may be unset; the request is then dropped instead of calling an empty
        // function.
        if (navigation.go)
            navigation.go(location);
    });
    connect(model, &EsimOrderModel::push, model, [navigation = m_navigation](const QString &location) {
        if (navigation.push)
            navigation.push(location);
    });
    return model;
}

EsimOwnedDetailModel *EsimScreens::ownedModel(const QString &iccid, QObject *owner)
{
    return new EsimOwnedDetailModel(m_container, iccid, m_navigation, owner);
}

EsimTopupScreenModel *EsimScreens::topupModel(const QString &iccid, QObject *owner)
{
    return new EsimTopupScreenModel(m_container, iccid, m_navigation, m_timers, owner);
}

EsimOrderWatcherModel *EsimScreens::orderWatcher(QObject *owner)
{
    return new EsimOrderWatcherModel(m_container, m_navigation, m_lifecycle, m_timers, owner);
}

void EsimScreens::openSupport()
{
    if (m_navigation.push)
        m_navigation.push(QStringLiteral("/settings/support"));
}

void registerEsimScreens(EsimScreens *screens)
{
    registerEsimQmlTypes();
    const char *uri = "Ostrel.Esim";
    // QML uses the caller's object itself and does not take ownership, so the caller must keep it
    // alive for as long as pages use it.
    qmlRegisterSingletonInstance(uri, 1, 0, "EsimScreens", screens);
}

// These paths must match the files in the Qt resources; a moved or renamed page is noticed only
// when it is loaded.
QUrl esimScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/OstrelEsimScreen.qml")); }
QUrl esimDetailScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/OstrelEsimDetailScreen.qml")); }
QUrl esimReviewScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/OstrelEsimReviewScreen.qml")); }
QUrl esimOrderScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/OstrelEsimOrderScreen.qml")); }
QUrl esimLiveDetailScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/OstrelEsimLiveDetailScreen.qml")); }
QUrl esimInstallScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/OstrelOwnedEsimInstallScreen.qml")); }
QUrl esimGuideScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/OstrelEsimGuideScreen.qml")); }
QUrl esimTopupScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/OstrelEsimTopupScreen.qml")); }
QUrl esimOrderWatcherUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/EsimOrderWatcher.qml")); }
QUrl esimScopePlansScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/esim/OstrelEsimScopePlansScreen.qml")); }

}  // namespace ostrel::esim
