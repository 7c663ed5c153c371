/*
 * Keeps the newest 10,000 requests as JSON, dropping the oldest on overflow and cutting long
 * bodies.
 */
#include "request_log.h"

namespace ostrel::backend {

namespace {

constexpr std::size_t kMaxEntries = 10000;
constexpr std::size_t kMaxBody = 1024 * 1024;

}  // namespace

void RequestLog::add(const Request &request, int connectionId, const char *server)
{
    Json entry = request.toJson();
    entry["connection"] = connectionId;
    entry["server"] = server;
    if (request.body.size() > kMaxBody) {
        entry["body"] = request.body.substr(0, kMaxBody);
        entry["body_truncated"] = true;
    }
    // The full size, even when the body was cut: 1,500,000 bytes are logged as the first 1,048,576
    // with body_size 1500000. body_truncated is present only then.
    entry["body_size"] = request.body.size();
    m_entries.push_back(std::move(entry));
    if (m_entries.size() > kMaxEntries)
        m_entries.pop_front();
}

void RequestLog::clear()
{
    m_entries.clear();
}

Json RequestLog::toJson() const
{
    Json list = Json::array();
    for (const Json &entry : m_entries)
        list.push_back(entry);
    return list;
}

}  // namespace ostrel::backend
