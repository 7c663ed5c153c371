#pragma once

// A Qt header first: moc cannot parse some standard headers that come before one.
#include <QObject>

#include "core/providers/providers.h"
#include "features/esim/presentation/esim_manage_models.h"
#include "features/esim/presentation/esim_plan_models.h"
#include "features/offline/presentation/offline_snapshot_banner_model.h"

#include <models/esim_owned.h>

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::esim {

// The owned eSIM's rules: not installed yet, whether it can be topped up, its status tag and
// the last four characters of a number.
bool esimNotInstalled(const api::OstrelEsim &esim);
bool esimCanTopUp(const api::OstrelEsim &esim);
QString esimManageTag(const api::OstrelEsim &esim);
QString esimLast4(const QString &text);

// The plan card of an owned eSIM: {title, tag, tagTone, figure, unit, fraction (-1: no bar),
// validity, order}. The data left is never below 0.
QVariantMap esimOwnedPlanCard(const api::OstrelEsim &esim, const std::optional<api::OstrelEsimUsage> &snapshot);

// "/esim/owned/<iccid>": one owned eSIM with its notices, plan card, actions, about rows, label
// editor, usage and refund entry; a card for a failed load. The ICCID must be 10 to 22 digits.
class EsimOwnedDetailModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString view READ view NOTIFY changed)  // loading, error, body
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariantMap errorCard READ errorCard NOTIFY changed)
    Q_PROPERTY(QVariantMap esim READ esimRow NOTIFY changed)
    Q_PROPERTY(QVariantMap planCard READ planCard NOTIFY changed)
    Q_PROPERTY(bool notInstalled READ notInstalled NOTIFY changed)
    Q_PROPERTY(bool refunded READ refunded NOTIFY changed)
    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    Q_PROPERTY(bool topUpShown READ topUpShown NOTIFY changed)
    Q_PROPERTY(bool showsUsage READ showsUsage NOTIFY changed)
    Q_PROPERTY(QString usageState READ usageState NOTIFY changed)  // loading, error, data
    // The usage section's boxes, groups and trend (see esimUsageSectionView).
    Q_PROPERTY(QVariantMap usage READ usage NOTIFY changed)
    // The identity-check card while the eSIM waits for it; empty otherwise.
    Q_PROPERTY(QVariantMap kycCard READ kycCard NOTIFY changed)
    Q_PROPERTY(QVariantList aboutRows READ aboutRows NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QObject *labelEditor READ labelEditor NOTIFY changed)
    Q_PROPERTY(QObject *refundLink READ refundLink NOTIFY changed)
    Q_PROPERTY(QObject *banner READ banner CONSTANT)

public:
    EsimOwnedDetailModel(core::ProviderContainer &container, QString iccid, EsimNavigation navigation,
                         QObject *parent = nullptr);

    QString view() const;
    QString title() const;
    QVariantMap errorCard() const;
    QVariantMap esimRow() const;
    QVariantMap planCard() const;
    bool notInstalled() const { return m_esim && esimNotInstalled(*m_esim); }
    bool refunded() const { return m_esim && m_esim->state.trimmed().toLower() == QLatin1String("refunded"); }
    bool offline() const;
    bool topUpShown() const;
    bool showsUsage() const;
    QString usageState() const;
    QVariantMap usage() const;
    QVariantMap kycCard() const;
    QVariantList aboutRows() const;
    QVariantMap texts() const;
    QObject *labelEditor() const { return m_labelEditor; }
    QObject *refundLink() const { return m_refundLink; }
    QObject *banner() { return &m_banner; }
    // {label, value} rows of the summary and plan details sheets.
    Q_INVOKABLE QVariantList summaryRows() const;
    Q_INVOKABLE QVariantList planDetailsRows() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void install();
    Q_INVOKABLE void topUp();
    Q_INVOKABLE void getHelp();
    Q_INVOKABLE void openAbout(const QString &row);  // guide, details, troubleshoot
    Q_INVOKABLE void copyOrder();
    Q_INVOKABLE void copyIccid();
    Q_INVOKABLE void copyApn();
    // Opens the identity check in the system browser, only for a safe link; a failure to
    // launch shows nothing.
    Q_INVOKABLE void openKyc();
    Q_INVOKABLE void retranslate() { emit changed(); }

    // The install page's, guide's and manual sheet's models over the loaded eSIM, owned by
    // `owner`; null before it has loaded.
    Q_INVOKABLE QObject *installModel(bool openManual, QObject *owner);
    Q_INVOKABLE QObject *guideModel(QObject *owner);
    Q_INVOKABLE QObject *manualSheetModel(QObject *owner);
    Q_INVOKABLE QObject *shareModel(QObject *manualSheet, QObject *owner);

signals:
    void changed();
    void toast(const QString &kind, const QString &message);
    void planDetailsRequested();

private:
    void onEsim(const core::AsyncValue<api::OstrelEsim> &value);
    void push(const QString &suffix);

    core::ProviderContainer &m_container;
    QString m_iccid;
    EsimNavigation m_navigation;
    bool m_valid = false;
    core::AsyncValue<api::OstrelEsim> m_value;
    std::optional<api::OstrelEsim> m_esim;
    core::AsyncValue<api::OstrelEsimUsageList> m_usage;
    offline::OfflineSnapshotBannerModel m_banner;
    QObject *m_labelEditor = nullptr;
    QObject *m_refundLink = nullptr;
    core::Subscription m_esimSubscription;
    core::Subscription m_usageSubscription;
    core::Subscription m_offline;
};

}  // namespace ostrel::esim
