#pragma once

#include "pipe_channel.h"
#include "win32_api.h"

#include <atomic>
#include <memory>
#include <string>

namespace ostrel::vpn {

// One connection to the service pipe with overlapped I/O on an event: every wait is bounded
// by the time left, and an operation that runs late is cancelled and waited for before its
// buffer goes. Used by one worker thread alone; only cancel() may come from another.
class Win32OverlappedChannel final : public PipeChannel {
public:
    // Opens the pipe, waiting once up to 2 s when every instance is busy, and checks that its
    // server runs expectedServer (by default the service beside the app) before anything is
    // sent; PipeIoException of kind failed on any failure.
    static std::unique_ptr<Win32OverlappedChannel> open(const std::string &pipeName);
    static std::unique_ptr<Win32OverlappedChannel> open(const std::string &pipeName,
                                                        const std::string &expectedServer);
    ~Win32OverlappedChannel() override;

    Win32OverlappedChannel(const Win32OverlappedChannel &) = delete;
    Win32OverlappedChannel &operator=(const Win32OverlappedChannel &) = delete;

    PipeBytes exchange(const PipeBytes &frame, std::chrono::microseconds timeLeft) override;
    void close() override;
    void cancel() override;

private:
    Win32OverlappedChannel();

    // One write or read; the number of bytes transferred.
    k32::DWORD runOperation(void *buffer, k32::DWORD length, long long millisecondsLeft, bool isWrite);

    k32::HANDLE pipe_;
    k32::HANDLE event_ = nullptr;
    std::unique_ptr<k32::OVERLAPPED> overlapped_;
    std::atomic<bool> cancelled_{false};
};

// The channel opener the pipe transport hands to its worker.
std::unique_ptr<PipeChannel> openWin32PipeChannel(const std::string &pipeName);

}  // namespace ostrel::vpn
