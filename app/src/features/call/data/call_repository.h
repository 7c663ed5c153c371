#pragma once

#include "features/call/data/call_offline_cache.h"
#include "features/call/data/call_session.h"
#include "features/call/domain/call_records.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ostrel::call {

// The read side of the phone line: one operation per kind of data the screens show.
class CallRepository {
public:
    virtual ~CallRepository() = default;

    virtual QCoro::Task<CallStatus> status() = 0;
    virtual QCoro::Task<CallWallet> wallet() = 0;
    virtual QCoro::Task<QList<WalletEntry>> walletHistory() = 0;
    virtual QCoro::Task<QList<RecentCall>> recentCalls() = 0;
    virtual QCoro::Task<QList<SmsThread>> smsThreads() = 0;
    // Oldest first; nothing when the conversation is not found.
    virtual QCoro::Task<std::optional<QList<SmsMessage>>> smsThread(QString threadId) = 0;
    virtual QCoro::Task<QList<Voicemail>> voicemails() = 0;
    virtual QCoro::Task<std::optional<Voicemail>> voicemail(QString id) = 0;
    virtual QCoro::Task<QList<CallContact>> contacts() = 0;
    virtual QCoro::Task<std::optional<CallContact>> contact(QString id) = 0;
    virtual QCoro::Task<std::optional<CallRate>> rate(QString kind, QString to) = 0;
    virtual QCoro::Task<GreetingSettings> greeting() = 0;
    virtual QCoro::Task<ForwardingSettings> forwarding() = 0;
    virtual QCoro::Task<QList<NumberCountry>> numberCountries() = 0;
    virtual QCoro::Task<QList<NumberOffer>> availableNumbers(std::optional<QString> areaCode, QString country,
                                                             NumberType type) = 0;
    virtual QCoro::Task<QList<AreaMatch>> searchAreas(QString country, QString search, NumberType type) = 0;
    // The active call comes from the voice controller: always nothing here.
    virtual QCoro::Task<std::optional<ActiveCall>> activeCall() = 0;
};

// The rows of an area-code list that match a search text: the area code starts with it, or
// the place (lower case) contains it; a blank text keeps every row.
QList<AreaMatch> filterAreaMatches(const QList<AreaMatch> &rows, const QString &query);

// Every read answers at once with empty values: signed out, or the switch "call" off.
class NotConnectedCallRepository : public CallRepository {
public:
    QCoro::Task<CallStatus> status() override;
    QCoro::Task<CallWallet> wallet() override;
    QCoro::Task<QList<WalletEntry>> walletHistory() override;
    QCoro::Task<QList<RecentCall>> recentCalls() override;
    QCoro::Task<QList<SmsThread>> smsThreads() override;
    QCoro::Task<std::optional<QList<SmsMessage>>> smsThread(QString threadId) override;
    QCoro::Task<QList<Voicemail>> voicemails() override;
    QCoro::Task<std::optional<Voicemail>> voicemail(QString id) override;
    QCoro::Task<QList<CallContact>> contacts() override;
    QCoro::Task<std::optional<CallContact>> contact(QString id) override;
    QCoro::Task<std::optional<CallRate>> rate(QString kind, QString to) override;
    QCoro::Task<GreetingSettings> greeting() override;
    QCoro::Task<ForwardingSettings> forwarding() override;
    QCoro::Task<QList<NumberCountry>> numberCountries() override;
    QCoro::Task<QList<NumberOffer>> availableNumbers(std::optional<QString> areaCode, QString country,
                                                     NumberType type) override;
    QCoro::Task<QList<AreaMatch>> searchAreas(QString country, QString search, NumberType type) override;
    QCoro::Task<std::optional<ActiveCall>> activeCall() override;
};

// Reads from the call server through the call session; the six kept lists fall back to their
// last good copy when no usable answer comes (no answer, or a 2xx that cannot be read).
class RemoteCallRepository final : public CallRepository {
public:
    RemoteCallRepository(std::shared_ptr<CallSession> session, std::shared_ptr<CallOfflineCache> cache);

    static constexpr int kContactPages = 20;

    QCoro::Task<CallStatus> status() override;
    QCoro::Task<CallWallet> wallet() override;
    QCoro::Task<QList<WalletEntry>> walletHistory() override;
    QCoro::Task<QList<RecentCall>> recentCalls() override;
    QCoro::Task<QList<SmsThread>> smsThreads() override;
    QCoro::Task<std::optional<QList<SmsMessage>>> smsThread(QString threadId) override;
    QCoro::Task<QList<Voicemail>> voicemails() override;
    QCoro::Task<std::optional<Voicemail>> voicemail(QString id) override;
    QCoro::Task<QList<CallContact>> contacts() override;
    QCoro::Task<std::optional<CallContact>> contact(QString id) override;
    QCoro::Task<std::optional<CallRate>> rate(QString kind, QString to) override;
    QCoro::Task<GreetingSettings> greeting() override;
    QCoro::Task<ForwardingSettings> forwarding() override;
    QCoro::Task<QList<NumberCountry>> numberCountries() override;
    QCoro::Task<QList<NumberOffer>> availableNumbers(std::optional<QString> areaCode, QString country,
                                                     NumberType type) override;
    QCoro::Task<QList<AreaMatch>> searchAreas(QString country, QString search, NumberType type) override;
    QCoro::Task<std::optional<ActiveCall>> activeCall() override;

private:
    // A GET through the session; the fresh answer tells the cache.
    QCoro::Task<Json> get(QString path, api::QueryItems query = {},
                          CallAnswerShape shape = CallAnswerShape::ObjectOrEmpty);
    // A GET of a kept list whose records are read by `read`: a copy is written only after the
    // records were read, and served when no usable answer comes.
    template <typename R>
    QCoro::Task<R> getKept(QString path, api::QueryItems query, std::function<R(const Json &)> read);
    // Nothing for 404 "not_found".
    QCoro::Task<std::optional<Json>> getOrNull(QString path, api::QueryItems query = {},
                                               CallAnswerShape shape = CallAnswerShape::ObjectOrEmpty);

    std::shared_ptr<CallSession> session_;
    std::shared_ptr<CallOfflineCache> cache_;
};

// The path segment of an id, or nothing for an id that cannot stand as one ("", ".", "..").
std::optional<QString> callIdSegment(const QString &id);

}  // namespace ostrel::call
