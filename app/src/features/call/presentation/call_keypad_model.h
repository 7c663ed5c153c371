#pragma once

#include "core/providers/providers.h"
#include "features/call/application/call_dialling.h"
#include "features/call/domain/call_records.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ostrel::call {

// The dial pad's twelve keys in four rows of three: maps of key and letters.
QVariantList callDialPadKeys();

// "/call/keypad": what the user types, the price of an international destination once the
// typing has settled for 400 ms, why a call cannot go out, and the number it would leave from.
class CallKeypadModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString typed READ typed NOTIFY changed)
    Q_PROPERTY(bool fromSms READ fromSms CONSTANT)
    Q_PROPERTY(QVariantList keys READ keys CONSTANT)
    Q_PROPERTY(QString rateLine READ rateLine NOTIFY changed)
    Q_PROPERTY(QString reason READ reason NOTIFY changed)
    // No reason applies: the "not available yet" note stands in its place.
    Q_PROPERTY(bool notYet READ notYet NOTIFY changed)
    Q_PROPERTY(QString fromLine READ fromLine NOTIFY changed)
    Q_PROPERTY(bool textEnabled READ textEnabled NOTIFY changed)
    Q_PROPERTY(bool callEnabled READ callEnabled CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallKeypadModel(core::ProviderContainer &container, CallPlatform platform, bool fromSms, QObject *parent = nullptr);
    ~CallKeypadModel() override;

    QString typed() const { return m_typed; }
    QString settled() const { return m_settled; }
    bool fromSms() const { return m_fromSms; }
    QVariantList keys() const { return callDialPadKeys(); }
    QString rateLine() const;
    QString reason() const;
    bool notYet() const { return reason().isEmpty(); }
    QString fromLine() const;
    bool textEnabled() const;
    bool callEnabled() const { return false; }
    QVariantMap texts() const;
    // Whether the settled text is priced now.
    bool rateAsked() const { return m_rateWatch.has_value(); }

    Q_INVOKABLE void press(const QString &key);
    Q_INVOKABLE void longPressZero();
    Q_INVOKABLE void backspace();
    Q_INVOKABLE void clear();
    // A key typed on the keyboard: a digit, *, # or + dials it, Backspace takes one back.
    // False for any other key, which goes on to the page.
    Q_INVOKABLE bool typeKey(int key, const QString &text);
    Q_INVOKABLE void text();
    Q_INVOKABLE void close();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void setTyped(QString typed);
    void reload();
    void followRate();

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    bool m_fromSms;
    std::vector<core::Subscription> m_watches;
    std::optional<core::Subscription> m_rateWatch;
    std::unique_ptr<ui::UiTimerHandle> m_settle;
    QString m_typed;
    QString m_settled;
    std::optional<CallStatus> m_status;
    std::optional<CallWallet> m_wallet;
    std::optional<DestinationRate> m_rate;
    bool m_hasActions = false;
};

}  // namespace ostrel::call
