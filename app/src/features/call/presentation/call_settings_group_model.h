#pragma once

#include "core/providers/providers.h"
#include "features/call/domain/call_records.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QVariantMap>

#include <optional>

namespace ostrel::call {

// The subtitle of the phone line's settings row: the numbers' country codes, each once in the
// order they first occur; the no-number text; or "Not available yet" while not connected.
QString callSettingsSubtitle(const std::optional<CallStatus> &status);

// The phone line's group of the settings home: one row that sums up the numbers and the
// balance and opens "/call/plan".
class CallSettingsGroupModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // Empty when the balance is unknown.
    Q_PROPERTY(QString value READ value NOTIFY changed)

public:
    CallSettingsGroupModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent = nullptr);
    ~CallSettingsGroupModel() override;

    QString caption() const;
    QString title() const;
    QString subtitle() const { return callSettingsSubtitle(m_status); }
    QString value() const;

    Q_INVOKABLE void open();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    std::vector<core::Subscription> m_watches;
    std::optional<CallStatus> m_status;
    std::optional<CallWallet> m_wallet;
};

}  // namespace ostrel::call
