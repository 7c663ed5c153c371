#pragma once

#include "pipe_channel.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <string>

namespace ostrel::vpn {

// Carries request frames to the service and reply frames back. Failures arrive as
// VpnServiceException.
class PipeTransport {
public:
    virtual ~PipeTransport() = default;
    // Queued behind every earlier exchange of this transport.
    virtual QCoro::Task<PipeBytes> exchange(PipeBytes frame) = 0;
    // Closes the transport for good; pending and later exchanges fail.
    virtual void dispose() = 0;
};

// Runs all pipe I/O on one background worker thread, started by the first exchange and kept
// with its open connection. Exchanges run strictly one at a time; each has a budget inside
// the worker and an outer limit (budget plus grace) here, after which a worker that does not
// answer is cancelled and abandoned, and the next exchange starts a fresh one. The same
// happens after a worker ended by itself. Lives on the UI thread.
class IsolatePipeTransport : public PipeTransport {
public:
    IsolatePipeTransport(PipeChannelOpener opener, std::string pipeName,
                         std::chrono::milliseconds budget = std::chrono::seconds(10),
                         std::chrono::milliseconds grace = std::chrono::seconds(3));
    ~IsolatePipeTransport() override;

    IsolatePipeTransport(const IsolatePipeTransport &) = delete;
    IsolatePipeTransport &operator=(const IsolatePipeTransport &) = delete;

    QCoro::Task<PipeBytes> exchange(PipeBytes frame) override;
    void dispose() override;

    bool isClosed() const;
    bool hasWorker() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace ostrel::vpn
