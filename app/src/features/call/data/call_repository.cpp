/*
 * Reads the phone line's data as coroutines, either as fixed empty answers (not connected) or from
 * the call server. Each remote request passes through fetchJson(), which runs it inside the
 * session. On top of that, get() is for answers that are not stored, getOrNull() turns "not found"
 * into nullopt, and getKept() stores good answers and falls back on the stored copy when the
 * request fails in transport or the answer cannot be read. The public methods pick one of these
 * and supply the path, the query and the function that turns JSON into records.
 */
#include "features/call/data/call_repository.h"

#include <exceptions.h>
#include <util/in_background.h>
#include <util/record_read.h>

#include <algorithm>
#include <utility>
#include <stdexcept>

namespace ostrel::call {

namespace {

using api::QueryItems;

// The query is also part of the offline key, so voicemail() can find the list that voicemails()
// stored only by passing these same items.
const QueryItems kPerPage{{QStringLiteral("per_page"), QStringLiteral("100")}};

// The session supplies the client and the token to the operation. keepAskedRows() then edits the
// answer against the query, before a caller reads or stores it. The parameters are taken by value
// because the coroutine goes on after the caller's temporaries are gone.
QCoro::Task<Json> fetchJson(std::shared_ptr<CallSession> session, QString path, QueryItems query,
                            CallAnswerShape shape)
{
    auto operation = [path, query, shape](std::shared_ptr<CallApiClient> client, QString token) -> QCoro::Task<Json> {
        const QUrl url = client->endpoint(path, query);
        Json answer = co_await client->send("GET", url, std::nullopt, token, shape);
        // The answer is moved into the pool task and out again, so a long list is not copied. The
        // lambda is mutable because the answer is changed in place.
        auto keeping = [answer = std::move(answer), query]() mutable {
            keepAskedRows(answer, query);
            return std::move(answer);
        };
        co_return co_await api::inBackground(std::move(keeping));
    };
    QCoro::Task<Json> running = session->run(std::move(operation));
    co_return co_await std::move(running);
}

bool isNotFound(const CallApiException &error)
{
    // Status and code must both match: a 404 with the code "call_disabled" is a refusal and says
    // nothing about the record.
    return error.status() == 404 && error.code() == QLatin1String("not_found");
}

// Keeps the server's row order. If the reader throws on one row, the whole list fails; bad rows
// are not skipped.
template <typename Record>
QList<Record> rowsOf(const Json &answer, Record (*reader)(const Json &))
{
    QList<Record> records;
    for (const Json *row : read::dataList(answer))
        records.append(reader(*row));
    return records;
}

// Call this only inside a catch block: std::current_exception() picks up the read error as the
// cause, and is null anywhere else.
api::OstrelTransportException malformed()
{
    return api::OstrelTransportException(QStringLiteral("malformed response body from Call"),
                                         std::current_exception());
}

}  // namespace

// An id that pathSegment() refuses becomes nullopt, and the callers then answer as if the record
// did not exist, without sending a request.
std::optional<QString> callIdSegment(const QString &id)
{
    try {
        return api::pathSegment(id);
    } catch (const std::invalid_argument &) {
        return std::nullopt;
    }
}

// Codes match from their start and places anywhere, both ignoring case. A search for " 21 " is
// trimmed to "21" and keeps area code 212 but not 921 by its code; "york" keeps a row whose place
// is New York. A blank search keeps all rows.
QList<AreaMatch> filterAreaMatches(const QList<AreaMatch> &rows, const QString &query)
{
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return rows;
    QList<AreaMatch> kept;
    for (const AreaMatch &row : rows) {
        // A missing place counts as empty text, which cannot contain the non-empty needle, so such
        // a row can be kept by its code alone.
        if (row.areaCode.toLower().startsWith(needle) || row.place.value_or(QString()).toLower().contains(needle))
            kept.append(row);
    }
    return kept;
}

// --- not connected -------------------------------------------------------------------------

QCoro::Task<CallStatus> NotConnectedCallRepository::status() { co_return CallStatus{}; }
QCoro::Task<CallWallet> NotConnectedCallRepository::wallet() { co_return CallWallet{}; }
QCoro::Task<QList<WalletEntry>> NotConnectedCallRepository::walletHistory() { co_return {}; }
QCoro::Task<QList<RecentCall>> NotConnectedCallRepository::recentCalls() { co_return {}; }
QCoro::Task<QList<SmsThread>> NotConnectedCallRepository::smsThreads() { co_return {}; }
// Here nullopt means that there is no such thread; an empty list would mean a thread without
// messages.
QCoro::Task<std::optional<QList<SmsMessage>>> NotConnectedCallRepository::smsThread(QString) { co_return std::nullopt; }
QCoro::Task<QList<Voicemail>> NotConnectedCallRepository::voicemails() { co_return {}; }
QCoro::Task<std::optional<Voicemail>> NotConnectedCallRepository::voicemail(QString) { co_return std::nullopt; }
QCoro::Task<QList<CallContact>> NotConnectedCallRepository::contacts() { co_return {}; }
QCoro::Task<std::optional<CallContact>> NotConnectedCallRepository::contact(QString) { co_return std::nullopt; }
QCoro::Task<std::optional<CallRate>> NotConnectedCallRepository::rate(QString, QString) { co_return std::nullopt; }
QCoro::Task<GreetingSettings> NotConnectedCallRepository::greeting() { co_return GreetingSettings{}; }
QCoro::Task<ForwardingSettings> NotConnectedCallRepository::forwarding() { co_return ForwardingSettings{}; }
QCoro::Task<QList<NumberCountry>> NotConnectedCallRepository::numberCountries() { co_return {}; }
QCoro::Task<QList<NumberOffer>> NotConnectedCallRepository::availableNumbers(std::optional<QString>, QString, NumberType)
{
    co_return {};
}
QCoro::Task<QList<AreaMatch>> NotConnectedCallRepository::searchAreas(QString, QString, NumberType) { co_return {}; }
QCoro::Task<std::optional<ActiveCall>> NotConnectedCallRepository::activeCall() { co_return std::nullopt; }

// --- remote --------------------------------------------------------------------------------

RemoteCallRepository::RemoteCallRepository(std::shared_ptr<CallSession> session, std::shared_ptr<CallOfflineCache> cache)
    : session_(std::move(session)), cache_(std::move(cache))
{
}

// fresh() is reached only when the request succeeded, but before the caller has read any records,
// so it reports that the server answered, not that the answer was usable.
QCoro::Task<Json> RemoteCallRepository::get(QString path, api::QueryItems query, CallAnswerShape shape)
{
    // Copied to a local so that nothing after the wait depends on this object still being there.
    std::shared_ptr<CallOfflineCache> cache = cache_;
    QCoro::Task<Json> fetching = fetchJson(session_, path, query, shape);
    Json answer = co_await std::move(fetching);
    cache->fresh();
    co_return answer;
}

// Tries the server, then the stored copy, and otherwise throws the request's failure. `read`
// serves three times: on the live answer, on the trimmed copy before it is stored, and on a copy
// loaded later. It runs in pool threads too, so it must not touch state bound to one thread.
template <typename R>
QCoro::Task<R> RemoteCallRepository::getKept(QString path, api::QueryItems query, std::function<R(const Json &)> read)
{
    std::shared_ptr<CallOfflineCache> cache = cache_;
    // Without a key this path and query are not kept: nothing is stored, and a failure goes
    // straight to the caller.
    const std::optional<QString> key = callOfflineKey(path, query);
    // co_await is not allowed in a catch block, so the failure is held here and the copy is loaded
    // after the try.
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> fetching = fetchJson(session_, path, query, CallAnswerShape::ObjectRequired);
        Json fetched = co_await std::move(fetching);
        // The records are built in the thread pool; the answer comes back moved, for the copy.
        auto reading = [read, fetched = std::move(fetched)]() mutable {
            // The records must be read first, because the next line moves `fetched` away.
            R records = read(fetched);
            return std::pair<R, Json>(std::move(records), std::move(fetched));
        };
        std::pair<R, Json> readOut = co_await api::inBackground(std::move(reading));
        cache->fresh();
        if (key) {
            auto readable = [read](const Json &copy) {
                try {
                    read(copy);
                    return true;
                } catch (const std::exception &) {
                    return false;
                }
            };
            // A QCoro task starts at once and runs on when its handle is dropped. Trimming and
            // checking therefore happen right here, up to the first suspension in the store, and
            // the records are returned without waiting for the write.
            cache->save(*key, path, std::move(readOut.second), readable);  // in the background; its failure only costs the copy
        }
        co_return std::move(readOut.first);
    } catch (const api::OstrelTransportException &) {
        // Only this type and the read error below lead to the copy; other exceptions leave at
        // once.
        failure = std::current_exception();
    } catch (const api::JsonReadError &) {
        // An unreadable answer becomes a transport exception, so callers meet one type for both
        // kinds of failure.
        failure = std::make_exception_ptr(malformed());
    }
    if (key) {
        QCoro::Task<std::optional<Json>> loading = cache->load(*key);
        std::optional<Json> copy = co_await std::move(loading);
        if (copy) {
            auto reading = [read, copy = std::move(*copy)]() -> std::optional<R> {
                try {
                    return read(copy);
                } catch (const api::JsonReadError &) {
                    return std::nullopt;  // an unreadable copy is no copy
                }
            };
            std::optional<R> records = co_await api::inBackground(std::move(reading));
            if (records)
                co_return std::move(*records);
        }
    }
    // `failure` is set whenever this line is reached, since the try block either returned or ended
    // in one of the two handlers. The caller learns why the request failed, not that a copy was
    // missing.
    std::rethrow_exception(failure);
}

QCoro::Task<std::optional<Json>> RemoteCallRepository::getOrNull(QString path, api::QueryItems query,
                                                                 CallAnswerShape shape)
{
    try {
        QCoro::Task<Json> getting = get(path, query, shape);
        co_return co_await std::move(getting);
    } catch (const CallApiException &error) {
        // A 404 "not_found" falls through to nullopt. A 401 "signed_out" is thrown on, and the
        // bare throw keeps its exact type, such as CallSessionStale.
        if (!isNotFound(error))
            throw;
    }
    co_return std::nullopt;
}

// Both tasks start before the first wait, so the two requests overlap. Each falls back on its own,
// so live numbers can stand beside a stored plan; if either has neither an answer nor a copy, the
// whole status fails.
QCoro::Task<CallStatus> RemoteCallRepository::status()
{
    // Same path and query as wallet(), so the two share one stored entry. That works because the
    // answer is stored, not the plan read from it.
    QCoro::Task<std::optional<CallPlanState>> plan = getKept<std::optional<CallPlanState>>(
        QStringLiteral("/wallet"), {}, [](const Json &answer) { return planFromWallet(read::dataOf(answer)); });
    QCoro::Task<QList<CallNumber>> numbers = getKept<QList<CallNumber>>(
        QStringLiteral("/numbers"), kPerPage, [](const Json &answer) {
            QList<CallNumber> own;
            for (const Json *row : read::dataList(answer)) {
                const QString status = read::text(*row, "status");
                // The filter is part of the reader, so it applies to a stored copy as well as to a
                // live answer.
                if (status == QLatin1String("active") || status == QLatin1String("grace"))
                    own.append(numberFromJson(*row));
            }
            return own;
        });
    CallStatus status;
    status.connected = true;
    status.plan = co_await std::move(plan);
    status.numbers = co_await std::move(numbers);
    // The first number that passed the filter is selected, in the server's order: for rows with
    // "grace" and then "active", it is the one in grace.
    if (!status.numbers.isEmpty())
        status.selectedNumberId = status.numbers.front().id;
    co_return status;
}

QCoro::Task<CallWallet> RemoteCallRepository::wallet()
{
    QCoro::Task<CallWallet> reading = getKept<CallWallet>(
        QStringLiteral("/wallet"), {}, [](const Json &answer) { return walletFromJson(read::dataOf(answer)); });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<WalletEntry>> RemoteCallRepository::walletHistory()
{
    QCoro::Task<QList<WalletEntry>> reading = getKept<QList<WalletEntry>>(
        QStringLiteral("/wallet/entries"), kPerPage, [](const Json &answer) { return rowsOf(answer, walletEntryFromJson); });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<RecentCall>> RemoteCallRepository::recentCalls()
{
    QCoro::Task<QList<RecentCall>> reading = getKept<QList<RecentCall>>(
        QStringLiteral("/calls"), kPerPage, [](const Json &answer) { return rowsOf(answer, recentCallFromJson); });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<SmsThread>> RemoteCallRepository::smsThreads()
{
    QCoro::Task<QList<SmsThread>> reading = getKept<QList<SmsThread>>(
        QStringLiteral("/threads"), kPerPage, [](const Json &answer) { return rowsOf(answer, threadFromJson); });
    co_return co_await std::move(reading);
}

// Gives nullopt for a refused id or a "not_found" answer, and throws CallOfflineContentException
// when no answer came at all. Only the one page that kPerPage asks for is read.
QCoro::Task<std::optional<QList<SmsMessage>>> RemoteCallRepository::smsThread(QString threadId)
{
    const std::optional<QString> segment = callIdSegment(threadId);
    if (!segment)
        co_return std::nullopt;
    std::optional<Json> answer;
    bool offline = false;
    try {
        QCoro::Task<std::optional<Json>> getting = getOrNull(
            QStringLiteral("/threads/") + *segment + QStringLiteral("/messages"), kPerPage, CallAnswerShape::ObjectRequired);
        answer = co_await std::move(getting);
    } catch (const api::OstrelTransportException &) {
        // Messages are never kept; an answer that came but could not be read is no sign of being offline.
        if (api::isUnreadableAnswer(std::current_exception()))
            throw;
        offline = true;
    }
    if (offline)
        throw CallOfflineContentException();
    if (!answer)
        co_return std::nullopt;
    QList<SmsMessage> messages = rowsOf(*answer, messageFromJson);
    // Turns the server's order around: rows c, b, a are returned as a, b, c.
    std::reverse(messages.begin(), messages.end());
    co_return messages;
}

QCoro::Task<QList<Voicemail>> RemoteCallRepository::voicemails()
{
    QCoro::Task<QList<Voicemail>> reading = getKept<QList<Voicemail>>(
        QStringLiteral("/voicemails"), kPerPage, [](const Json &answer) { return rowsOf(answer, voicemailFromJson); });
    co_return co_await std::move(reading);
}

// A single voicemail is not stored, so a transport failure falls back on the list kept by
// voicemails(). A "not_found" answer returns before that, so a record the server no longer has is
// not brought back from the copy.
QCoro::Task<std::optional<Voicemail>> RemoteCallRepository::voicemail(QString id)
{
    const std::optional<QString> segment = callIdSegment(id);
    if (!segment)
        co_return std::nullopt;
    std::shared_ptr<CallOfflineCache> cache = cache_;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<Json>> getting = getOrNull(QStringLiteral("/voicemails/") + *segment);
        const std::optional<Json> answer = co_await std::move(getting);
        if (!answer)
            co_return std::nullopt;
        co_return voicemailFromJson(read::dataOf(*answer));
    } catch (const api::OstrelTransportException &) {
        failure = std::current_exception();
    }
    // Path and query must stay the same as in voicemails(), and callOfflineKey() has to give a key
    // for them, as the result is dereferenced directly.
    QCoro::Task<std::optional<Json>> loading = cache->load(*callOfflineKey(QStringLiteral("/voicemails"), kPerPage));
    const std::optional<Json> copy = co_await std::move(loading);
    if (copy) {
        try {
            for (const Json *row : read::dataList(*copy)) {
                // Compares the raw id, because the segment is the form made for the URL.
                if (read::text(*row, "id") == id)
                    co_return voicemailFromJson(*row);
            }
        } catch (const api::JsonReadError &) {
        }
    }
    // A missing copy, an unreadable one and a list without this id all end here with the request's
    // own failure.
    std::rethrow_exception(failure);
}

// Collects the pages in order, up to kContactPages of them. With a last_page of 3 it asks for
// pages 1, 2 and 3, then stops because 3 >= 3. If one page fails, the exception drops the rows
// gathered so far, and no offline copy is used.
QCoro::Task<QList<CallContact>> RemoteCallRepository::contacts()
{
    QList<CallContact> all;
    for (int page = 1; page <= kContactPages; ++page) {
        // From the second page on, get() is called after a wait, so the repository has to live
        // until the last page has arrived.
        QCoro::Task<Json> getting = get(QStringLiteral("/contacts"),
                                        {{QStringLiteral("per_page"), QStringLiteral("100")},
                                         {QStringLiteral("page"), QString::number(page)}});
        const Json answer = co_await std::move(getting);
        for (const Json *row : read::dataList(answer))
            all.append(contactFromJson(*row));
        const Json *meta = api::presentMember(answer, "meta");
        const Json *lastPage = meta && meta->is_object() ? api::presentMember(*meta, "last_page") : nullptr;
        // Without a numeric last_page the loop stops after the page just read. Reading it as a
        // double lets 3 and 3.0 count alike.
        if (!lastPage || !lastPage->is_number() || page >= lastPage->get<double>())
            break;
    }
    co_return all;
}

// There is no stored list behind this one, so a transport failure reaches the caller.
QCoro::Task<std::optional<CallContact>> RemoteCallRepository::contact(QString id)
{
    const std::optional<QString> segment = callIdSegment(id);
    if (!segment)
        co_return std::nullopt;
    QCoro::Task<std::optional<Json>> getting = getOrNull(QStringLiteral("/contacts/") + *segment);
    const std::optional<Json> answer = co_await std::move(getting);
    if (!answer)
        co_return std::nullopt;
    co_return contactFromJson(read::dataOf(*answer));
}

// Uses get() and not getOrNull(), so a "not_found" answer arrives as an exception and not as
// nullopt.
QCoro::Task<std::optional<CallRate>> RemoteCallRepository::rate(QString kind, QString to)
{
    QCoro::Task<Json> getting = get(QStringLiteral("/rates"), {{QStringLiteral("kind"), kind}, {QStringLiteral("to"), to}});
    const Json answer = co_await std::move(getting);
    co_return rateFromJson(read::dataOf(answer));
}

QCoro::Task<GreetingSettings> RemoteCallRepository::greeting()
{
    QCoro::Task<Json> getting = get(QStringLiteral("/voicemail/settings"));
    const Json answer = co_await std::move(getting);
    co_return greetingFromJson(read::dataOf(answer));
}

QCoro::Task<ForwardingSettings> RemoteCallRepository::forwarding()
{
    QCoro::Task<Json> getting = get(QStringLiteral("/forwarding"));
    const Json answer = co_await std::move(getting);
    co_return forwardingFromJson(read::dataOf(answer));
}

// Calls the number search without country or type and uses only the country codes in its "meta".
// If that part is absent or has another shape, the list is empty.
QCoro::Task<QList<NumberCountry>> RemoteCallRepository::numberCountries()
{
    QCoro::Task<Json> getting = get(QStringLiteral("/numbers/search"));
    const Json answer = co_await std::move(getting);
    QList<NumberCountry> countries;
    const Json *meta = api::presentMember(answer, "meta");
    const Json *list = meta && meta->is_object() ? api::presentMember(*meta, "countries") : nullptr;
    if (list && list->is_array()) {
        for (const Json &code : *list)
            countries.append(api::jsonText(code).toUpper());
    }
    co_return countries;
}

QCoro::Task<QList<NumberOffer>> RemoteCallRepository::availableNumbers(std::optional<QString> areaCode,
                                                                       QString country, NumberType type)
{
    api::QueryItems query{{QStringLiteral("country"), country}, {QStringLiteral("type"), wireName(type)}};
    // An empty area code is treated like a missing one, so no blank "area_code" item is sent.
    if (areaCode && !areaCode->isEmpty())
        query.append({QStringLiteral("area_code"), *areaCode});
    QCoro::Task<Json> getting = get(QStringLiteral("/numbers/search"), query);
    const Json answer = co_await std::move(getting);
    co_return rowsOf(answer, offerFromJson);
}

// The search text is not sent: the server is asked by country and type, and the rows are narrowed
// here. Each call makes a request, even when only the text has changed.
QCoro::Task<QList<AreaMatch>> RemoteCallRepository::searchAreas(QString country, QString search, NumberType type)
{
    QCoro::Task<Json> getting = get(QStringLiteral("/numbers/area-codes"),
                                    {{QStringLiteral("country"), country}, {QStringLiteral("type"), wireName(type)}});
    const Json answer = co_await std::move(getting);
    co_return filterAreaMatches(rowsOf(answer, areaFromJson), search);
}

QCoro::Task<std::optional<ActiveCall>> RemoteCallRepository::activeCall()
{
    co_return std::nullopt;
}

}  // namespace ostrel::call
