/*
 * Carries one request frame and its reply over a named pipe opened for overlapped I/O. open()
 * connects, has the server checked and only then creates the event and the OVERLAPPED block that
 * later operations share. exchange() writes the frame and reads until the reply is complete,
 * passing each step through runOperation() with whatever is left of a single time budget. Because
 * that event and block are reused, only one operation may be in flight at a time. cancel() reaches
 * a running exchange through an atomic flag and CancelIoEx.
 */
#include "win32_overlapped_channel.h"

#include "pipe_server_check.h"

#include <algorithm>
#include <cstring>

namespace ostrel::vpn {
namespace {

using k32::DWORD;
using k32::HANDLE;

// Win32 values, spelt out: on Windows their names are macros.
constexpr DWORD kGenericReadWrite = 0xC0000000;
constexpr DWORD kOpenExisting = 3;
constexpr DWORD kFileFlagOverlapped = 0x40000000;
constexpr DWORD kWaitObject0 = 0;
constexpr DWORD kErrorFileNotFound = 2;
constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorBrokenPipe = 109;
constexpr DWORD kErrorPipeBusy = 231;
constexpr DWORD kErrorNoData = 232;
constexpr DWORD kErrorPipeNotConnected = 233;
constexpr DWORD kErrorMoreData = 234;
constexpr DWORD kErrorIoPending = 997;
constexpr DWORD kPipeBusyWaitMs = 2000;
// Upper bound on the reads of one exchange, so a reply that arrives in tiny pieces cannot keep the
// loop going.
constexpr int kMaxReads = 64;

// The value CreateFileW returns on failure, all bits set; it is not null, so a null test would
// take a failed open for a success.
HANDLE invalidHandle()
{
    return reinterpret_cast<HANDLE>(~std::uintptr_t(0));
}

using Clock = std::chrono::steady_clock;

// Decodes UTF-8 by hand: the lead byte gives the first bits and the number of continuation bytes,
// each of which adds six bits. E2 82 AC becomes 0x20AC.
std::wstring widen(const std::string &utf8)
{
    std::wstring out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t point;
        std::size_t extra;
        if (c < 0x80) {
            point = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            point = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            point = c & 0x0F;
            extra = 2;
        } else {
            point = c & 0x07;
            extra = 3;
        }
        ++i;
        // The size check ends a sequence cut off by the end of the string instead of reading past
        // it.
        for (std::size_t k = 0; k < extra && i < utf8.size(); ++k, ++i)
            point = point << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        // With a 16-bit wchar_t, points above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000
        // is 0xF600, which gives 0xD83D and 0xDE00. A 32-bit wchar_t takes the point as it is.
        if constexpr (sizeof(wchar_t) == 2) {
            if (point >= 0x10000) {
                point -= 0x10000;
                out += wchar_t(0xD800 + (point >> 10));
                out += wchar_t(0xDC00 + (point & 0x3FF));
                continue;
            }
        }
        out += wchar_t(point);
    }
    return out;
}

// Sorts a system error into broken, where the handle or the connection is gone, or failed for the
// rest. Code 109 on a read gives kind broken and the text "pipe read failed (109)".
PipeIoException mappedError(DWORD code, bool isWrite)
{
    const bool broken = code == kErrorInvalidHandle || code == kErrorBrokenPipe || code == kErrorNoData
        || code == kErrorPipeNotConnected;
    return PipeIoException(broken ? PipeIoKind::broken : PipeIoKind::failed,
                           std::string("pipe ") + (isWrite ? "write" : "read") + " failed (" + std::to_string(code) + ")",
                           isWrite);
}

PipeIoException cancelledError(bool isWrite)
{
    return PipeIoException(PipeIoKind::failed, "pipe I/O cancelled", isWrite);
}

// Share mode 0 and the overlapped flag matter here: without the flag a read could block inside
// ReadFile, and the waits in runOperation() could not bound it.
HANDLE createPipeFile(const std::wstring &name)
{
    return k32::CreateFileW(name.c_str(), kGenericReadWrite, 0, nullptr, kOpenExisting, kFileFlagOverlapped, nullptr);
}

}  // namespace

std::unique_ptr<Win32OverlappedChannel> Win32OverlappedChannel::open(const std::string &pipeName)
{
    return open(pipeName, serviceBesideApp());
}

std::unique_ptr<Win32OverlappedChannel> Win32OverlappedChannel::open(const std::string &pipeName,
                                                                     const std::string &expectedServer)
{
    const std::wstring name = widen(pipeName);
    std::unique_ptr<Win32OverlappedChannel> channel(new Win32OverlappedChannel());
    channel->pipe_ = createPipeFile(name);
    if (channel->pipe_ == invalidHandle()) {
        // Read straight after the failed open, before another system call can replace the code.
        DWORD error = k32::GetLastError();
        if (error == kErrorPipeBusy) {
            // The result of the wait is not needed, since the second open decides. Another client
            // may take the freed instance first, and then that open's error is the one reported.
            k32::WaitNamedPipeW(name.c_str(), kPipeBusyWaitMs);
            channel->pipe_ = createPipeFile(name);
            if (channel->pipe_ == invalidHandle())
                error = k32::GetLastError();
        }
        if (channel->pipe_ == invalidHandle()) {
            const std::string message = "pipe open failed (" + std::to_string(error) + ")";
            if (error == kErrorFileNotFound)
                throw PipeNotFound(message);
            throw PipeIoException(PipeIoKind::failed, message);
        }
    }
    checkPipeServer(channel->pipe_, expectedServer);  // the channel closes as the failure leaves
    // Manual reset, initially unsignalled: the event stays set after a completion until
    // runOperation() resets it for the next operation.
    channel->event_ = k32::CreateEventW(nullptr, 1, 0, nullptr);
    if (!channel->event_) {
        channel->close();
        throw PipeIoException(PipeIoKind::failed, "pipe event failed");
    }
    channel->overlapped_ = std::make_unique<k32::OVERLAPPED>();
    std::memset(channel->overlapped_.get(), 0, sizeof(k32::OVERLAPPED));
    return channel;
}

// Starts from the invalid handle, not null, so that close() on a channel that never opened has
// nothing to close.
Win32OverlappedChannel::Win32OverlappedChannel() : pipe_(invalidHandle()) {}

Win32OverlappedChannel::~Win32OverlappedChannel()
{
    close();
}

// Starts one operation, waits at most millisecondsLeft for it and returns the byte count. It
// leaves no operation pending, on success or on a throw, because the system may write to the
// buffer and the OVERLAPPED block until the operation has ended.
DWORD Win32OverlappedChannel::runOperation(void *buffer, DWORD length, long long millisecondsLeft, bool isWrite)
{
    k32::OVERLAPPED *overlapped = overlapped_.get();
    std::memset(overlapped, 0, sizeof(k32::OVERLAPPED));
    overlapped->hEvent = event_;
    k32::ResetEvent(event_);

    const k32::BOOL started = isWrite ? k32::WriteFile(pipe_, buffer, length, nullptr, overlapped)
                                      : k32::ReadFile(pipe_, buffer, length, nullptr, overlapped);
    // An operation that completes at once skips the wait; its count is still fetched below, as no
    // count pointer was passed to the start call.
    if (!started) {
        const DWORD error = k32::GetLastError();
        if (error != kErrorIoPending)
            throw mappedError(error, isWrite);
        // A cancel() that came before the operation existed found nothing to cancel.
        if (cancelled_.load())
            k32::CancelIoEx(pipe_, overlapped);
        // 0xFFFFFFFF would mean an endless wait, so the clamp stops one below it.
        const auto wait = DWORD(std::clamp<long long>(millisecondsLeft, 0, 0xFFFFFFFE));
        if (k32::WaitForSingleObject(event_, wait) != kWaitObject0) {
            k32::CancelIoEx(pipe_, overlapped);
            DWORD ignored = 0;
            k32::GetOverlappedResult(pipe_, overlapped, &ignored, 1);  // the buffer is ours again
            throw PipeIoException(PipeIoKind::timeout, "pipe I/O timed out", false);
        }
    }
    DWORD transferred = 0;
    // On a message pipe, "more data" means the buffer was filled with part of a message. Those
    // bytes count, and the next read takes the rest.
    if (!k32::GetOverlappedResult(pipe_, overlapped, &transferred, 0)) {
        const DWORD error = k32::GetLastError();
        if (!(error == kErrorMoreData && !isWrite))
            throw mappedError(error, isWrite);
    }
    return transferred;
}

// The budget covers the write and all reads together: with 10000 ms given and 1200 ms spent on the
// write, the first read may wait 8800 ms.
PipeBytes Win32OverlappedChannel::exchange(const PipeBytes &frame, std::chrono::microseconds timeLeft)
{
    if (pipe_ == invalidHandle())
        throw PipeIoException(PipeIoKind::broken, "pipe closed", true);
    if (cancelled_.load())
        throw cancelledError(true);
    const auto started = Clock::now();
    const long long budgetMs = std::chrono::duration_cast<std::chrono::milliseconds>(timeLeft).count();
    const auto millisecondsLeft = [&] {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        const long long left = budgetMs - elapsed;
        // Less than one whole millisecond counts as expired, so no operation is started with a
        // zero wait.
        if (left < 1)
            throw PipeIoException(PipeIoKind::timeout, "deadline");
        return left;
    };

    // The caller's frame stays alive and unmoved until the write has finished or been
    // cancelled, so it is written from where it lies.
    const DWORD written = runOperation(const_cast<std::uint8_t *>(frame.data()), DWORD(frame.size()),
                                       millisecondsLeft(), true);
    if (written < frame.size())
        throw PipeIoException(PipeIoKind::broken, "pipe write short", true);

    // Left uninitialised on purpose: only the first count bytes of each read are ever copied out.
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kMaxFrameBytes);
    PipeBytes received;
    // The loop can also end by reaching kMaxReads, and then returns what has arrived; the receiver
    // must still check the length, as decodeReplyFrame() does.
    for (int i = 0; i < kMaxReads; ++i) {
        const long long left = millisecondsLeft();
        if (cancelled_.load())
            throw cancelledError(false);
        const DWORD count = runOperation(buffer.get(), DWORD(kMaxFrameBytes), left, false);
        if (count == 0)
            throw PipeIoException(PipeIoKind::broken, "pipe read failed", false);
        received.insert(received.end(), buffer.get(), buffer.get() + count);
        if (frameBytesMissing(received.data(), received.size()) == 0)
            break;
    }
    return received;
}

// May be called repeatedly, since each handle is reset once closed; the destructor and the failure
// path of open() both rely on it.
void Win32OverlappedChannel::close()
{
    if (pipe_ != invalidHandle()) {
        k32::CloseHandle(pipe_);
        pipe_ = invalidHandle();
    }
    if (event_) {
        k32::CloseHandle(event_);
        event_ = nullptr;
    }
    overlapped_.reset();
}

// The flag is set before CancelIoEx so that an operation started in between finds it in
// runOperation(). Nothing clears it again, so the channel takes no further exchange.
void Win32OverlappedChannel::cancel()
{
    cancelled_.store(true);
    if (pipe_ != invalidHandle())
        k32::CancelIoEx(pipe_, nullptr);
}

std::unique_ptr<PipeChannel> openWin32PipeChannel(const std::string &pipeName)
{
    return Win32OverlappedChannel::open(pipeName);
}

}  // namespace ostrel::vpn
