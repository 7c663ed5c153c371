#pragma once

#include "features/call/data/call_session.h"
#include "features/call/domain/call_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ostrel::call {

// Every write of the phone line, and the few reads of the numbers, onboarding and in-call
// flows, each through run() of the call session. Bodies keep their keys in the order the
// server documents. Ids travel as one path segment; an id that cannot be one ("", ".", "..")
// fails with std::invalid_argument before anything is sent.
class CallActions {
public:
    explicit CallActions(std::shared_ptr<CallSession> session);

    const std::shared_ptr<CallSession> &session() const { return session_; }

    QCoro::Task<Json> createContact(CallContact contact);
    QCoro::Task<Json> setFavourite(QString contactId, bool favourite);

    struct SmsTarget {
        std::optional<QString> threadId;
        QStringList to;
        std::optional<QString> fromNumberId;
    };
    // The conversation's id: the answer's meta.thread.id, else the given thread id.
    QCoro::Task<std::optional<QString>> sendSms(QString text, SmsTarget target);
    QCoro::Task<Json> markThreadRead(QString threadId);
    QCoro::Task<Json> markVoicemailRead(QString voicemailId);
    QCoro::Task<Json> deleteVoicemail(QString voicemailId);
    QCoro::Task<void> voicemailAudioTo(QString voicemailId, QString filePath);

    QCoro::Task<CallOnboarding> onboarding();
    QCoro::Task<Json> acknowledgeEmergency();
    QCoro::Task<Json> sendPhoneCode(QString phoneNumber, QString channel);
    QCoro::Task<Json> verifyPhoneCode(QString code);
    QCoro::Task<CallClaimCheck> claimCheck(QString country, NumberType type);
    QCoro::Task<Json> claimNumber(NumberOffer offer, QString country, NumberType type);
    QCoro::Task<Json> cancelNumber(QString numberId);
    QCoro::Task<Json> undoCancelNumber(QString numberId);

    // The new target's id.
    QCoro::Task<QString> addForwardTarget(QString phoneNumber);
    QCoro::Task<Json> verifyForwardTarget(QString targetId, QString code);
    QCoro::Task<Json> saveForwardRule(bool enabled, std::optional<QString> ruleId, QString targetId, ForwardWhen when);
    // One PUT per number, in order; the first failure ends it.
    QCoro::Task<void> saveGreeting(GreetingSettings settings, QStringList numberIds);

    // The call's row; nothing for any 404.
    QCoro::Task<std::optional<Json>> callBySid(QString sid);
    QCoro::Task<Json> unregisterDevice(QString deviceId);

private:
    QCoro::Task<Json> send(QByteArray method, QString path, std::optional<Json> body = std::nullopt,
                           api::QueryItems query = {});

    std::shared_ptr<CallSession> session_;
};

// The contact body of createContact.
Json callContactBody(const CallContact &contact);
// A forwarding target id as the server takes it: a JSON integer when it is a decimal number
// that fits 64 bits, else the text.
Json forwardTargetId(const QString &id);

}  // namespace ostrel::call
