#pragma once

#include "http_message.h"

#include <QtGlobal>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::backend {

class Answer;

// A misbehaviour that tests arm for the requests to one path.
struct Fault {
    enum class Mode { DelayHead, StallBody, Drop, Status, BigBody };

    int id = 0;
    std::string path;    // exact, or a prefix when it ends in "*"
    std::string method;  // empty matches any
    Mode mode = Mode::Status;
    int ms = -1;         // delay_head, stall_body; -1 stalls for good
    std::optional<int> status;
    std::optional<std::string> body;
    std::string contentType;
    HeaderList headers;
    std::optional<qint64> bytes;  // big_body: body size; stall_body: body bytes sent before the stall
    bool chunked = false;
    int times = -1;  // -1 until cleared

    // The fault described by a control request, or a message saying what is wrong with it.
    static std::optional<Fault> fromJson(const Json &json, std::string *error);
    Json toJson() const;
    bool matches(const Request &request) const;

    // The answer to a matching request; `normal` gives the route's own answer.
    Answer *answer(const Request &request, const std::function<Response()> &normal) const;
};

class FaultTable {
public:
    int add(Fault fault);
    void clear();
    Json toJson() const;
    // The first armed fault for the request, counting it against its "times".
    std::optional<Fault> take(const Request &request);

private:
    std::vector<Fault> m_faults;
    int m_nextId = 1;
};

}  // namespace ostrel::backend
