#pragma once

#include <api_request_core.h>
#include <util/json_read.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrel::call {

using api::Json;

// How a 2xx answer that is not a JSON object is taken.
enum class CallAnswerShape {
    ObjectOrEmpty,   // gives an empty object
    ObjectRequired,  // OstrelTransportException "malformed response body from Call"
};

// The answer object of a call-server answer: a 2xx body that is a JSON object, else an empty
// object (or, with ObjectRequired, the transport failure); any other status throws
// CallApiException with the error's "code" (else "http_" and the status) and "details".
// Malformed UTF-8 is replaced, not refused; a body that is not JSON, or nests deeper than
// kMaxJsonDepth, counts as none.
Json decodeCallAnswer(int status, const QByteArray &body, CallAnswerShape shape);

// Cuts the answer's "data" list to the "per_page" rows the query asked for, when it asked.
void keepAskedRows(Json &answer, const api::QueryItems &query);

// The largest offline copy kept, as UTF-8: a larger answer leaves the stored one.
inline constexpr qsizetype kMaxCallOfflineCopyBytes = 256 * 1024;

// The request key of a kept list read: the path alone without a query, else the path, "?"
// and the pairs sorted by name, joined by "&", not percent-encoded. Nothing for every path
// but the six kept lists.
std::optional<QString> callOfflineKey(const QString &path, const api::QueryItems &query = {});

// What is stored of an answer: the answer itself, except that the rows of "/threads" and
// "/voicemails" keep only the fields that carry no message text or transcript.
Json callOfflineTrim(const QString &path, const Json &answer);

}  // namespace ostrel::call
