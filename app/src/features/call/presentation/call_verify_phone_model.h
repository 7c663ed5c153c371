/*
 * Declares the state behind the phone verification page and the actions its view calls. The view
 * binds to properties that share one changed() signal, so each state change refreshes them
 * together. What may be done is derived from a few fields: m_sentTo marks the step reached,
 * m_countdown and m_busy hold back sending, and the code's length opens the check.
 */
#pragma once

#include "core/providers/providers.h"
#include "features/call/presentation/call_page_result.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QVariantMap>

#include <exception>
#include <memory>
#include <optional>

namespace ostrel::call {

// "/call/verify-phone": the user's own phone, proven by a code sent by SMS or a voice call.
// The page answers the claim flow with true once verified, with false when left by Back.
class CallVerifyPhoneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(bool phoneEditable READ phoneEditable NOTIFY changed)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY changed)
    Q_PROPERTY(QString sentLine READ sentLine NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(bool verifyEnabled READ verifyEnabled NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Empty when there is none.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallVerifyPhoneModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent = nullptr);
    ~CallVerifyPhoneModel() override;

    QString phone() const { return m_phone; }
    void setPhone(const QString &phone);
    QString code() const { return m_code; }
    // Keeps the first 8 digits.
    void setCode(const QString &code);
    // There is no way back to editing: m_sentTo is set by the first successful send and not
    // cleared again.
    bool phoneEditable() const { return !m_sentTo.has_value(); }
    bool codeSent() const { return m_sentTo.has_value(); }
    QString sentLine() const;
    QString sendLabel() const;
    // With 1 second left sending is still off; it opens when the countdown reaches 0.
    bool sendEnabled() const { return m_hasActions && !m_busy && m_countdown < 1; }
    // Four digits are enough to try, though setCode() lets up to eight in. Missing actions don't
    // disable this; runVerify() reports them as an error.
    bool verifyEnabled() const { return !m_busy && m_code.trimmed().size() >= 4; }
    bool busy() const { return m_busy; }
    int countdown() const { return m_countdown; }
    QString error() const { return m_error.value_or(QString()); }
    QVariantMap texts() const;

    Q_INVOKABLE void textMe() { sendCode(QStringLiteral("sms")); }
    Q_INVOKABLE void callMe() { sendCode(QStringLiteral("call")); }
    Q_INVOKABLE void verify();
    Q_INVOKABLE void back() { close(false); }
    // The texts are looked up on each read, so the signal alone brings them into a new language.
    // m_error is a finished sentence and keeps its old one.
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();
    void sendCode(const QString &channel);
    void tick();
    // Answers the waiting page first, then navigates back; the model may be gone on return.
    void close(bool verified);
    QString errorLine(const std::exception_ptr &error) const;
    // The strings are taken by value because a coroutine can outlive the caller's arguments.
    QCoro::Task<> runSend(QString number, QString channel);
    QCoro::Task<> runVerify(QString code);

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    // Null when no result was handed over or once close() has answered it.
    std::shared_ptr<CallPageResult> m_result;
    std::vector<core::Subscription> m_watches;
    QString m_phone;
    QString m_code;
    // The number as it was sent to, in the form callForwardNumber gave, which may differ from the
    // typed m_phone.
    std::optional<QString> m_sentTo;
    std::optional<QString> m_error;
    std::unique_ptr<ui::UiTimerHandle> m_tick;
    // Seconds until another send is allowed; never below 0.
    int m_countdown = 0;
    bool m_hasActions = false;
    // True while either request runs, so a send and a check can't overlap.
    bool m_busy = false;
};

}  // namespace ostrel::call
