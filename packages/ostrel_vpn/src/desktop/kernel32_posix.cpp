/*
 * Provides the part of the Win32 handle API that an overlapped named-pipe client needs, on top of
 * Unix sockets and eventfds. A registry maps handle values to shared Pipe and Event objects, and a
 * lookup returns a shared pointer, so an object in use outlives a CloseHandle on another thread.
 * No thread runs in the background: starting an operation tries the socket at once, and the rest
 * is moved on by whoever waits for its event. Results go into the OVERLAPPED record, error codes
 * into a per-thread variable. Where both locks are needed, the pipe's is taken before the event's.
 */
#include "kernel32_posix.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <ostrel/service_layout.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ostrel::vpn::k32 {
namespace {

// Win32 values this layer hands out.
constexpr DWORD kErrorFileNotFound = 2;
constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorBusy = 170;
constexpr DWORD kErrorBrokenPipe = 109;
constexpr DWORD kErrorSemTimeout = 121;
constexpr DWORD kErrorInvalidName = 123;
constexpr DWORD kErrorFilenameTooLong = 206;
constexpr DWORD kErrorIoPending = 997;
constexpr DWORD kErrorIoIncomplete = 996;
constexpr DWORD kErrorOperationAborted = 995;
constexpr DWORD kErrorNotFound = 1168;
constexpr DWORD kErrorGenFailure = 31;
constexpr DWORD kOpenExisting = 3;
constexpr DWORD kFileFlagOverlapped = 0x40000000;
constexpr DWORD kWaitObject0 = 0;
constexpr DWORD kWaitTimeout = 258;
constexpr DWORD kWaitFailed = 0xFFFFFFFF;
constexpr DWORD kInfinite = 0xFFFFFFFF;
// Stands in the record's Internal field while an operation runs; finish() replaces it with the
// error code, 0 for success.
constexpr ULONG_PTR kStatusPending = 0x103;

// One per thread, as in Win32, so a failing call on one thread does not overwrite the code another
// is about to read.
thread_local DWORD lastError = 0;

// Returns 0 so that a BOOL function can set the code and leave in one statement.
BOOL fail(DWORD code)
{
    lastError = code;
    return 0;
}

// All bits set, like INVALID_HANDLE_VALUE. CreateFileW reports failure with this value,
// CreateEventW with null, as in Win32.
HANDLE invalidHandleValue()
{
    return reinterpret_cast<HANDLE>(~std::uintptr_t(0));
}

using Clock = std::chrono::steady_clock;

// The virtual destructor also makes the type polymorphic, which the dynamic cast in findObject
// needs.
struct Object {
    virtual ~Object() = default;
};

// Manual- or auto-reset event. Its eventfd is readable exactly while it is signalled, so a
// waiter can poll it together with a socket; signalling it from another thread (a
// cancellation) wakes such a waiter.
struct Event final : Object {
    explicit Event(int fd, bool manual) : wakeFd(fd), manualReset(manual) {}
    ~Event() override { ::close(wakeFd); }

    void set()
    {
        std::lock_guard lock(mutex);
        // Writing only on the change keeps the eventfd counter at 0 or 1, so a single read in
        // reset() or consume() makes it unreadable again.
        if (!signalled) {
            signalled = true;
            const std::uint64_t one = 1;
            [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
        }
    }
    void reset()
    {
        std::lock_guard lock(mutex);
        if (signalled) {
            signalled = false;
            std::uint64_t value = 0;
            [[maybe_unused]] auto n = ::read(wakeFd, &value, sizeof value);
        }
    }
    // True when signalled; an auto-reset event is reset by the successful test.
    bool consume()
    {
        // Test and reset happen under one lock, so one set() of an auto-reset event lets a single
        // waiter through.
        std::lock_guard lock(mutex);
        if (!signalled)
            return false;
        if (!manualReset) {
            signalled = false;
            std::uint64_t value = 0;
            [[maybe_unused]] auto n = ::read(wakeFd, &value, sizeof value);
        }
        return true;
    }

    const int wakeFd;
    const bool manualReset;
    std::mutex mutex;
    bool signalled = false;
    // Weak, because the pending operation holds the event strongly and a strong reference back
    // would keep both alive.
    std::weak_ptr<struct Pipe> pendingOn;  // the pipe whose pending operation will signal us
};

// The buffers and the OVERLAPPED record belong to the caller and must stay valid until the
// operation has finished or been cancelled.
struct PendingOp {
    bool active = false;
    std::uint8_t *readBuffer = nullptr;
    const std::uint8_t *writeBuffer = nullptr;
    DWORD length = 0;
    DWORD done = 0;
    OVERLAPPED *overlapped = nullptr;
    std::shared_ptr<Event> event;
};

struct Pipe final : Object, std::enable_shared_from_this<Pipe> {
    Pipe(int socket, std::string socketPath) : fd(socket), path(std::move(socketPath)) {}
    ~Pipe() override
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Ends an operation: the result goes into its record, then its event is signalled.
    // Caller holds the mutex.
    static void finish(PendingOp &op, DWORD error)
    {
        // The record is written before the event is signalled, so a waiter that wakes up finds the
        // final result in it.
        op.overlapped->Internal = error;
        op.overlapped->InternalHigh = op.done;
        // Taken out before the slot is cleared, since clearing it drops the operation's reference
        // to the event.
        auto event = std::move(op.event);
        op = PendingOp{};
        {
            // Released before set() is called, which locks the same non-recursive mutex.
            std::lock_guard lock(event->mutex);
            event->pendingOn.reset();
        }
        event->set();
    }

    // Moves the pending operations on as far as the socket allows without blocking.
    // Caller holds the mutex.
    void progressLocked()
    {
        if (write.active) {
            // A write finishes only when all its bytes are sent. Of 100 bytes the socket may take
            // 60; done is then 60, the operation stays active, and a later call sends the other 40
            // from that offset.
            while (write.done < write.length) {
                // MSG_NOSIGNAL turns writing to a closed peer into EPIPE; without it SIGPIPE would
                // by default end the process.
                const ssize_t n = ::send(fd, write.writeBuffer + write.done, write.length - write.done,
                                         MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    if (errno != EAGAIN && errno != EWOULDBLOCK)
                        finish(write, win32ErrorFromErrno(errno));
                    break;
                }
                write.done += DWORD(n);
            }
            // An error above has already finished and cleared the slot. The active test keeps it
            // from being finished again, when its record pointer is null.
            if (write.active && write.done == write.length)
                finish(write, 0);
        }
        if (read.active) {
            for (;;) {
                // Unlike a write, a read finishes with whatever the first successful call brings:
                // 30 bytes waiting for a request of 100 complete it with 30.
                const ssize_t n = ::recv(fd, read.readBuffer, read.length, MSG_DONTWAIT);
                if (n > 0) {
                    read.done = DWORD(n);
                    finish(read, 0);
                } else if (n == 0) {
                    finish(read, kErrorBrokenPipe);  // the service closed its end
                } else if (errno == EINTR) {
                    continue;
                } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    finish(read, win32ErrorFromErrno(errno));
                }
                // Any outcome but EINTR leaves the loop; when nothing has arrived yet, the read
                // stays active.
                break;
            }
        }
    }

    // Caller holds the mutex. Null means that the record has no operation pending on this pipe, so
    // GetOverlappedResult takes the result from the record.
    PendingOp *pendingFor(const OVERLAPPED *overlapped)
    {
        if (read.active && read.overlapped == overlapped)
            return &read;
        if (write.active && write.overlapped == overlapped)
            return &write;
        return nullptr;
    }

    // Closed only by the destructor. CloseHandle merely shuts the socket down, so the number
    // cannot pass to another file while a thread still polls it.
    const int fd;
    const std::string path;
    std::mutex mutex;
    PendingOp read;
    PendingOp write;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects;
    // Handles run 0x100, 0x104, 0x108 and so on; starting above zero keeps null from naming an
    // object.
    std::uintptr_t next = 0x100;
};

// Never destroyed: a worker thread may still close its handles while the process exits.
Registry &registry()
{
    static Registry *instance = new Registry;
    return *instance;
}

// Handle values are never reused, so a stale handle cannot reach a newer object.
HANDLE addObject(std::shared_ptr<Object> object)
{
    auto &reg = registry();
    std::lock_guard lock(reg.mutex);
    const auto value = reg.next;
    reg.next += 4;
    reg.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

// Null for an unknown handle and also for one of another kind, such as an event handle given to
// ReadFile.
template <typename T>
std::shared_ptr<T> findObject(HANDLE handle)
{
    auto &reg = registry();
    std::lock_guard lock(reg.mutex);
    const auto it = reg.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == reg.objects.end())
        return nullptr;
    return std::dynamic_pointer_cast<T>(it->second);
}

// Converts to UTF-8. On Linux a wchar_t holds a whole code point, so no surrogate pairs are
// joined. U+00E9 becomes 0xC3 0xA9: 0xC0 | 3, then 0x80 | 0x29. Null gives an empty text, which
// pipeSocketPath rejects.
std::string narrow(const wchar_t *text)
{
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text) {
        auto c = std::uint32_t(*text);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Connects a non-blocking socket to the pipe's path; -1 with lastError set on failure.
int connectPipe(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality is too long as well, because the terminating zero needs a place: with the 108 bytes
    // Linux has here, 107 is the longest path.
    if (path.size() >= sizeof address.sun_path) {
        lastError = kErrorFilenameTooLong;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // On a non-blocking Unix socket, connect does not wait for room in the listen queue but fails
    // with EAGAIN, which is reported as a busy pipe.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        lastError = win32ErrorFromErrno(errno);
        return -1;
    }
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        // Saved first, because close() may change errno.
        const int error = errno;
        ::close(fd);
        lastError = win32ErrorFromErrno(error);
        return -1;
    }
    return fd;
}

int pollTimeout(Clock::time_point deadline, bool infinite)
{
    if (infinite)
        return -1;
    // Rounded up, so 0.4 ms left becomes a wait of 1 ms and not a busy loop of zero waits. A
    // deadline already passed gives 0; the upper bound keeps the value within int, and waitDriving
    // simply goes round again after it.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 1 << 30));
}

// Waits until the event is signalled, moving on the pending operation of its pipe while
// the socket allows. False when the time ran out first.
bool waitDriving(Event &event, Clock::time_point deadline, bool infinite)
{
    for (;;) {
        if (event.consume())
            return true;
        std::shared_ptr<Pipe> pipe;
        {
            std::lock_guard lock(event.mutex);
            pipe = event.pendingOn.lock();
        }
        // poll skips a negative descriptor, so the second entry does nothing until a pipe fills it
        // in.
        pollfd fds[2] = {{event.wakeFd, POLLIN, 0}, {-1, 0, 0}};
        if (pipe) {
            std::lock_guard lock(pipe->mutex);
            fds[1].fd = pipe->fd;
            // Asks only for what is pending: an idle socket is nearly always writable and would
            // end each poll at once.
            fds[1].events = short((pipe->read.active ? POLLIN : 0) | (pipe->write.active ? POLLOUT : 0));
        }
        const int timeout = pollTimeout(deadline, infinite);
        // No lock is held here, so another thread can cancel or set the event; the eventfd then
        // ends the poll.
        const int ready = ::poll(fds, pipe ? 2 : 1, timeout);
        if (ready < 0 && errno != EINTR)
            return false;
        // Hang-up and error bits count too; send or recv in progressLocked then finds out what
        // happened. If the operation was cancelled meanwhile, that call finds nothing to do.
        if (pipe && fds[1].revents != 0) {
            std::lock_guard lock(pipe->mutex);
            pipe->progressLocked();
        }
        if (event.consume())
            return true;
        // Reached after at least one poll and one attempt on the socket, so even a wait of 0 ms
        // can complete an operation whose data is there.
        if (ready == 0 && !infinite && Clock::now() >= deadline)
            return false;
    }
}

BOOL startOperation(HANDLE file, bool isWrite, std::uint8_t *readBuffer, const std::uint8_t *writeBuffer,
                    DWORD length, DWORD *transferred, OVERLAPPED *overlapped)
{
    auto pipe = findObject<Pipe>(file);
    if (!pipe)
        return fail(kErrorInvalidHandle);
    if (!overlapped)
        return fail(kErrorInvalidParameter);
    auto event = findObject<Event>(overlapped->hEvent);
    if (!event)
        return fail(kErrorInvalidParameter);

    std::lock_guard lock(pipe->mutex);
    PendingOp &op = isWrite ? pipe->write : pipe->read;
    // One read and one write may be pending side by side; a second of the same kind is refused and
    // leaves the first as it was.
    if (op.active)
        return fail(kErrorBusy);
    // Record and event are cleared before the operation starts, so the result of an earlier use
    // cannot pass for this one's.
    overlapped->Internal = kStatusPending;
    overlapped->InternalHigh = 0;
    event->reset();
    op.active = true;
    op.readBuffer = readBuffer;
    op.writeBuffer = writeBuffer;
    op.length = length;
    op.done = 0;
    op.overlapped = overlapped;
    op.event = event;
    {
        std::lock_guard eventLock(event->mutex);
        event->pendingOn = pipe;
    }
    if (isWrite && length == 0) {
        Pipe::finish(op, 0);
    } else {
        pipe->progressLocked();
    }
    // The usual outcome for a read whose answer is not there yet: the call returns 0 with the
    // pending code, and transferred is left untouched. The lock is still held, so an active slot
    // is this operation's.
    if (op.active && op.overlapped == overlapped)
        return fail(kErrorIoPending);
    // Finished at once, like a Win32 call that completes synchronously.
    const auto error = DWORD(overlapped->Internal);
    if (transferred)
        *transferred = DWORD(overlapped->InternalHigh);
    return error == 0 ? 1 : fail(error);
}

}  // namespace

// The pipe keeps ownership of the descriptor; the caller must not close it.
int pipeSocket(HANDLE pipe)
{
    const auto found = findObject<Pipe>(pipe);
    return found ? found->fd : -1;
}

std::string pipePath(HANDLE pipe)
{
    const auto found = findObject<Pipe>(pipe);
    return found ? found->path : std::string();
}

DWORD win32ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ECONNREFUSED:  // a socket file that no service listens on: no such pipe
        return kErrorFileNotFound;
    case ENOTDIR: return 3;                        // ERROR_PATH_NOT_FOUND
    case EMFILE: case ENFILE: return 4;            // ERROR_TOO_MANY_OPEN_FILES
    case EACCES: case EPERM: return 5;             // ERROR_ACCESS_DENIED
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: case ENOBUFS: return 8;           // ERROR_NOT_ENOUGH_MEMORY
    case EINVAL: return kErrorInvalidParameter;
    case ECONNRESET: return kErrorBrokenPipe;
    // The I/O loops deal with EAGAIN before they map an error, so here it comes from connect.
    case EAGAIN: return 231;                       // ERROR_PIPE_BUSY: the listen queue is full
    case EPIPE: return 232;                        // ERROR_NO_DATA: the pipe is being closed
    case ENOTCONN: return 233;                     // ERROR_PIPE_NOT_CONNECTED
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case ETIMEDOUT: return kErrorSemTimeout;
    case ECANCELED: return kErrorOperationAborted;
    case EIO: return 1117;                         // ERROR_IO_DEVICE
    default: return kErrorGenFailure;
    }
}

// Turns a name such as \\.\pipe\demo into the socket demo in the pipe directory. The prefix
// matches in either case, the name itself keeps its case. An empty result means that the name is
// not valid.
std::string pipeSocketPath(std::string_view pipeName)
{
    constexpr std::string_view prefix = "\\\\.\\pipe\\";
    if (pipeName.size() <= prefix.size())
        return {};
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char a = pipeName[i], b = prefix[i];
        // Only the caller's character is lowered, as the prefix is lowercase already: P becomes p.
        if (a != b && !(a >= 'A' && a <= 'Z' && char(a - 'A' + 'a') == b))
            return {};
    }
    const std::string_view name = pipeName.substr(prefix.size());
    // The name must be a single entry in the directory: a slash would lead elsewhere and a zero
    // byte would cut the path short. The explicit length 2 is needed because a plain literal would
    // end at its zero byte.
    if (name == "." || name == ".." || name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return {};
    const char *dir = std::getenv("OSTREL_PIPE_DIR");
    // A variable that is set but empty counts as not set.
    std::string path = (dir && *dir) ? std::string(dir) : std::string(layout::kServicePipeDirectory);
    if (path.back() != '/')
        path += '/';
    path += name;
    return path;
}

HANDLE CreateFileW(const wchar_t *fileName, DWORD, DWORD, SECURITY_ATTRIBUTES *, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE)
{
    const std::string path = pipeSocketPath(narrow(fileName));
    if (path.empty()) {
        lastError = kErrorInvalidName;
        return invalidHandleValue();
    }
    // A client can only open a pipe that exists, and the socket works without blocking, so other
    // dispositions and non-overlapped use are refused.
    if (creationDisposition != kOpenExisting || !(flagsAndAttributes & kFileFlagOverlapped)) {
        lastError = kErrorInvalidParameter;
        return invalidHandleValue();
    }
    const int fd = connectPipe(path);
    // connectPipe has already set the error code.
    if (fd < 0)
        return invalidHandleValue();
    lastError = 0;
    return addObject(std::make_shared<Pipe>(fd, path));
}

BOOL WriteFile(HANDLE file, const void *buffer, DWORD bytesToWrite, DWORD *bytesWritten, OVERLAPPED *overlapped)
{
    static const std::uint8_t none = 0;
    const auto *bytes = buffer ? static_cast<const std::uint8_t *>(buffer) : &none;
    return startOperation(file, true, nullptr, bytes, bytesToWrite, bytesWritten, overlapped);
}

BOOL ReadFile(HANDLE file, void *buffer, DWORD bytesToRead, DWORD *bytesRead, OVERLAPPED *overlapped)
{
    // A zero-length recv returns 0, which progressLocked would take for the service closing its
    // end.
    if (!buffer || bytesToRead == 0)
        return fail(kErrorInvalidParameter);
    return startOperation(file, false, static_cast<std::uint8_t *>(buffer), nullptr, bytesToRead, bytesRead, overlapped);
}

BOOL CloseHandle(HANDLE object)
{
    std::shared_ptr<Object> taken;
    {
        auto &reg = registry();
        std::lock_guard lock(reg.mutex);
        const auto it = reg.objects.find(reinterpret_cast<std::uintptr_t>(object));
        if (it == reg.objects.end())
            return fail(kErrorInvalidHandle);
        // Moved out so that the object, if this was its last reference, is destroyed after the
        // registry lock is released.
        taken = std::move(it->second);
        reg.objects.erase(it);
    }
    // Shutting the socket down also wakes a thread that polls it. The descriptor itself is closed
    // when the last reference to the pipe goes.
    if (auto pipe = std::dynamic_pointer_cast<Pipe>(taken)) {
        // Closing a handle ends its pending operations, as on Windows.
        std::lock_guard lock(pipe->mutex);
        if (pipe->read.active)
            Pipe::finish(pipe->read, kErrorOperationAborted);
        if (pipe->write.active)
            Pipe::finish(pipe->write, kErrorOperationAborted);
        ::shutdown(pipe->fd, SHUT_RDWR);
    }
    return 1;
}

HANDLE CreateEventW(SECURITY_ATTRIBUTES *, BOOL manualReset, BOOL initialState, const wchar_t *name)
{
    // Named events would have to be shared between processes, which an entry in this registry
    // cannot do.
    if (name && *name) {
        lastError = kErrorInvalidParameter;
        return nullptr;
    }
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) {
        lastError = win32ErrorFromErrno(errno);
        return nullptr;
    }
    auto event = std::make_shared<Event>(fd, manualReset != 0);
    if (initialState)
        event->set();
    lastError = 0;
    return addObject(std::move(event));
}

BOOL ResetEvent(HANDLE handle)
{
    auto event = findObject<Event>(handle);
    if (!event)
        return fail(kErrorInvalidHandle);
    event->reset();
    return 1;
}

BOOL SetEvent(HANDLE handle)
{
    auto event = findObject<Event>(handle);
    if (!event)
        return fail(kErrorInvalidHandle);
    event->set();
    return 1;
}

// Waits on events only; a pipe handle gives the failed result with the invalid-handle code.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    auto event = findObject<Event>(object);
    if (!event) {
        lastError = kErrorInvalidHandle;
        return kWaitFailed;
    }
    const bool infinite = milliseconds == kInfinite;
    // The infinite value is not added to the clock, where it would mean a finite wait of about 49
    // days.
    const auto deadline = Clock::now() + std::chrono::milliseconds(infinite ? 0 : milliseconds);
    return waitDriving(*event, deadline, infinite) ? kWaitObject0 : kWaitTimeout;
}

BOOL GetOverlappedResult(HANDLE file, OVERLAPPED *overlapped, DWORD *bytesTransferred, BOOL wait)
{
    auto pipe = findObject<Pipe>(file);
    if (!pipe)
        return fail(kErrorInvalidHandle);
    if (!overlapped)
        return fail(kErrorInvalidParameter);
    for (;;) {
        std::shared_ptr<Event> event;
        {
            // finish() writes the record under the same lock, so the byte count and error read
            // here belong together. The lock is released before the wait below, which needs it to
            // move the operation on.
            std::lock_guard lock(pipe->mutex);
            if (PendingOp *op = pipe->pendingFor(overlapped)) {
                event = op->event;
            } else {
                if (bytesTransferred)
                    *bytesTransferred = DWORD(overlapped->InternalHigh);
                const auto error = DWORD(overlapped->Internal);
                return error == 0 ? 1 : fail(error);
            }
        }
        if (!wait)
            return fail(kErrorIoIncomplete);
        // The result is in the record once the event is signalled.
        waitDriving(*event, Clock::now(), true);
    }
}

BOOL CancelIoEx(HANDLE file, OVERLAPPED *overlapped)
{
    auto pipe = findObject<Pipe>(file);
    if (!pipe)
        return fail(kErrorInvalidHandle);
    std::lock_guard lock(pipe->mutex);
    bool found = false;
    for (PendingOp *op : {&pipe->read, &pipe->write}) {
        // A null record cancels both directions. Finishing signals the event, which wakes a thread
        // waiting for it, and the record keeps the number of bytes already moved.
        if (op->active && (!overlapped || op->overlapped == overlapped)) {
            Pipe::finish(*op, kErrorOperationAborted);
            found = true;
        }
    }
    // Nothing found usually means that the operation finished first; its real result is then in
    // the record.
    return found ? 1 : fail(kErrorNotFound);
}

// Success reserves nothing: another client may fill the queue again before CreateFileW is called,
// which then still reports a busy pipe.
BOOL WaitNamedPipeW(const wchar_t *pipeName, DWORD timeoutMilliseconds)
{
    const std::string path = pipeSocketPath(narrow(pipeName));
    if (path.empty())
        return fail(kErrorInvalidName);
    // A Unix socket has no free-instance signal: probe until the listen queue takes a
    // connection (and drop it again), an error other than busy comes, or the time is up.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;) {
        const int fd = connectPipe(path);
        if (fd >= 0) {
            ::close(fd);
            return 1;
        }
        // The busy code that win32ErrorFromErrno gives for EAGAIN; any other error is final and
        // stays set for the caller.
        if (lastError != 231)
            return 0;
        // Tested after a probe, so a timeout of 0 still tries once. With 50 ms the probes come at
        // about 0, 20, 40 and 60 ms, and the last one gives up.
        if (Clock::now() >= deadline)
            return fail(kErrorSemTimeout);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Meaningful right after a call that failed: most successful calls here leave the old code in
// place.
DWORD GetLastError()
{
    return lastError;
}

void SetLastError(DWORD code)
{
    lastError = code;
}

}  // namespace ostrel::vpn::k32
