/*
 * Turns JSON descriptions of misbehaving HTTP replies into Fault values, keeps them in a table,
 * and builds the damaged answer for a request that matches one. Fault::fromJson checks the input,
 * FaultTable::add stores the result under a new id, take picks the first match for a request and
 * counts down its uses, and Fault::answer then scripts the writes, waits and closes. The later
 * steps lean on what fromJson has checked, such as a non-empty path and a byte count for big_body.
 * toJson writes faults back out with the same member names, plus the id.
 */
#include "faults.h"

#include "answer.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <array>

namespace ostrel::backend {

namespace {

// Read in both directions: fromJson looks up the mode by name, modeName the name by mode. A new
// mode needs a row here, the array size raised, its name in fromJson's error text and a case in
// Fault::answer.
constexpr std::array<std::pair<const char *, Fault::Mode>, 5> kModes{{
    {"delay_head", Fault::Mode::DelayHead},
    {"stall_body", Fault::Mode::StallBody},
    {"drop", Fault::Mode::Drop},
    {"status", Fault::Mode::Status},
    {"big_body", Fault::Mode::BigBody},
}};

const char *modeName(Fault::Mode mode)
{
    for (const auto &[name, value] : kModes) {
        if (value == mode)
            return name;
    }
    return "";
}

// Reads an optional integer member; false when it is there but not a whole number in range.
bool readInt(const Json &json, const char *key, long long min, long long max,
             std::optional<long long> *out)
{
    // A missing or null member counts as success and leaves *out empty, so the caller can tell
    // "not given" from a given 0.
    if (!json.contains(key) || json[key].is_null())
        return true;
    const Json &value = json[key];
    if (!value.is_number_integer())
        return false;
    // 3.0 is stored as a floating-point number and has already been refused. An unsigned value
    // above the signed range turns negative here, and the range check rejects it because no caller
    // passes a min below 0.
    const long long number = value.get<long long>();
    if (number < min || number > max)
        return false;
    *out = number;
    return true;
}

}  // namespace

// Returns the first problem found as text in *error, which must not be null; on success *error is
// left untouched. The id stays unset until FaultTable::add assigns it.
std::optional<Fault> Fault::fromJson(const Json &json, std::string *error)
{
    auto fail = [error](std::string message) -> std::optional<Fault> {
        *error = std::move(message);
        return std::nullopt;
    };
    if (!json.is_object())
        return fail("a fault is a JSON object");
    Fault fault;
    if (!json.contains("path") || !json["path"].is_string() || json["path"].get<std::string>().empty())
        return fail("\"path\" must be a non-empty text");
    fault.path = json["path"].get<std::string>();
    if (json.contains("method") && !json["method"].is_null()) {
        if (!json["method"].is_string())
            return fail("\"method\" must be a text");
        fault.method = json["method"].get<std::string>();
        // matches compares methods exactly, so "get" has to become "GET" here. The lambda takes
        // unsigned char because std::toupper is undefined for negative char values.
        std::transform(fault.method.begin(), fault.method.end(), fault.method.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    const std::string mode = json.value("mode", std::string());
    const auto found = std::find_if(kModes.begin(), kModes.end(),
                                    [&](const auto &entry) { return mode == entry.first; });
    if (found == kModes.end())
        return fail("\"mode\" must be one of delay_head, stall_body, drop, status, big_body");
    fault.mode = found->second;

    // The upper limits keep the later narrowing lossless: 24 hours is 86,400,000 ms and 1 << 30
    // uses both fit an int. bytes may reach 1 << 40 and so stays 64-bit.
    std::optional<long long> ms, status, bytes, times;
    if (!readInt(json, "ms", 0, 24LL * 3600 * 1000, &ms))
        return fail("\"ms\" must be a whole number of milliseconds");
    if (!readInt(json, "status", 100, 599, &status))
        return fail("\"status\" must be an HTTP status from 100 to 599");
    if (!readInt(json, "bytes", 0, 1LL << 40, &bytes))
        return fail("\"bytes\" must be a whole number of bytes");
    if (!readInt(json, "times", 1, 1LL << 30, &times))
        return fail("\"times\" must be a whole number of at least 1");
    if (fault.mode == Mode::DelayHead && !ms)
        return fail("delay_head needs \"ms\"");
    if (fault.mode == Mode::Status && !status)
        return fail("status needs \"status\"");
    if (fault.mode == Mode::BigBody && !bytes)
        return fail("big_body needs \"bytes\"");
    // -1 stands for "not given" in ms and times; toJson leaves out negative values, and take never
    // counts a negative times down.
    fault.ms = ms ? static_cast<int>(*ms) : -1;
    if (status)
        fault.status = static_cast<int>(*status);
    if (bytes)
        fault.bytes = *bytes;
    fault.times = times ? static_cast<int>(*times) : -1;

    if (json.contains("body") && !json["body"].is_null()) {
        if (!json["body"].is_string())
            return fail("\"body\" must be a text");
        fault.body = json["body"].get<std::string>();
    }
    // Bytes a JSON text cannot carry (an invalid UTF-8 sequence among them), in base64.
    if (json.contains("bodyBase64") && !json["bodyBase64"].is_null()) {
        if (!json["bodyBase64"].is_string() || json.contains("body"))
            return fail("\"bodyBase64\" must be a base64 text, and no \"body\" beside it");
        // Without the abort option Qt skips illegal characters and decodes the rest, so a mistyped
        // text would yield a different body instead of an error.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(json["bodyBase64"].get<std::string>()),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail("\"bodyBase64\" must be a base64 text, and no \"body\" beside it");
        fault.body = decoded.decoded.toStdString();
    }
    if (json.contains("contentType") && !json["contentType"].is_null()) {
        if (!json["contentType"].is_string())
            return fail("\"contentType\" must be a text");
        fault.contentType = json["contentType"].get<std::string>();
    }
    if (json.contains("headers") && !json["headers"].is_null()) {
        if (!json["headers"].is_object())
            return fail("\"headers\" must be an object of texts");
        for (const auto &[name, value] : json["headers"].items()) {
            if (!value.is_string())
                return fail("\"headers\" must be an object of texts");
            fault.headers.emplace_back(name, value.get<std::string>());
        }
    }
    if (json.contains("chunked") && !json["chunked"].is_null()) {
        if (!json["chunked"].is_boolean())
            return fail("\"chunked\" must be true or false");
        fault.chunked = json["chunked"].get<bool>();
    }
    return fault;
}

Json Fault::toJson() const
{
    Json json{{"id", id}, {"path", path}, {"mode", modeName(mode)}};
    if (!method.empty())
        json["method"] = method;
    if (ms >= 0)
        json["ms"] = ms;
    if (status)
        json["status"] = *status;
    // JSON strings must be valid UTF-8, so a body with other bytes goes out as base64, under the
    // member fromJson decodes again.
    if (body && QByteArrayView(*body).isValidUtf8())
        json["body"] = *body;
    else if (body)
        json["bodyBase64"] = QByteArray::fromStdString(*body).toBase64().toStdString();
    if (!contentType.empty())
        json["contentType"] = contentType;
    if (bytes)
        json["bytes"] = *bytes;
    if (!headers.empty()) {
        Json headerObject = Json::object();
        for (const auto &[name, value] : headers)
            headerObject[name] = value;
        json["headers"] = std::move(headerObject);
    }
    if (chunked)
        json["chunked"] = true;
    if (times >= 0)
        json["times"] = times;
    return json;
}

// An empty method matches every request method. path must not be empty, since back() is read
// without a check.
bool Fault::matches(const Request &request) const
{
    if (!method.empty() && method != request.method)
        return false;
    if (path.back() == '*')
        return request.path.compare(0, path.size() - 1, path, 0, path.size() - 1) == 0;
    return request.path == path;
}

// Builds the whole script of the reply up front as a heap-allocated Answer and hands the raw
// pointer to the caller. normal runs the regular route, and only when its response is needed.
Answer *Fault::answer(const Request &request, const std::function<Response()> &normal) const
{
    auto *answer = new Answer;
    const bool head = request.method == "HEAD";
    const bool close = request.wantsClose();
    // Leaves before normal is called, so a dropped request has none of the route's effects.
    if (mode == Mode::Drop)
        return &answer->drop();

    // A given status replaces the route's answer; the mode then shapes how it is delivered.
    Response response;
    if (status) {
        response.status = *status;
        response.body = body.value_or(std::string());
        if (!contentType.empty()) {
            response.withHeader("Content-Type", contentType);
        } else if (!response.body.empty()) {
            // Any complete JSON value counts, so a body of 42 is labelled application/json, while
            // hello fails to parse and becomes plain text.
            const bool isJson = !Json::parse(response.body, nullptr, false).is_discarded();
            response.withHeader("Content-Type", isJson ? "application/json" : "text/plain; charset=utf-8");
        }
    } else if (mode != Mode::BigBody) {
        // Not reached with a given status or for big_body, so in those cases the route's handler
        // does not run.
        response = normal();
    }
    for (const auto &header : headers)
        response.headers.push_back(header);

    switch (mode) {
    case Mode::Drop:
        break;
    case Mode::Status:
        answer->write(Answer::encode(response, head, close));
        break;
    case Mode::DelayHead:
        answer->wait(ms).write(Answer::encode(response, head, close));
        break;
    case Mode::StallBody: {
        const QByteArray all = Answer::encode(response, head, close);
        // A HEAD reply carries no body bytes, so the size must be 0 here or the head length below
        // would come out too small.
        const qint64 bodySize = head ? 0 : static_cast<qint64>(response.body.size());
        const qint64 headSize = all.size() - bodySize;
        // Without bytes the stall falls halfway through the body; a larger count is cut to the
        // body size. With an 80-byte head, a 10-byte body and bytes 4, 84 bytes go out, then the
        // wait, then the last 6.
        const qint64 before = std::clamp<qint64>(bytes.value_or(bodySize / 2), 0, bodySize);
        answer->write(all.left(headSize + before)).wait(ms).write(all.mid(headSize + before));
        break;
    }
    // The head is put together by hand because the body is streamed and never held in response.
    // Exactly one of Transfer-Encoding and Content-Length frames it, matching the chunked flag
    // given to stream. Reading *bytes relies on fromJson having required it for this mode.
    case Mode::BigBody: {
        HeaderList bigHeaders = response.headers;
        if (contentType.empty())
            bigHeaders.emplace_back("Content-Type", "application/octet-stream");
        if (chunked)
            bigHeaders.emplace_back("Transfer-Encoding", "chunked");
        else
            bigHeaders.emplace_back("Content-Length", std::to_string(*bytes));
        if (close)
            bigHeaders.emplace_back("Connection", "close");
        answer->write(Answer::encodeHead(status.value_or(200), bigHeaders));
        // HEAD still gets the headers announcing the size, but no body.
        if (!head)
            answer->stream(*bytes, chunked);
        break;
    }
    }
    // Has to come after the writes and waits queued above, so that the connection closes behind
    // them.
    if (close)
        answer->closeAfter();
    return answer;
}

int FaultTable::add(Fault fault)
{
    fault.id = m_nextId++;
    m_faults.push_back(std::move(fault));
    return m_faults.back().id;
}

// m_nextId is not reset, so ids handed out before a clear are not used again.
void FaultTable::clear()
{
    m_faults.clear();
}

Json FaultTable::toJson() const
{
    Json list = Json::array();
    for (const Fault &fault : m_faults)
        list.push_back(fault.toJson());
    return list;
}

// The earliest added match wins, so a broad "*" fault hides later ones until its uses run out.
std::optional<Fault> FaultTable::take(const Request &request)
{
    const auto found = std::find_if(m_faults.begin(), m_faults.end(),
                                    [&](const Fault &fault) { return fault.matches(request); });
    if (found == m_faults.end())
        return std::nullopt;
    // Copied before the count changes, because the erase below would destroy the entry. The copy
    // therefore still shows the count from before this use.
    Fault fault = *found;
    // With times 2, the first take leaves 1 and the second reaches 0 and removes the entry. A
    // times of -1 fails the first test, so that fault stays until clear.
    if (found->times > 0 && --found->times == 0)
        m_faults.erase(found);
    return fault;
}

}  // namespace ostrel::backend
