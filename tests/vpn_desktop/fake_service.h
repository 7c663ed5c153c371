#pragma once

// In-process stand-ins for the service behind the pipe and for the clock, so that the client,
// the core control and the session can be driven through every branch quickly.

#include "isolate_pipe_transport.h"
#include "mihomo_control.h"
#include "vpn_errors.h"
#include "windows_service_client.h"

#include <qcoro/qcorotimer.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::vpn::testing {

inline PipeBytes rawFrame(const std::string &payload)
{
    return encodeFrame(payload);
}

inline PipeBytes okReply(const Json &data = Json::object())
{
    Json reply = Json::object();
    reply["id"] = "1";
    reply["ok"] = true;
    reply["data"] = data;
    return rawFrame(reply.dump());
}

inline PipeBytes errorReply(const std::string &code, const std::string &message)
{
    Json reply = Json::object();
    reply["id"] = "1";
    reply["ok"] = false;
    reply["error"] = Json::object({{"code", code}, {"message", message}});
    return rawFrame(reply.dump());
}

inline Json versionData(Json capabilities = Json::array({"reload", "ready", "probe", "stats", "connections",
                                                         "speedlimits"}),
                        int maxFrameBytes = 524288)
{
    Json data = Json::object();
    data["serviceVersion"] = "dev";
    data["protocolVersion"] = 3;
    data["capabilities"] = std::move(capabilities);
    data["maxFrameBytes"] = maxFrameBytes;
    return data;
}

// Answers each command with its handler; a command without one gets "unknown command".
// A handler may throw VpnServiceException to stand for a failure of the pipe itself.
struct FakeService {
    using Handler = std::function<PipeBytes(const Json &request)>;
    std::map<std::string, Handler> handlers;
    std::vector<Json> requests;
    std::function<void()> beforeReply;  // runs while the request is in flight

    std::vector<std::string> commands() const
    {
        std::vector<std::string> names;
        for (const Json &r : requests)
            names.push_back(r["cmd"].get<std::string>());
        return names;
    }
    int count(const std::string &command) const
    {
        int n = 0;
        for (const Json &r : requests)
            n += r["cmd"] == command;
        return n;
    }
    void answer(const std::string &command, Json data = Json::object())
    {
        handlers[command] = [data](const Json &) { return okReply(data); };
    }
    void refuse(const std::string &command, const std::string &code, const std::string &message)
    {
        handlers[command] = [=](const Json &) { return errorReply(code, message); };
    }
    // The standard service with a running, ready core.
    void behaveNormally()
    {
        answer("version", versionData());
        answer("connect");
        answer("reload");
        answer("disconnect");
        answer("ready", Json::object({{"ready", true}}));
        answer("probe", Json::object({{"status", 200}}));
        answer("speedlimits", Json::object({{"result", "OK apps=0 closed=0"}}));
        answer("health", Json::parse(R"({"mihomoRunning": true, "wintunPresent": true, "uptimeSec": 3})"));
        answer("connections", Json::parse(R"({"uploadTotal": 0, "downloadTotal": 0, "connections": []})"));
    }
};

class FakeServiceTransport final : public PipeTransport {
public:
    explicit FakeServiceTransport(std::shared_ptr<FakeService> service) : service_(std::move(service)) {}

    QCoro::Task<PipeBytes> exchange(PipeBytes frame) override
    {
        auto service = service_;
        if (disposed_)
            throw VpnServiceException(VpnErrorCode::internal, QStringLiteral("pipe transport closed"));
        const Json request = Json::parse(frame.begin() + 4, frame.end());
        service->requests.push_back(request);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));  // replies come on a later turn
        if (service->beforeReply)
            service->beforeReply();
        const auto handler = service->handlers.find(request["cmd"].get<std::string>());
        if (handler == service->handlers.end())
            co_return errorReply("vpn.internal", "unknown command");
        co_return handler->second(request);
    }
    void dispose() override { disposed_ = true; }

private:
    std::shared_ptr<FakeService> service_;
    bool disposed_ = false;
};

// Time that moves only when someone sleeps or a test advances it.
class FakeClock final : public ControlClock {
public:
    qint64 nowMs() const override { return now_; }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override
    {
        now_ += duration.count();
        sleeps_.push_back(duration.count());
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    void advance(qint64 ms) { now_ += ms; }
    const std::vector<qint64> &sleeps() const { return sleeps_; }

private:
    qint64 now_ = 1000000;
    std::vector<qint64> sleeps_;
};

}  // namespace ostrel::vpn::testing
