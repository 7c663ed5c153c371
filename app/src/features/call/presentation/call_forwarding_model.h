#pragma once

#include "core/providers/providers.h"
#include "features/call/data/call_actions.h"
#include "features/call/domain/call_records.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ostrel::call {

// A typed number with everything but digits and "+" removed; none unless it is "+", a first
// digit 1-9 and 6 to 14 more digits.
std::optional<QString> callForwardNumber(const QString &typed);
// The known target of a number, the saved numbers cleaned the same way as the typed one.
std::optional<ForwardTarget> callKnownTarget(const ForwardingSettings &settings, const QString &cleaned);

// "/call/forwarding": one forwarding rule for all numbers: on or off, when, and the number
// that rings instead, proven by a texted code before a new target is saved.
class CallForwardingModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool toggleEnabled READ toggleEnabled NOTIFY changed)
    Q_PROPERTY(bool editable READ editable NOTIFY changed)
    Q_PROPERTY(bool notYet READ notYet NOTIFY changed)
    Q_PROPERTY(QString number READ number NOTIFY numberChanged)
    // Maps of key, label and selected: always, busy, noAnswer, offline.
    Q_PROPERTY(QVariantList conditions READ conditions NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallForwardingModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent = nullptr);
    ~CallForwardingModel() override;

    bool enabled() const { return settings().enabled; }
    bool toggleEnabled() const { return editable() && settings().ruleId.has_value(); }
    bool editable() const { return m_hasActions && !m_busy; }
    bool notYet() const { return !m_hasActions; }
    bool busy() const { return m_busy; }
    QString number() const { return m_number; }
    QVariantList conditions() const;
    ForwardWhen condition() const { return m_chosen.value_or(settings().condition); }
    QString buttonLabel() const;
    QVariantMap texts() const;

    Q_INVOKABLE void setNumber(const QString &number);
    Q_INVOKABLE void choose(const QString &condition);
    Q_INVOKABLE void toggle(bool on);
    Q_INVOKABLE void save();
    Q_INVOKABLE void back();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();
    void numberChanged();

private:
    ForwardingSettings settings() const { return m_settings.value_or(ForwardingSettings{}); }
    void reload();
    void runSave(bool wanted);
    // Proves a new target by a texted code, then saves the rule; false when the user stopped.
    QCoro::Task<bool> saveSteps(std::shared_ptr<CallActions> actions, ForwardingSettings current, ForwardWhen when,
                                QString number, bool wanted);

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    std::vector<core::Subscription> m_watches;
    std::optional<ForwardingSettings> m_settings;
    std::optional<ForwardWhen> m_chosen;
    bool m_hasActions = false;
    bool m_busy = false;
    bool m_prefilled = false;
    QString m_number;
};

}  // namespace ostrel::call
