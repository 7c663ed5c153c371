#pragma once

#include <util/json_read.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace ostrel::call {

using api::Json;

// The phone line's records, read from the call server's answers. Readers never fail on a
// missing or odd member (each has a default); only a member that must be a list and is
// something else fails the read with api::JsonReadError. Money is in micros.

// The reading rules every reader shares.
namespace read {
QString text(const Json &object, std::string_view key);                       // null/absent -> ""
std::optional<QString> optionalText(const Json &object, std::string_view key);  // null/absent/"" -> none
std::optional<qint64> integer(const Json &object, std::string_view key);       // number cut, or decimal text
std::optional<qint64> positive(const Json &object, std::string_view key);      // as integer, none below 1
std::optional<QDateTime> time(const Json &object, std::string_view key);       // ISO-8601, local time
QDateTime timeOrNow(const Json &object, std::string_view key);
bool flag(const Json &object, std::string_view key);                           // only the literal true
QMap<QString, bool> capabilities(const Json &object, std::string_view key);
const Json &dataOf(const Json &answer);  // "data" when an object, else an empty object
// The objects of the "data" list, pointing into the answer; throws when "data" is not a list.
QList<const Json *> dataList(const Json &answer);
}  // namespace read

enum class NumberType { local, mobile, tollFree };
enum class CallGraceReason { plan, unpaid };
enum class CallKind { ostrel, mobile, landline };
enum class CallDirection { incoming, outgoing, missed };
enum class WalletEntryKind { topup, call, sms, number, adjustment };
enum class ForwardWhen { always, busy, noAnswer, offline };
enum class GreetingKind { standard, nameOnly, custom };

QString wireName(NumberType type);    // "local", "mobile", "toll_free"
QString wireName(ForwardWhen when);   // "always", "busy", "no_answer", "offline"
QString wireName(GreetingKind kind);  // "default", "name", "custom"
// "NumberType.tollFree" and the like.
QString enumText(NumberType value);
QString enumText(CallDirection value);
QString enumText(WalletEntryKind value);
QString enumText(ForwardWhen value);
QString enumText(GreetingKind value);

struct CallPlanState {
    bool active = false;
    std::optional<QDateTime> activeUntil;
    friend bool operator==(const CallPlanState &, const CallPlanState &) = default;
};
// Only a "plan" object whose "mode" is the literal true gives a plan state.
std::optional<CallPlanState> planFromWallet(const Json &wallet);

struct CallNumber {
    QString id;
    QString phoneNumber;
    QString country;  // upper case
    std::optional<QString> locality;
    bool smsCapable = true;
    bool cancelScheduled = false;
    std::optional<QDateTime> cancelAt;
    std::optional<qint64> monthlyPriceMicros;
    std::optional<QDateTime> nextBillAt;
    bool inGrace = false;
    std::optional<QDateTime> graceEndsAt;
    std::optional<CallGraceReason> graceReason;
    friend bool operator==(const CallNumber &, const CallNumber &) = default;
};
CallNumber numberFromJson(const Json &object);

struct CallStatus {
    bool connected = false;
    std::optional<CallPlanState> plan;
    QList<CallNumber> numbers;
    std::optional<QString> selectedNumberId;

    const CallNumber *selectedNumber() const;
    friend bool operator==(const CallStatus &, const CallStatus &) = default;
};

struct CallWallet {
    bool loaded = false;
    std::optional<qint64> balanceMicros;
    std::optional<qint64> ratePerMinuteMicros;
    std::optional<qint64> smsPriceMicros;
    bool lowBalance = false;
    QString currency = QStringLiteral("USD");
    qint64 reserveMicros = 0;
    qint64 debtMicros = 0;
    std::optional<qint64> spendableMicros;

    // Whether the wallet can pay the amount now: loaded, no debt, and the spendable amount
    // (else the balance) at least the amount.
    bool covers(qint64 micros) const;
    bool coversOneSms() const;
    bool coversOneMinute() const;
    friend bool operator==(const CallWallet &, const CallWallet &) = default;
};
CallWallet walletFromJson(const Json &object);

struct WalletEntry {
    QString id;
    WalletEntryKind kind = WalletEntryKind::adjustment;
    qint64 amountMicros = 0;
    QDateTime at;
    std::optional<qint64> minutes;
    friend bool operator==(const WalletEntry &, const WalletEntry &) = default;
};
WalletEntry walletEntryFromJson(const Json &object);

using NumberCountry = QString;  // ISO code, upper case

struct NumberOffer {
    QString phoneNumber;
    std::optional<QString> place;
    std::optional<QString> country;
    std::optional<NumberType> numberType;
    std::optional<QString> locality;
    std::optional<QString> region;
    QMap<QString, bool> capabilities;
    std::optional<qint64> monthlyPriceMicros;
    friend bool operator==(const NumberOffer &, const NumberOffer &) = default;
};
NumberOffer offerFromJson(const Json &object);

struct AreaMatch {
    QString areaCode;
    std::optional<QString> place;
    std::optional<qint64> available;
    friend bool operator==(const AreaMatch &, const AreaMatch &) = default;
};
AreaMatch areaFromJson(const Json &object);

struct CallRate {
    qint64 priceMicros = 0;
    std::optional<QString> country;
    friend bool operator==(const CallRate &, const CallRate &) = default;
};
std::optional<CallRate> rateFromJson(const Json &payload);

struct RecentCall {
    QString id;
    std::optional<QString> ownNumber;
    std::optional<QString> contactName;
    std::optional<QString> counterpart;
    std::optional<QString> counterpartCountry;
    CallKind kind = CallKind::mobile;
    CallDirection direction = CallDirection::outgoing;
    bool screened = false;
    bool spam = false;
    QDateTime startedAt;
    std::chrono::seconds duration{0};
    friend bool operator==(const RecentCall &, const RecentCall &) = default;
};
RecentCall recentCallFromJson(const Json &object);

struct SmsThread {
    QString id;
    QString displayName;
    std::optional<QString> number;
    QString preview;
    QDateTime lastMessageAt;
    qint64 unreadCount = 0;
    friend bool operator==(const SmsThread &, const SmsThread &) = default;
};
SmsThread threadFromJson(const Json &object);

struct SmsMessage {
    QString id;
    bool outbound = false;
    QString body;
    QDateTime createdAt;
    friend bool operator==(const SmsMessage &, const SmsMessage &) = default;
};
SmsMessage messageFromJson(const Json &object);

struct Voicemail {
    QString id;
    std::optional<QString> contactName;
    std::optional<QString> callerNumber;
    QString transcript;
    QDateTime createdAt;
    std::chrono::seconds duration{0};
    bool unread = true;
    friend bool operator==(const Voicemail &, const Voicemail &) = default;
};
Voicemail voicemailFromJson(const Json &object);

struct CallContact {
    QString id;
    QString name;
    std::optional<QString> subtitle;
    QStringList phones;
    std::optional<QString> email;
    bool favourite = false;
    friend bool operator==(const CallContact &, const CallContact &) = default;
};
CallContact contactFromJson(const Json &object);

struct ForwardTarget {
    QString id;
    bool verified = false;
    friend bool operator==(const ForwardTarget &, const ForwardTarget &) = default;
};

struct ForwardingSettings {
    bool enabled = false;
    std::optional<QString> targetNumber;
    ForwardWhen condition = ForwardWhen::always;
    std::optional<QString> ruleId;
    QMap<QString, ForwardTarget> targets;  // by phone number
    friend bool operator==(const ForwardingSettings &, const ForwardingSettings &) = default;
};
ForwardingSettings forwardingFromJson(const Json &payload);

struct GreetingSettings {
    GreetingKind kind = GreetingKind::standard;
    qint64 rings = 4;
    std::optional<qint64> secondsPerRing;
    friend bool operator==(const GreetingSettings &, const GreetingSettings &) = default;
};
GreetingSettings greetingFromJson(const Json &payload);

struct CallOnboarding {
    bool phoneVerified = false;
    bool emergencyAcknowledged = false;
    friend bool operator==(const CallOnboarding &, const CallOnboarding &) = default;
};
CallOnboarding onboardingFromJson(const Json &object);

struct CallClaimCheck {
    QStringList reasons;
    std::optional<qint64> requiredMicros;
    bool allowed() const { return reasons.isEmpty(); }
    friend bool operator==(const CallClaimCheck &, const CallClaimCheck &) = default;
};
CallClaimCheck claimCheckFromJson(const Json &payload);

enum class CallLiveStatus { connecting, ringing, connected, reconnecting };
QString enumText(CallLiveStatus value);  // "CallLiveStatus.connected"

// The call in progress, as the voice layer and the call server last described it.
struct ActiveCall {
    QString id;
    CallKind kind = CallKind::mobile;
    QDateTime startedAt;
    CallLiveStatus status = CallLiveStatus::connecting;
    bool outgoing = false;
    bool muted = false;
    bool held = false;
    bool speaker = false;
    std::optional<qint64> minutesLeft;
    std::optional<QDateTime> endsAt;
    std::optional<QString> contactName;
    std::optional<QString> number;

    // A copy with the contact name when given; with `clear` both limits are dropped, else
    // each is the given one or the old one.
    ActiveCall withServiceLimit(bool clear, std::optional<QString> name, std::optional<QDateTime> ends,
                                std::optional<qint64> minutes) const;
    friend bool operator==(const ActiveCall &, const ActiveCall &) = default;
};

}  // namespace ostrel::call
