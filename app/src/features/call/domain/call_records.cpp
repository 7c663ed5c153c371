/*
 * Converts the call server's JSON answers into plain value records, and enum values into text.
 * Small helpers in the read namespace settle how absent, odd or out-of-range members are treated,
 * and the record readers are built on them, so a rule changed there shifts the records that use
 * it. Records hold their own values, but dataOf, dataList and objectsOf hand out references or
 * pointers into the parsed JSON, which must outlive their use.
 */
#include "features/call/domain/call_records.h"

#include <util/reading_modes.h>
#include <util/record_read.h>

#include <limits>

namespace ostrel::call {

namespace read {

QString text(const Json &object, std::string_view key)
{
    const Json *value = api::presentMember(object, key);
    return value ? api::jsonText(*value) : QString();
}

// An empty string counts as absent, so a caller can supply a fallback with value_or, as
// walletFromJson does for the currency.
std::optional<QString> optionalText(const Json &object, std::string_view key)
{
    QString value = text(object, key);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

namespace {
// Narrows a JSON value of varying type to a signed 64-bit integer, or gives none where that can't
// be done. Signed and unsigned values are told apart first, because is_number_integer is true for
// both and the unsigned ones need a range check.
std::optional<qint64> integerOf(const Json &value)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto raw = value.get<quint64>();
        // An unsigned value above 9223372036854775807 doesn't fit the signed type, so it becomes
        // none instead of a wrong number.
        if (raw > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(raw);
    }
    if (value.is_number_float())
        return api::cutToInteger(value.get<double>());
    bool ok = false;
    // What is not a number is parsed as base-10 text: "42" gives 42, while "4x" and "4.5" give
    // none.
    const qint64 parsed = api::jsonText(value).toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return parsed;
}
}  // namespace

std::optional<qint64> integer(const Json &object, std::string_view key)
{
    const Json *value = api::presentMember(object, key);
    return value ? integerOf(*value) : std::nullopt;
}

// Zero and negative values become none, so a monthly price of 0 reads as no price, while 1 is
// kept.
std::optional<qint64> positive(const Json &object, std::string_view key)
{
    const auto value = integer(object, key);
    if (value && *value < 1)
        return std::nullopt;
    return value;
}

std::optional<QDateTime> time(const Json &object, std::string_view key)
{
    const Json *value = api::presentMember(object, key);
    if (!value)
        return std::nullopt;
    const QDateTime parsed = api::parseIsoDateTime(api::jsonText(*value));
    // A text that can't be parsed is treated like a missing time, so callers have to test only the
    // optional.
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

// A missing or unparsable time becomes the moment of reading, so the result is a valid date but
// not necessarily one the server sent.
QDateTime timeOrNow(const Json &object, std::string_view key)
{
    return time(object, key).value_or(QDateTime::currentDateTime());
}

bool flag(const Json &object, std::string_view key)
{
    return api::trueOnly(object, key);
}

// An entry is true only for a JSON true; 1, "yes" or null are stored as false rather than left
// out, so a lookup with a default can tell a refused capability from an unnamed one. Anything but
// an object gives an empty map.
QMap<QString, bool> capabilities(const Json &object, std::string_view key)
{
    QMap<QString, bool> map;
    const Json *value = api::presentMember(object, key);
    if (!value || !value->is_object())
        return map;
    for (auto it = value->begin(); it != value->end(); ++it)
        map.insert(QString::fromStdString(it.key()), it->is_boolean() && it->get<bool>());
    return map;
}

// The result refers into the answer itself when "data" is an object, so the answer must stay alive
// while it is used; a temporary must not be passed and the reference kept.
const Json &dataOf(const Json &answer)
{
    // Static, because the function returns a reference and a plain local would be gone by then.
    static const Json empty = Json::object();
    if (answer.is_object()) {
        const auto data = answer.find("data");
        if (data != answer.end() && data->is_object())
            return *data;
    }
    return empty;
}

// An answer that is not an object, or has no "data", gives an empty list. The member is looked up
// directly, so an explicit null is found, is not an array and throws. The pointers hold only while
// the answer is alive and unchanged.
QList<const Json *> dataList(const Json &answer)
{
    QList<const Json *> rows;
    if (!answer.is_object())
        return rows;
    const auto data = answer.find("data");
    if (data == answer.end())
        return rows;
    if (!data->is_array())
        throw api::JsonReadError("\"data\" must be a list, not " + std::string(data->type_name()));
    rows.reserve(qsizetype(data->size()));
    for (const Json &row : *data) {
        // Rows of another type are dropped without an error, so the result can be shorter than the
        // array and positions need not agree.
        if (row.is_object())
            rows.append(&row);
    }
    return rows;
}

}  // namespace read

namespace {

// The objects of a list member, pointing into it; a member that is neither absent nor a list
// fails the read.
QList<const Json *> objectsOf(const Json &object, std::string_view key)
{
    QList<const Json *> rows;
    const Json *value = api::presentMember(object, key);
    if (!value)
        return rows;
    if (!value->is_array())
        throw api::JsonReadError("\"" + std::string(key) + "\" must be a list, not " + value->type_name());
    for (const Json &row : *value) {
        if (row.is_object())
            rows.append(&row);
    }
    return rows;
}

// Joins the parts that are there: "Austin" and "TX" give "Austin, TX", the region alone gives "TX"
// without a comma, and neither gives none.
std::optional<QString> place(const Json &object)
{
    QStringList parts;
    for (const char *key : {"locality", "region"}) {
        if (auto part = read::optionalText(object, key))
            parts.append(*part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

// Compares exact words, so another case or an unknown word gives none. The words must stay equal
// to those of wireName(NumberType), or a type written out could not be read back.
std::optional<NumberType> numberTypeOf(const QString &wire)
{
    if (wire == QLatin1String("local"))
        return NumberType::local;
    if (wire == QLatin1String("mobile"))
        return NumberType::mobile;
    if (wire == QLatin1String("toll_free"))
        return NumberType::tollFree;
    return std::nullopt;
}

}  // namespace

QString wireName(NumberType type)
{
    switch (type) {
    case NumberType::local: return QStringLiteral("local");
    case NumberType::mobile: return QStringLiteral("mobile");
    case NumberType::tollFree: return QStringLiteral("toll_free");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return QStringLiteral("local");
}

QString wireName(ForwardWhen when)
{
    switch (when) {
    case ForwardWhen::always: return QStringLiteral("always");
    case ForwardWhen::busy: return QStringLiteral("busy");
    case ForwardWhen::noAnswer: return QStringLiteral("no_answer");
    case ForwardWhen::offline: return QStringLiteral("offline");
    }
    return QStringLiteral("always");
}

// Two words differ from the enumerator names: standard is written "default" and nameOnly "name".
// greetingFromJson reads "name" and "custom" back by comparison, and "default" by leaving the kind
// at its initial value.
QString wireName(GreetingKind kind)
{
    switch (kind) {
    case GreetingKind::standard: return QStringLiteral("default");
    case GreetingKind::nameOnly: return QStringLiteral("name");
    case GreetingKind::custom: return QStringLiteral("custom");
    }
    return QStringLiteral("default");
}

// The enumerator's number is the index, so names must follow the declaration order of NumberType:
// tollFree is 2 and picks the third entry. An enumerator added without an entry here would read
// past the array. The other enumText overloads depend on their enums in the same way.
QString enumText(NumberType value)
{
    static const char *names[] = {"local", "mobile", "tollFree"};
    return QStringLiteral("NumberType.") + QLatin1String(names[static_cast<int>(value)]);
}

QString enumText(CallDirection value)
{
    static const char *names[] = {"incoming", "outgoing", "missed"};
    return QStringLiteral("CallDirection.") + QLatin1String(names[static_cast<int>(value)]);
}

QString enumText(WalletEntryKind value)
{
    static const char *names[] = {"topup", "call", "sms", "number", "adjustment"};
    return QStringLiteral("WalletEntryKind.") + QLatin1String(names[static_cast<int>(value)]);
}

QString enumText(ForwardWhen value)
{
    static const char *names[] = {"always", "busy", "noAnswer", "offline"};
    return QStringLiteral("ForwardWhen.") + QLatin1String(names[static_cast<int>(value)]);
}

QString enumText(GreetingKind value)
{
    static const char *names[] = {"standard", "nameOnly", "custom"};
    return QStringLiteral("GreetingKind.") + QLatin1String(names[static_cast<int>(value)]);
}

// A plan in this mode whose "active" is missing still gives a state, with active false, so callers
// can tell an inactive plan from no plan at all.
std::optional<CallPlanState> planFromWallet(const Json &wallet)
{
    const Json *plan = api::presentMember(wallet, "plan");
    if (!plan || !plan->is_object() || !read::flag(*plan, "mode"))
        return std::nullopt;
    return CallPlanState{read::flag(*plan, "active"), read::time(*plan, "active_until")};
}

CallNumber numberFromJson(const Json &object)
{
    CallNumber number;
    number.id = read::text(object, "id");
    number.phoneNumber = read::text(object, "phone_number");
    number.country = read::text(object, "country").toUpper();
    number.locality = read::optionalText(object, "locality");
    const auto caps = read::capabilities(object, "capabilities");
    // An sms entry that is not named counts as capable, and so does a missing capabilities object;
    // only an entry with a value other than true turns it off.
    number.smsCapable = caps.value(QStringLiteral("sms"), true);
    number.cancelScheduled = read::flag(object, "cancel_scheduled");
    number.cancelAt = read::time(object, "cancel_at");
    number.monthlyPriceMicros = read::positive(object, "monthly_price_micros");
    number.nextBillAt = read::time(object, "next_bill_at");
    // Status, end time and reason are read independently of each other, so graceReason or
    // graceEndsAt can be set while inGrace is false.
    number.inGrace = read::text(object, "status") == QLatin1String("grace");
    number.graceEndsAt = read::time(object, "grace_ends_at");
    const QString reason = read::text(object, "grace_reason");
    // An unknown or missing reason leaves graceReason at none.
    if (reason == QLatin1String("unpaid"))
        number.graceReason = CallGraceReason::unpaid;
    else if (reason == QLatin1String("plan"))
        number.graceReason = CallGraceReason::plan;
    return number;
}

// The result points into numbers, so it is good only while this status exists and the list is
// unchanged. It is null when nothing is selected or the selected id is not in the list, so callers
// must test it.
const CallNumber *CallStatus::selectedNumber() const
{
    for (const CallNumber &number : numbers) {
        if (selectedNumberId && number.id == *selectedNumberId)
            return &number;
    }
    return nullptr;
}

bool CallWallet::covers(qint64 micros) const
{
    // A given spendable amount wins over the balance even when it is lower: with balance 5000000
    // and spendable 2000000, covers(3000000) is false.
    const std::optional<qint64> available = spendableMicros ? spendableMicros : balanceMicros;
    // Debt above zero refuses the payment whatever the balance. An amount equal to what is
    // available passes, and with neither amount known the answer is false.
    return loaded && debtMicros <= 0 && available && *available >= micros;
}

// An unknown price counts as not payable rather than as free; coversOneMinute treats an unknown
// rate alike.
bool CallWallet::coversOneSms() const
{
    return smsPriceMicros && covers(*smsPriceMicros);
}

bool CallWallet::coversOneMinute() const
{
    return ratePerMinuteMicros && covers(*ratePerMinuteMicros);
}

CallWallet walletFromJson(const Json &object)
{
    CallWallet wallet;
    // Says that a read took place, not that amounts were found; after an empty object covers is
    // still false, as no amount is available.
    wallet.loaded = true;
    wallet.balanceMicros = read::integer(object, "balance_micros");
    wallet.ratePerMinuteMicros = read::integer(object, "rate_per_minute_micros");
    wallet.smsPriceMicros = read::integer(object, "sms_price_micros");
    wallet.lowBalance = read::flag(object, "low_balance");
    wallet.currency = read::optionalText(object, "currency").value_or(QStringLiteral("USD"));
    // Balance, rate and price stay none when missing, so unknown and zero remain distinct. Reserve
    // and debt fall back to 0, so a missing debt does not block covers.
    wallet.reserveMicros = read::integer(object, "reserve_micros").value_or(0);
    wallet.debtMicros = read::integer(object, "debt_micros").value_or(0);
    wallet.spendableMicros = read::integer(object, "spendable_micros");
    return wallet;
}

WalletEntry walletEntryFromJson(const Json &object)
{
    WalletEntry entry;
    entry.id = read::text(object, "id");
    const QString kind = read::text(object, "kind");
    // A kind outside these four words keeps the record's default, adjustment.
    if (kind == QLatin1String("topup"))
        entry.kind = WalletEntryKind::topup;
    else if (kind == QLatin1String("call"))
        entry.kind = WalletEntryKind::call;
    else if (kind == QLatin1String("sms"))
        entry.kind = WalletEntryKind::sms;
    else if (kind == QLatin1String("number"))
        entry.kind = WalletEntryKind::number;
    entry.amountMicros = read::integer(object, "amount_micros").value_or(0);
    entry.at = read::timeOrNow(object, "at");
    entry.minutes = read::integer(object, "minutes");
    return entry;
}

NumberOffer offerFromJson(const Json &object)
{
    NumberOffer offer;
    offer.phoneNumber = read::text(object, "phone_number");
    offer.place = place(object);
    offer.country = read::optionalText(object, "country");
    // An unknown type stays none here instead of becoming local.
    offer.numberType = numberTypeOf(read::text(object, "number_type"));
    offer.locality = read::optionalText(object, "locality");
    offer.region = read::optionalText(object, "region");
    offer.capabilities = read::capabilities(object, "capabilities");
    offer.monthlyPriceMicros = read::positive(object, "monthly_price_micros");
    return offer;
}

AreaMatch areaFromJson(const Json &object)
{
    return AreaMatch{read::text(object, "area_code"), place(object), read::integer(object, "available")};
}

// Only the first entry of "rates" is considered; if it is not an object or has no usable price,
// later entries are not tried.
std::optional<CallRate> rateFromJson(const Json &payload)
{
    const Json *rates = api::presentMember(payload, "rates");
    if (!rates || !rates->is_array() || rates->empty() || !rates->front().is_object())
        return std::nullopt;
    const Json &first = rates->front();
    const Json *price = api::presentMember(first, "price_micros");
    // Stricter than read::integer, which also accepts floats and decimal text: a price of 120
    // passes, while 120.5 or "120" gives no rate.
    if (!price || !price->is_number_integer())
        return std::nullopt;
    const auto micros = read::integer(first, "price_micros");
    // Still needed after the type test, because an unsigned price beyond the signed range reads as
    // none.
    if (!micros)
        return std::nullopt;
    return CallRate{*micros, read::optionalText(first, "country")};
}

RecentCall recentCallFromJson(const Json &object)
{
    RecentCall call;
    call.id = read::text(object, "id");
    call.ownNumber = read::optionalText(object, "own_number");
    call.contactName = read::optionalText(object, "contact_name");
    call.counterpart = read::optionalText(object, "counterpart");
    call.counterpartCountry = read::optionalText(object, "counterpart_country");
    const bool inbound = read::text(object, "direction") == QLatin1String("inbound");
    // Only the word "inbound" marks an inbound call, so a missing or unknown direction becomes
    // outgoing. An inbound call without an answer time is missed; otherwise the content of
    // "answered_at" does not matter.
    if (!inbound)
        call.direction = CallDirection::outgoing;
    else if (!api::presentMember(object, "answered_at"))
        call.direction = CallDirection::missed;
    else
        call.direction = CallDirection::incoming;
    call.screened = read::flag(object, "screened");
    call.spam = read::flag(object, "spam");
    call.startedAt = read::timeOrNow(object, "started_at");
    call.duration = std::chrono::seconds(read::integer(object, "duration_seconds").value_or(0));
    return call;
}

SmsThread threadFromJson(const Json &object)
{
    SmsThread thread;
    thread.id = read::text(object, "id");
    const Json *participants = api::presentMember(object, "participants");
    // The first participant stands for the whole thread. Without one, number stays none and
    // displayName stays empty.
    if (participants && participants->is_array() && !participants->empty())
        thread.number = api::jsonText(participants->front());
    if (thread.number) {
        std::optional<QString> name;
        const Json *names = api::presentMember(object, "participant_names");
        // Names are looked up by the number exactly as the participant list writes it, so a key
        // with other spacing is not found. A missing or empty name falls back to the number
        // itself.
        if (names && names->is_object())
            name = read::optionalText(*names, thread.number->toStdString());
        thread.displayName = name.value_or(*thread.number);
    }
    thread.preview = read::text(object, "preview");
    thread.lastMessageAt = read::timeOrNow(object, "last_message_at");
    thread.unreadCount = read::integer(object, "unread_count").value_or(0);
    return thread;
}

SmsMessage messageFromJson(const Json &object)
{
    // The values are matched by position, so they must follow the field order of SmsMessage; id
    // and body are both text, and swapping them would still compile.
    return SmsMessage{read::text(object, "id"), read::text(object, "direction") == QLatin1String("outbound"),
                      read::text(object, "body"), read::timeOrNow(object, "created_at")};
}

Voicemail voicemailFromJson(const Json &object)
{
    Voicemail voicemail;
    voicemail.id = read::text(object, "id");
    voicemail.contactName = read::optionalText(object, "contact_name");
    voicemail.callerNumber = read::optionalText(object, "from_number");
    voicemail.transcript = read::text(object, "transcript");
    voicemail.createdAt = read::timeOrNow(object, "created_at");
    voicemail.duration = std::chrono::seconds(read::integer(object, "duration_seconds").value_or(0));
    // Stored inverted, so a voicemail counts as unread unless "read" is a literal true.
    voicemail.unread = !read::flag(object, "read");
    return voicemail;
}

CallContact contactFromJson(const Json &object)
{
    CallContact contact;
    contact.id = read::text(object, "id");
    contact.name = read::text(object, "name");
    contact.subtitle = read::optionalText(object, "subtitle");
    // Each phone object adds an entry even when its number is empty, so phones can hold empty
    // strings. The query filter never matches those, as it looks for at least one digit.
    for (const Json *phone : objectsOf(object, "phones"))
        contact.phones.append(read::text(*phone, "number"));
    const QList<const Json *> emails = objectsOf(object, "emails");
    // Only the first email object is tried; if its address is empty, email is none and later ones
    // are not consulted.
    if (!emails.isEmpty())
        contact.email = read::optionalText(*emails.front(), "email");
    contact.favourite = read::flag(object, "favorite");
    return contact;
}

// Works in two passes. The first collects the targets and a map from id to number, which must be
// complete before the second, since rules refer to targets by id. The first rule entry that leads
// to a known number then fills the settings and ends the search. If none does, the targets are
// still returned, with the other fields at their defaults.
ForwardingSettings forwardingFromJson(const Json &payload)
{
    ForwardingSettings settings;
    QMap<QString, QString> numberOfTarget;
    for (const Json *target : objectsOf(payload, "targets")) {
        const QString number = read::text(*target, "phone_number");
        const QString id = read::text(*target, "id");
        settings.targets.insert(number, ForwardTarget{id, read::flag(*target, "verified")});
        numberOfTarget.insert(id, number);
    }
    for (const Json *rulePointer : objectsOf(payload, "rules")) {
        const Json &rule = *rulePointer;
        for (const Json *entry : objectsOf(rule, "targets")) {
            if (read::text(*entry, "type") != QLatin1String("number"))
                continue;
            const QString number = numberOfTarget.value(read::text(*entry, "id"));
            // An unknown id yields an empty string and is skipped like a target without a number.
            // If rule one names an unlisted t9 and rule two a listed t1, rule two supplies the
            // settings.
            if (number.isEmpty())
                continue;
            // A disabled rule is taken too, so its number and condition stay known while enabled
            // is false.
            settings.enabled = read::flag(rule, "enabled");
            settings.targetNumber = number;
            settings.ruleId = read::text(rule, "id");
            const QString when = read::text(rule, "applies_when");
            // The word "always", like an unknown or missing one, keeps the default
            // ForwardWhen::always.
            if (when == QLatin1String("busy"))
                settings.condition = ForwardWhen::busy;
            else if (when == QLatin1String("no_answer"))
                settings.condition = ForwardWhen::noAnswer;
            else if (when == QLatin1String("offline"))
                settings.condition = ForwardWhen::offline;
            return settings;
        }
    }
    return settings;
}

// Mode and rings come from the first entry of "numbers" alone; without one they stay at standard
// and 4. The seconds per ring come from "limits" and are read either way.
GreetingSettings greetingFromJson(const Json &payload)
{
    GreetingSettings settings;
    const QList<const Json *> numbers = objectsOf(payload, "numbers");
    if (!numbers.isEmpty()) {
        const QString mode = read::text(*numbers.front(), "greeting_mode");
        if (mode == QLatin1String("name"))
            settings.kind = GreetingKind::nameOnly;
        else if (mode == QLatin1String("custom"))
            settings.kind = GreetingKind::custom;
        settings.rings = read::integer(*numbers.front(), "rings").value_or(4);
    }
    const Json *limits = api::presentMember(payload, "limits");
    if (limits && limits->is_object())
        settings.secondsPerRing = read::integer(*limits, "seconds_per_ring");
    return settings;
}

CallOnboarding onboardingFromJson(const Json &object)
{
    // The mere presence of a verified phone sets the first field, whatever its value, while the
    // acknowledgement needs a literal true. The order must match the two bool fields of
    // CallOnboarding.
    return CallOnboarding{api::presentMember(object, "verified_phone") != nullptr,
                          read::flag(object, "emergency_acknowledged")};
}

CallClaimCheck claimCheckFromJson(const Json &payload)
{
    CallClaimCheck check;
    const Json *reasons = api::presentMember(payload, "reasons");
    if (reasons && reasons->is_array()) {
        // Each reason is kept as text, known or not, and a single one makes allowed() false.
        for (const Json &reason : *reasons)
            check.reasons.append(api::jsonText(reason));
    }
    const Json *required = api::presentMember(payload, "required_micros");
    // The amount counts only as a JSON number; text such as "500" leaves requiredMicros at none,
    // although read::integer alone would parse it.
    if (required && required->is_number())
        check.requiredMicros = read::integer(payload, "required_micros");
    return check;
}

QString enumText(CallLiveStatus value)
{
    static const char *names[] = {"connecting", "ringing", "connected", "reconnecting"};
    return QStringLiteral("CallLiveStatus.") + QLatin1String(names[static_cast<int>(value)]);
}

// Changes a copy and leaves this call as it is. A missing argument keeps the old value, so a limit
// can't be removed by passing none; that takes clear, which also ignores any ends or minutes
// passed with it. From minutesLeft 5, passing minutes 3 gives 3, passing none gives 5, and clear
// gives none. The name is applied in either case.
ActiveCall ActiveCall::withServiceLimit(bool clear, std::optional<QString> name, std::optional<QDateTime> ends,
                                        std::optional<qint64> minutes) const
{
    ActiveCall copy = *this;
    if (name)
        copy.contactName = std::move(name);
    if (clear) {
        copy.minutesLeft.reset();
        copy.endsAt.reset();
    } else {
        if (minutes)
            copy.minutesLeft = minutes;
        if (ends)
            copy.endsAt = std::move(ends);
    }
    return copy;
}

}  // namespace ostrel::call
