#pragma once

// One open connection to the service pipe, as the pipe worker sees it. Plain C++: the
// Windows test program links this without Qt.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel::vpn {

using PipeBytes = std::vector<std::uint8_t>;

// The largest payload either side may put in a frame, and the whole frame with its prefix.
inline constexpr std::uint32_t kMaxFramePayload = 524288;
inline constexpr std::size_t kMaxFrameBytes = 4 + kMaxFramePayload;

enum class PipeIoKind { timeout, broken, failed };

// "timeout", "broken", "failed"
const char *pipeIoKindName(PipeIoKind kind);

class PipeIoException : public std::runtime_error {
public:
    PipeIoException(PipeIoKind kind, const std::string &message, bool isWrite = false);

    PipeIoKind kind() const { return kind_; }
    const std::string &message() const { return message_; }
    bool isWrite() const { return isWrite_; }
    // "PipeIoException(PipeIoKind.broken): pipe closed"
    std::string toString() const;

private:
    PipeIoKind kind_;
    std::string message_;
    bool isWrite_;
};

// Opening found no pipe of that name: no service is there to receive anything.
class PipeNotFound : public PipeIoException {
public:
    explicit PipeNotFound(const std::string &message) : PipeIoException(PipeIoKind::failed, message) {}
};

class PipeChannel {
public:
    virtual ~PipeChannel() = default;

    // Writes one request frame and reads one reply frame within the time left.
    virtual PipeBytes exchange(const PipeBytes &frame, std::chrono::microseconds timeLeft) = 0;
    // Releases the connection; safe to call more than once.
    virtual void close() = 0;
    // Called from another thread to stop a blocked exchange at once: the exchange fails and
    // the channel is not used again. Never called concurrently with close().
    virtual void cancel() = 0;
};

using PipeChannelOpener = std::function<std::unique_ptr<PipeChannel>(const std::string &pipeName)>;

// Bytes still missing from a partly received frame: 4 minus the count before the length
// prefix is complete, then the declared length plus 4 minus the count (never below 0).
// A declared length of 0 or above the maximum counts as complete; the client's unframing
// reports it.
std::size_t frameBytesMissing(const std::uint8_t *data, std::size_t count);

}  // namespace ostrel::vpn
