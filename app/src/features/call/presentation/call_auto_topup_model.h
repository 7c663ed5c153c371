#pragma once

#include "core/providers/providers.h"
#include "features/call/presentation/call_platform.h"

#include <models/billing_models.h>

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::call {

// "Visa •••• 4242", "Apple Pay · Visa •••• 4242", else "Saved card".
QString callCardLabel(const api::CallSavedCard &card);
// The rule of the automatic top-up as one sentence; none without an amount or a saved card.
std::optional<QString> callAutoTopupSentence(const api::CallAutoTopup &setting);

// "/call/auto-top-up": the switch of the automatic top-up, the amount it adds and the saved
// card it charges.
class CallAutoTopupModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool on READ on NOTIFY changed)
    Q_PROPERTY(bool toggleEnabled READ toggleEnabled NOTIFY changed)
    Q_PROPERTY(bool noCard READ noCard NOTIFY changed)
    Q_PROPERTY(bool declined READ declined NOTIFY changed)
    Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY changed)
    // Maps of key, label, selected and enabled, in the catalogue's order.
    Q_PROPERTY(QVariantList amounts READ amounts NOTIFY changed)
    Q_PROPERTY(QString card READ card NOTIFY changed)
    // Empty when there is none.
    Q_PROPERTY(QString sentence READ sentence NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallAutoTopupModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent = nullptr);
    ~CallAutoTopupModel() override;

    bool on() const { return m_setting && m_setting->enabled; }
    bool toggleEnabled() const { return m_setting && m_setting->card && !m_saving; }
    bool noCard() const { return !m_setting || !m_setting->card; }
    bool declined() const;
    bool saveFailed() const { return m_saveFailed; }
    QVariantList amounts() const;
    QString card() const;
    QString sentence() const;
    QVariantMap texts() const;

    Q_INVOKABLE void setOn(bool on);
    Q_INVOKABLE void chooseAmount(const QString &key);
    Q_INVOKABLE void back();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();
    void save(bool enabled, std::optional<QString> key);

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    std::vector<core::Subscription> m_watches;
    std::optional<api::CallAutoTopup> m_setting;
    std::optional<api::CallTopupCatalog> m_catalog;
    bool m_saving = false;
    bool m_saveFailed = false;
};

}  // namespace ostrel::call
