#pragma once

// A Qt header first: moc cannot parse some standard headers that come before one.
#include <QObject>

#include "core/providers/providers.h"
#include "features/esim/application/esim_topup_offers.h"
#include "features/esim/presentation/esim_plan_models.h"
#include "ui/ostrel/widgets/ui_timer.h"

#include <models/esim_owned.h>

#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::esim {

// "/esim/owned/<iccid>/topup": the offers grouped (same as last, more data, the others behind
// a row), one selected, and the confirm sheet for it.
class EsimTopupScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY changed)  // loading, error, empty, offers
    Q_PROPERTY(QVariantMap header READ header NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool installFirst READ installFirst NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(bool canOpen READ canOpen NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    EsimTopupScreenModel(core::ProviderContainer &container, QString iccid, EsimNavigation navigation,
                         ui::UiTimerSource &timers = ui::UiTimerSource::system(), QObject *parent = nullptr);

    QString state() const;
    QVariantMap header() const;
    // {kind: label, card, or, browse, note; ...}
    QVariantList rows() const;
    bool installFirst() const;
    QString buttonLabel() const;
    bool canOpen() const;
    QVariantMap texts() const;
    std::optional<api::OstrelEsimPlan> selected() const;

    Q_INVOKABLE void select(const QString &code);
    Q_INVOKABLE void toggleOthers();
    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/esim")); }
    // The confirm sheet's model for the selected offer, owned by `owner`.
    Q_INVOKABLE QObject *openSheet(QObject *owner);
    // The sheet closed: true after a payment, which reloads the eSIM and leaves the page.
    Q_INVOKABLE void sheetClosed(bool paid);
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    QString placeName() const;
    QVariantMap card(const api::OstrelEsimPlan &offer, bool prominent, bool hint) const;

    core::ProviderContainer &m_container;
    QString m_iccid;
    EsimNavigation m_navigation;
    ui::UiTimerSource &m_timers;
    std::optional<QString> m_selectedCode;
    bool m_showOthers = false;
    core::AsyncValue<api::OstrelEsim> m_esim;
    core::AsyncValue<api::OstrelEsimTopupList> m_list;
    std::optional<EsimTopupGroups> m_groups;
    core::Subscription m_esimSubscription;
    core::Subscription m_listSubscription;
    core::Subscription m_launcher;
};

}  // namespace ostrel::esim
