/*
 * Turns typed phone-line commands into HTTP requests and picks the useful part out of the answers.
 * A method builds a path and, where needed, a JSON body and hands them to send(), which wraps them
 * in an operation for CallSession::run(); run() passes that operation the API client and the
 * token. voicemailAudioTo goes to run() directly, because its answer is streamed to a file and not
 * parsed as JSON. Failures of the session or the client pass through to the caller, except the 404
 * that callBySid turns into an empty result.
 */
#include "features/call/data/call_actions.h"

#include <api_request_core.h>

#include <limits>

namespace ostrel::call {

namespace {
// The callers are coroutines, so the exception does not leave the call itself; it surfaces when
// the returned task is awaited.
QString segment(const QString &id)
{
    return api::pathSegment(id);  // throws std::invalid_argument for "", "." and ".."
}
}  // namespace

// "phones" and "emails" are sent even when empty, while "subtitle" is left out without a value.
// The single email becomes a list of at most one: a contact with two phones and no email gives two
// objects under "phones" and an empty "emails" array.
Json callContactBody(const CallContact &contact)
{
    Json body = Json::object();
    body["name"] = contact.name.toStdString();
    if (contact.subtitle)
        body["subtitle"] = contact.subtitle->toStdString();
    body["favorite"] = contact.favourite;
    Json phones = Json::array();
    for (const QString &phone : contact.phones)
        phones.push_back(Json{{"number", phone.toStdString()}});
    body["phones"] = std::move(phones);
    Json emails = Json::array();
    if (contact.email)
        emails.push_back(Json{{"email", contact.email->toStdString()}});
    body["emails"] = std::move(emails);
    return body;
}

// "42" becomes the integer 42, while "-5", "4a" and "" stay text. "9223372036854775808" is one
// above the largest qint64, so the conversion reports failure and the text is sent unchanged.
Json forwardTargetId(const QString &id)
{
    // toLongLong would also take a sign or surrounding blanks, as in "+42", so the characters are
    // checked first. The empty test is needed because all_of is true for an empty range.
    const bool digits = !id.isEmpty() && std::all_of(id.begin(), id.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (digits) {
        bool ok = false;
        const qint64 value = id.toLongLong(&ok, 10);
        if (ok)
            return value;
    }
    return id.toStdString();
}

CallActions::CallActions(std::shared_ptr<CallSession> session) : session_(std::move(session)) {}

// The URL is built inside the operation because the client is known only once run() passes one in.
// The captured request parts are copies that the operation never changes, so invoking it again
// would send the same request.
QCoro::Task<Json> CallActions::send(QByteArray method, QString path, std::optional<Json> body, api::QueryItems query)
{
    // This lambda is a coroutine and reads its captures through the closure object, so the closure
    // has to stay alive until the task it returned has finished.
    auto operation = [method, path, body, query](std::shared_ptr<CallApiClient> client,
                                                 QString token) -> QCoro::Task<Json> {
        const QUrl url = client->endpoint(path, query);
        co_return co_await client->send(method, url, body, token);
    };
    QCoro::Task<Json> running = session_->run(std::move(operation));
    co_return co_await std::move(running);
}

QCoro::Task<Json> CallActions::createContact(CallContact contact)
{
    {
        QCoro::Task<Json> sending = send("POST", QStringLiteral("/contacts"), callContactBody(contact));
        co_return co_await std::move(sending);
    }
}

// The body states the wanted value and is not a toggle, so the caller has to pass the new state,
// not the current one.
QCoro::Task<Json> CallActions::setFavourite(QString contactId, bool favourite)
{
    const QString path = QStringLiteral("/contacts/") + segment(contactId) + QStringLiteral("/favorite");
    {
        QCoro::Task<Json> sending = send("PUT", path, Json{{"favorite", favourite}});
        co_return co_await std::move(sending);
    }
}

// The thread id decides the route: when it is set, the recipients and the sending number in the
// target are ignored. Without it the message goes to "/messages" with the recipients as given; an
// empty list is not caught here.
QCoro::Task<std::optional<QString>> CallActions::sendSms(QString text, SmsTarget target)
{
    Json body = Json::object();
    QString path;
    if (target.threadId) {
        path = QStringLiteral("/threads/") + segment(*target.threadId) + QStringLiteral("/messages");
        body["body"] = text.toStdString();
    } else {
        path = QStringLiteral("/messages");
        Json to = Json::array();
        for (const QString &number : target.to)
            to.push_back(number.toStdString());
        body["to"] = std::move(to);
        body["body"] = text.toStdString();
        if (target.fromNumberId)
            body["from"] = target.fromNumberId->toStdString();
    }
    QCoro::Task<Json> sending = send("POST", path, std::move(body));
    const Json answer = co_await std::move(sending);
    // Each level must be an object before its member is looked up, so an answer whose "meta" is
    // missing or is plain text ends at the fallback below.
    const Json *meta = api::presentMember(answer, "meta");
    const Json *thread = meta && meta->is_object() ? api::presentMember(*meta, "thread") : nullptr;
    const Json *id = thread && thread->is_object() ? api::presentMember(*thread, "id") : nullptr;
    if (id)
        co_return api::jsonText(*id);
    // For a message sent without a thread id this is empty, so a successful send does not
    // guarantee an id.
    co_return target.threadId;
}

QCoro::Task<Json> CallActions::markThreadRead(QString threadId)
{
    {
        QCoro::Task<Json> sending = send("POST", QStringLiteral("/threads/") + segment(threadId) + QStringLiteral("/read"));
        co_return co_await std::move(sending);
    }
}

QCoro::Task<Json> CallActions::markVoicemailRead(QString voicemailId)
{
    {
        QCoro::Task<Json> sending = send("PUT", QStringLiteral("/voicemails/") + segment(voicemailId) + QStringLiteral("/read"),
                Json{{"read", true}});
        co_return co_await std::move(sending);
    }
}

QCoro::Task<Json> CallActions::deleteVoicemail(QString voicemailId)
{
    {
        QCoro::Task<Json> sending = send("DELETE", QStringLiteral("/voicemails/") + segment(voicemailId));
        co_return co_await std::move(sending);
    }
}

// The path is built before the session is asked, so an unusable id fails without a request.
// CallApiClient::download replaces the file at filePath on success and removes it when the
// transfer fails.
QCoro::Task<void> CallActions::voicemailAudioTo(QString voicemailId, QString filePath)
{
    const QString path = QStringLiteral("/voicemails/") + segment(voicemailId) + QStringLiteral("/audio");
    auto operation = [path, filePath](std::shared_ptr<CallApiClient> client, QString token) -> QCoro::Task<void> {
        const QUrl url = client->endpoint(path);
        co_await client->download(url, filePath, token);
    };
    QCoro::Task<void> running = session_->run(std::move(operation));
    co_await std::move(running);
}

// A missing "onboarding" member, or one that is not an object, is read as an empty object, which
// leaves the defaults to onboardingFromJson.
QCoro::Task<CallOnboarding> CallActions::onboarding()
{
    QCoro::Task<Json> getting = send("GET", QStringLiteral("/me"));
    const Json answer = co_await std::move(getting);
    const Json &payload = read::dataOf(answer);
    const Json *onboarding = api::presentMember(payload, "onboarding");
    co_return onboardingFromJson(onboarding && onboarding->is_object() ? *onboarding : Json::object());
}

QCoro::Task<Json> CallActions::acknowledgeEmergency()
{
    {
        QCoro::Task<Json> sending = send("POST", QStringLiteral("/onboarding/emergency"), Json{{"accepted", true}});
        co_return co_await std::move(sending);
    }
}

QCoro::Task<Json> CallActions::sendPhoneCode(QString phoneNumber, QString channel)
{
    Json body = Json::object();
    body["phone_number"] = phoneNumber.toStdString();
    body["channel"] = channel.toStdString();
    {
        QCoro::Task<Json> sending = send("POST", QStringLiteral("/onboarding/phone/code"), std::move(body));
        co_return co_await std::move(sending);
    }
}

QCoro::Task<Json> CallActions::verifyPhoneCode(QString code)
{
    {
        QCoro::Task<Json> sending = send("POST", QStringLiteral("/onboarding/phone/verify"), Json{{"code", code.toStdString()}});
        co_return co_await std::move(sending);
    }
}

// Country and type travel in the query; the body stays nullopt, so the client sends neither a body
// nor a Content-Type header.
QCoro::Task<CallClaimCheck> CallActions::claimCheck(QString country, NumberType type)
{
    QCoro::Task<Json> getting = send("GET", QStringLiteral("/numbers/claim-check"), std::nullopt,
                                     {{QStringLiteral("country"), country}, {QStringLiteral("type"), wireName(type)}});
    const Json answer = co_await std::move(getting);
    co_return claimCheckFromJson(read::dataOf(answer));
}

// The offer's own country and type win over the arguments, which only fill gaps: an offer with
// country "CA" claimed with "US" sends "CA". Locality and region are left out when the offer has
// none.
QCoro::Task<Json> CallActions::claimNumber(NumberOffer offer, QString country, NumberType type)
{
    Json body = Json::object();
    body["phone_number"] = offer.phoneNumber.toStdString();
    body["country"] = offer.country.value_or(country).toStdString();
    body["number_type"] = wireName(offer.numberType.value_or(type)).toStdString();
    Json capabilities = Json::object();
    for (auto it = offer.capabilities.cbegin(); it != offer.capabilities.cend(); ++it)
        capabilities[it.key().toStdString()] = it.value();
    body["capabilities"] = std::move(capabilities);
    if (offer.locality)
        body["locality"] = offer.locality->toStdString();
    if (offer.region)
        body["region"] = offer.region->toStdString();
    {
        QCoro::Task<Json> sending = send("POST", QStringLiteral("/numbers"), std::move(body));
        co_return co_await std::move(sending);
    }
}

QCoro::Task<Json> CallActions::cancelNumber(QString numberId)
{
    {
        QCoro::Task<Json> sending = send("POST", QStringLiteral("/numbers/") + segment(numberId) + QStringLiteral("/cancel"));
        co_return co_await std::move(sending);
    }
}

// Shares its path with cancelNumber, so only the HTTP method tells the two apart. As a DELETE it
// skips the enabled check in CallApiClient::send, which the POST of cancelNumber does not.
QCoro::Task<Json> CallActions::undoCancelNumber(QString numberId)
{
    {
        QCoro::Task<Json> sending = send("DELETE", QStringLiteral("/numbers/") + segment(numberId) + QStringLiteral("/cancel"));
        co_return co_await std::move(sending);
    }
}

// The channel is fixed here, whereas sendPhoneCode lets its caller choose one.
QCoro::Task<QString> CallActions::addForwardTarget(QString phoneNumber)
{
    Json body = Json::object();
    body["phone_number"] = phoneNumber.toStdString();
    body["channel"] = "sms";
    QCoro::Task<Json> sending = send("POST", QStringLiteral("/forwarding/targets"), std::move(body));
    const Json answer = co_await std::move(sending);
    co_return read::text(read::dataOf(answer), "id");
}

QCoro::Task<Json> CallActions::verifyForwardTarget(QString targetId, QString code)
{
    {
        QCoro::Task<Json> sending = send("POST", QStringLiteral("/forwarding/targets/") + segment(targetId) + QStringLiteral("/verify"),
                Json{{"code", code.toStdString()}});
        co_return co_await std::move(sending);
    }
}

// The body carries the complete rule with exactly one target, so even a change of the enabled flag
// alone needs the current target and condition from the caller.
QCoro::Task<Json> CallActions::saveForwardRule(bool enabled, std::optional<QString> ruleId, QString targetId,
                                               ForwardWhen when)
{
    Json body = Json::object();
    body["name"] = "Ostrel app";
    body["mode"] = "simultaneous";
    body["number_id"] = nullptr;
    body["enabled"] = enabled;
    body["applies_when"] = wireName(when).toStdString();
    Json target = Json::object();
    target["type"] = "number";
    target["id"] = forwardTargetId(targetId);
    body["targets"] = Json::array({std::move(target)});
    // A rule id selects an update by PUT, no id a creation by POST. The body is moved in both
    // branches, which works because this one returns before the second is reached.
    if (ruleId)
        {
            QCoro::Task<Json> sending = send("PUT", QStringLiteral("/forwarding/rules/") + segment(*ruleId), std::move(body));
            co_return co_await std::move(sending);
        }
    {
        QCoro::Task<Json> sending = send("POST", QStringLiteral("/forwarding/rules"), std::move(body));
        co_return co_await std::move(sending);
    }
}

// Nothing is rolled back: if the second of three numbers fails, the first keeps its new settings
// and the third gets no request. Ids are checked only when their turn comes, and an empty list
// finishes without sending.
QCoro::Task<void> CallActions::saveGreeting(GreetingSettings settings, QStringList numberIds)
{
    for (const QString &numberId : numberIds) {
        Json body = Json::object();
        body["greeting_mode"] = wireName(settings.kind).toStdString();
        body["rings"] = settings.rings;
        QCoro::Task<Json> sending =
            send("PUT", QStringLiteral("/numbers/") + segment(numberId) + QStringLiteral("/voicemail"), std::move(body));
        co_await std::move(sending);
    }
}

QCoro::Task<std::optional<Json>> CallActions::callBySid(QString sid)
{
    try {
        QCoro::Task<Json> getting = send("GET", QStringLiteral("/calls/by-sid/") + segment(sid));
        const Json answer = co_await std::move(getting);
        co_return read::dataOf(answer);
    } catch (const CallApiException &error) {
        // Other statuses are rethrown, so an empty result means that the answer was 404 and not
        // that the lookup failed in some other way.
        if (error.status() != 404)
            throw;
    }
    co_return std::nullopt;
}

// As a DELETE, this request is not refused by the client's enabled check when the feature is off.
QCoro::Task<Json> CallActions::unregisterDevice(QString deviceId)
{
    {
        QCoro::Task<Json> sending = send("DELETE", QStringLiteral("/devices/") + segment(deviceId));
        co_return co_await std::move(sending);
    }
}

}  // namespace ostrel::call
