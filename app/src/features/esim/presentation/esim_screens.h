#pragma once

#include "core/platform/app_lifecycle.h"
#include "core/providers/providers.h"
#include "features/esim/presentation/esim_market_models.h"
#include "features/esim/presentation/esim_order_model.h"
#include "features/esim/presentation/esim_order_watcher.h"
#include "features/esim/presentation/esim_owned_detail_model.h"
#include "features/esim/presentation/esim_topup_screen_model.h"
#include "features/esim/presentation/esim_plan_models.h"
#include "ui/ostrel/widgets/ui_timer.h"

#include <QObject>
#include <QUrl>

namespace ostrel::esim {

// Makes the eSIM pages' view models for QML, as the singleton EsimScreens of Ostrel.Esim; the
// page that asks owns its model.
class EsimScreens : public QObject {
    Q_OBJECT

public:
    // The container, the lifecycle and the timers must outlive this object and its models.
    EsimScreens(core::ProviderContainer &container, EsimNavigation navigation, platform::AppLifecycle &lifecycle,
                ui::UiTimerSource &timers = ui::UiTimerSource::system(), QObject *parent = nullptr);

    Q_INVOKABLE ostrel::esim::EsimScreenModel *screenModel(QObject *owner);
    // kind "country" (scope an ISO code) or "region" (scope a region label).
    Q_INVOKABLE ostrel::esim::EsimScopePlansModel *scopeModel(const QString &kind, const QString &scope, QObject *owner);
    Q_INVOKABLE ostrel::esim::EsimPlanPageModel *planModel(const QString &planId, QObject *owner);
    Q_INVOKABLE ostrel::esim::EsimReviewModel *reviewModel(const QString &planCode, int quantity, QObject *owner);
    Q_INVOKABLE ostrel::esim::EsimOrderModel *orderModel(QObject *owner);
    // The owned eSIM's page, install page and guide load the eSIM through this model.
    Q_INVOKABLE ostrel::esim::EsimOwnedDetailModel *ownedModel(const QString &iccid, QObject *owner);
    Q_INVOKABLE ostrel::esim::EsimTopupScreenModel *topupModel(const QString &iccid, QObject *owner);
    // The shell's order watcher, for as long as the shell is shown.
    Q_INVOKABLE ostrel::esim::EsimOrderWatcherModel *orderWatcher(QObject *owner);
    Q_INVOKABLE void openSupport();

private:
    core::ProviderContainer &m_container;
    EsimNavigation m_navigation;
    platform::AppLifecycle &m_lifecycle;
    ui::UiTimerSource &m_timers;
};

// Registers EsimScreens (the given instance) in Ostrel.Esim, with the eSIM view types; once,
// before the first QML engine loads an eSIM page.
void registerEsimScreens(EsimScreens *screens);

QUrl esimScreenUrl();            // "/esim"
QUrl esimScopePlansScreenUrl();  // "/esim/country/:iso", "/esim/region/:region": arguments scope, code
QUrl esimDetailScreenUrl();      // "/esim/:plan_id": argument planId
QUrl esimReviewScreenUrl();      // "/esim/review/:plan_code?qty=n": arguments planCode, qty
QUrl esimOrderScreenUrl();       // "/esim/orders/:order_id": argument orderId
QUrl esimLiveDetailScreenUrl();  // "/esim/owned/:iccid": argument iccid
QUrl esimInstallScreenUrl();     // "/esim/owned/:iccid/install?qr=1": arguments iccid, showQr
QUrl esimGuideScreenUrl();       // "/esim/owned/:iccid/guide": argument iccid
QUrl esimTopupScreenUrl();       // "/esim/owned/:iccid/topup": argument iccid
QUrl esimOrderWatcherUrl();      // the shell's layer over its content

}  // namespace ostrel::esim
