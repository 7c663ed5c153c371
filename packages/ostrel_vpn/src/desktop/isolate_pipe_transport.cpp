/*
 * Carries request frames to a detached worker thread and brings the answers back to the UI thread
 * as completions. An exchange waits for the one before it, obtains a worker, puts a numbered
 * message into the shared inbox and starts an outer timer. The worker opens a channel when it has
 * none, exchanges the frame and posts a reply, which reaches the handle as a queued Qt call and
 * settles the pending completion of that number. The inbox, the killed flag and the current
 * channel share one mutex; the reply port has its own. Whichever side ends first, the remaining
 * pending requests fail instead of hanging.
 */
#include "isolate_pipe_transport.h"

#include "completion.h"
#include "vpn_errors.h"

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#endif

namespace ostrel::vpn {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Integer division gives whole seconds: a budget of 10000 ms reads as 10 s, one of 1500 ms as 1 s.
QString didNotAnswer(milliseconds budget)
{
    return QStringLiteral("VPN helper did not answer within %1 s").arg(budget.count() / 1000);
}

VpnServiceException internalError(const char *message)
{
    return VpnServiceException(VpnErrorCode::internal, QString::fromLatin1(message));
}

// UI side to worker.
struct WorkerMessage {
    // Ends the loop when its turn comes; the other fields are then not read.
    bool close = false;
    quint64 number = 0;
    PipeBytes frame;
    // Counted from the moment the worker takes the message up, not from when it was queued.
    milliseconds budget{0};
};

// Worker to UI side.
struct WorkerReply {
    enum class Kind { success, failure, exited };
    Kind kind = Kind::failure;
    quint64 number = 0;
    PipeBytes bytes;
    QString code;
    QString message;
    bool noService = false;  // the pipe could not be found: the request reached nobody
};

class PipeWorkerHandle;

// Where the worker thread posts its replies. Closed once the handle wants none: a closed
// port drops what the worker still sends.
struct ReplyPort {
    // Held while a reply is being queued, so once close() has returned no post still uses the
    // receiver and it may be destroyed.
    std::mutex mutex;
    QObject *receiver = nullptr;
    std::weak_ptr<PipeWorkerHandle> handle;

    void post(std::shared_ptr<WorkerReply> reply);
    void close()
    {
        std::lock_guard lock(mutex);
        receiver = nullptr;
    }
};

// Everything the two threads share; guarded by its mutex.
struct WorkerShared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<WorkerMessage> inbox;
    // Set once and not cleared: a killed worker does not come back, a new one replaces it.
    bool killed = false;
    // Not owned. The worker clears it under the mutex before it destroys the channel, so kill()
    // cannot cancel a dead one.
    PipeChannel *current = nullptr;
    ReplyPort port;
};

// The worker thread: one channel at a time, one request at a time.
class WorkerLoop {
public:
    WorkerLoop(std::shared_ptr<WorkerShared> shared, PipeChannelOpener opener, std::string pipeName)
        : shared_(std::move(shared)), opener_(std::move(opener)), pipeName_(std::move(pipeName))
    {
    }

    void run()
    {
#ifdef __linux__
        pthread_setname_np(pthread_self(), "ostrel-vpn-pipe");
#endif
        try {
            for (;;) {
                WorkerMessage message;
                {
                    std::unique_lock lock(shared_->mutex);
                    // The predicate covers a notification sent before the wait began as well as a
                    // spurious wakeup. The killed flag is tested first, so messages still queued
                    // behind a kill are not served.
                    shared_->wake.wait(lock, [&] { return shared_->killed || !shared_->inbox.empty(); });
                    if (shared_->killed)
                        break;
                    message = std::move(shared_->inbox.front());
                    shared_->inbox.pop_front();
                }
                if (message.close)
                    break;
                // Runs without the mutex; otherwise kill() would block until the I/O it wants to
                // cancel had ended.
                shared_->port.post(serve(message));
            }
        } catch (...) {
            // An unexpected fault ends the worker; the UI side learns of it from the exit notice.
        }
        dropChannel();
        // Posted after every kind of ending. After a close or kill the port normally drops it, and
        // onReply ignores one that was already queued.
        auto exited = std::make_shared<WorkerReply>();
        exited->kind = WorkerReply::Kind::exited;
        shared_->port.post(std::move(exited));
    }

private:
    void dropChannel()
    {
        if (!channel_)
            return;
        {
            std::lock_guard lock(shared_->mutex);
            shared_->current = nullptr;
        }
        try {
            channel_->close();
        } catch (...) {
        }
        channel_.reset();
    }

    void openChannel()
    {
        // Opening may block, so it happens outside the lock. A kill() during that time finds no
        // current channel to cancel, which is why the flag is tested again once the pointer is
        // published.
        channel_ = opener_(pipeName_);
        std::lock_guard lock(shared_->mutex);
        shared_->current = channel_.get();
        if (shared_->killed)
            channel_->cancel();  // killed while opening: never used
    }

    std::shared_ptr<WorkerReply> serve(WorkerMessage &message)
    {
        auto reply = std::make_shared<WorkerReply>();
        reply->number = message.number;
        const auto started = Clock::now();
        // Also drops the channel: after a timeout a late answer could still arrive on it and be
        // taken for the answer to the next request.
        const auto fail = [&](QString code, QString text) {
            dropChannel();
            reply->kind = WorkerReply::Kind::failure;
            reply->code = std::move(code);
            reply->message = std::move(text);
        };
        try {
            for (int attempt = 1;; ++attempt) {
                // A second attempt gets what the first left over: with a budget of 10 s and 4 s
                // spent, about 6 s.
                const auto left =
                    std::chrono::duration_cast<std::chrono::microseconds>(message.budget - (Clock::now() - started));
                if (left < std::chrono::microseconds(1))
                    throw PipeIoException(PipeIoKind::timeout, "deadline passed");
                if (!channel_)
                    openChannel();
                try {
                    reply->bytes = channel_->exchange(message.frame, left);
                    reply->kind = WorkerReply::Kind::success;
                    return reply;
                } catch (const PipeIoException &e) {
                    // The retry below is limited to a broken write. After a broken read the
                    // service may already have carried out the request, and sending it again could
                    // run it twice.
                    dropChannel();
                    // The service closed a connection we still held: one more try on a new one.
                    if (e.kind() == PipeIoKind::broken && e.isWrite() && attempt == 1)
                        continue;
                    throw;
                }
            }
        } catch (const PipeNotFound &e) {
            fail(VpnErrorCode::internal, QString::fromStdString(e.message()));
            reply->noService = true;
        } catch (const PipeIoException &e) {
            if (e.kind() == PipeIoKind::timeout)
                fail(VpnErrorCode::ipcTimeout, didNotAnswer(message.budget));
            else
                fail(VpnErrorCode::internal, QString::fromStdString(e.message()));
        } catch (const VpnServiceException &e) {
            fail(e.code(), e.message());
        } catch (const std::exception &) {
            // Passes on the exception's type name, not its text. Something not derived from
            // std::exception leaves serve() and ends the worker through the catch in run().
            fail(VpnErrorCode::internal, QStringLiteral("pipe error: ") + exceptionTypeName(std::current_exception()));
        }
        return reply;
    }

    std::shared_ptr<WorkerShared> shared_;
    PipeChannelOpener opener_;
    std::string pipeName_;
    std::unique_ptr<PipeChannel> channel_;
};

// The UI side's handle of one worker thread.
class PipeWorkerHandle : public std::enable_shared_from_this<PipeWorkerHandle> {
public:
    // The port is filled in before the thread starts, so the first reply finds its receiver. The
    // thread holds the shared block but not the handle, so the handle can go while the thread is
    // still busy; it is detached because joining would block the UI thread.
    static std::shared_ptr<PipeWorkerHandle> start(PipeChannelOpener opener, std::string pipeName)
    {
        std::shared_ptr<PipeWorkerHandle> handle(new PipeWorkerHandle());
        {
            std::lock_guard lock(handle->shared_->port.mutex);
            handle->shared_->port.receiver = handle->receiver_.get();
            handle->shared_->port.handle = handle;
        }
        std::thread([loop = WorkerLoop(handle->shared_, std::move(opener), std::move(pipeName))]() mutable {
            loop.run();
        }).detach();
        return handle;
    }

    ~PipeWorkerHandle() { shutdown(); }

    void setOnExit(std::function<void()> onExit) { onExit_ = std::move(onExit); }
    bool gone() const { return gone_; }

    // Relies on copies of a completion sharing one outcome: onReply or failWith settles the copy
    // in pending_, and the caller waits on the returned one. Throws when the worker is gone,
    // without queueing anything.
    Completion<PipeBytes> request(quint64 number, PipeBytes frame, milliseconds budget)
    {
        if (gone_)
            throw internalError("pipe worker gone");
        Completion<PipeBytes> reply;
        pending_.emplace(number, reply);
        {
            std::lock_guard lock(shared_->mutex);
            shared_->inbox.push_back(WorkerMessage{false, number, std::move(frame), budget});
        }
        shared_->wake.notify_one();
        return reply;
    }

    // Stops the worker wherever it is: its pending I/O is cancelled and its channel is
    // never used again. The thread then ends by itself.
    void kill()
    {
        if (gone_)
            return;
        {
            // Flag and cancel go under one lock, so the worker either has its channel published
            // and cancelled here, or sees the flag when it publishes one.
            std::lock_guard lock(shared_->mutex);
            shared_->killed = true;
            if (shared_->current)
                shared_->current->cancel();
        }
        shared_->wake.notify_all();
        failWith("pipe worker killed");
    }

    // Milder than kill(): the close message goes to the back of the inbox, so a running exchange
    // is not cancelled. Its reply is dropped, because the caller has already been failed.
    void shutdown()
    {
        if (gone_)
            return;
        {
            std::lock_guard lock(shared_->mutex);
            shared_->inbox.push_back(WorkerMessage{true, 0, {}, milliseconds(0)});
        }
        shared_->wake.notify_one();
        failWith("pipe transport closed");
    }

    void onReply(WorkerReply &reply)
    {
        auto self = shared_from_this();  // onExit may drop the transport's reference
        if (reply.kind == WorkerReply::Kind::exited) {
            // After kill() or shutdown() the exit was expected, and the pending requests have been
            // failed already.
            if (!gone_) {
                failWith("pipe worker exited");
                if (onExit_)
                    onExit_();
            }
            return;
        }
        const auto it = pending_.find(reply.number);
        if (it == pending_.end())
            return;
        Completion<PipeBytes> completion = it->second;
        // Removed before it is settled, so the map is in order if settling runs code that calls
        // this handle again.
        pending_.erase(it);
        if (reply.kind == WorkerReply::Kind::success)
            completion.complete(std::move(reply.bytes));
        else if (reply.noService)
            completion.fail(std::make_exception_ptr(VpnServiceException::noServiceReached(reply.code, reply.message)));
        else
            completion.fail(std::make_exception_ptr(VpnServiceException(reply.code, reply.message)));
    }

private:
    PipeWorkerHandle() : shared_(std::make_shared<WorkerShared>()), receiver_(std::make_unique<QObject>()) {}

    // Marks the handle gone and closes the port before failing anyone, and moves the map out
    // first, so that code run by a failing completion meets a finished handle and cannot disturb
    // the loop.
    void failWith(const char *reason)
    {
        gone_ = true;
        shared_->port.close();
        auto pending = std::move(pending_);
        pending_.clear();
        for (auto &[number, completion] : pending)
            completion.fail(std::make_exception_ptr(internalError(reason)));
    }

    std::shared_ptr<WorkerShared> shared_;
    // Lives on the thread that called start(), which makes queued replies run there; destroying it
    // discards those not yet delivered.
    std::unique_ptr<QObject> receiver_;
    std::map<quint64, Completion<PipeBytes>> pending_;
    bool gone_ = false;
    std::function<void()> onExit_;
};

void ReplyPort::post(std::shared_ptr<WorkerReply> reply)
{
    std::lock_guard lock(mutex);
    if (!receiver)
        return;
    // The call holds the handle weakly, since the handle may be gone by the time the event loop
    // gets to it.
    QMetaObject::invokeMethod(
        receiver,
        [weak = handle, reply = std::move(reply)] {
            if (auto target = weak.lock())
                target->onReply(*reply);
        },
        Qt::QueuedConnection);
}

}  // namespace

// Shared by the transport and its running coroutines, so an exchange in progress can finish after
// the transport object is destroyed.
struct IsolatePipeTransport::State {
    PipeChannelOpener opener;
    std::string pipeName;
    milliseconds budget;
    milliseconds grace;
    // Completed when the most recently queued exchange is over; the next one waits for it.
    Completion<bool> tail;
    std::shared_ptr<PipeWorkerHandle> worker;
    bool closed = false;
    quint64 requestCounter = 0;
};

namespace {

using State = IsolatePipeTransport::State;

std::shared_ptr<PipeWorkerHandle> workerOf(const std::shared_ptr<State> &state)
{
    if (!state->worker) {
        auto worker = PipeWorkerHandle::start(state->opener, state->pipeName);
        // A worker that ended by itself is replaced at the next exchange, so that the
        // session can still reach the service (to stop a core it may have started).
        worker->setOnExit([weakState = std::weak_ptr<State>(state), weakWorker = std::weak_ptr(worker)] {
            auto current = weakState.lock();
            if (current && current->worker == weakWorker.lock())
                current->worker.reset();
        });
        state->worker = std::move(worker);
    }
    return state->worker;
}

QCoro::Task<PipeBytes> sendOn(std::shared_ptr<State> state, PipeBytes frame)
{
    // Tested again because dispose() may have come while this exchange waited for its turn.
    if (state->closed)
        throw internalError("pipe transport closed");
    auto worker = workerOf(state);
    const quint64 number = ++state->requestCounter;
    Completion<PipeBytes> reply = worker->request(number, std::move(frame), state->budget);

    // The outer limit: a worker stuck past its own budget is abandoned.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [state, worker, reply]() mutable {
        if (reply.isSettled())
            return;
        // Comes before kill(), which fails the same request with its own reason, so that the
        // caller gets the timeout code.
        reply.fail(std::make_exception_ptr(VpnServiceException(VpnErrorCode::ipcTimeout, didNotAnswer(state->budget))));
        worker->kill();
        if (state->worker == worker)
            state->worker.reset();
    });
    // With the default values this fires after 13 s, while the worker gives up by itself after
    // about 10 s. Time spent queued does not count.
    limit.start(state->budget + state->grace);
    co_return co_await reply;
}

QCoro::Task<PipeBytes> exchangeOn(std::shared_ptr<State> state, PipeBytes frame)
{
    if (state->closed)
        throw internalError("pipe transport closed");
    Completion<bool> previous = state->tail;
    Completion<bool> mine;
    // Set before the first suspension, so turns follow the order of the calls: of A, B and C, B
    // waits for A's completion and C for B's.
    state->tail = mine;
    co_await previous;  // never fails

    std::exception_ptr failure;
    PipeBytes reply;
    try {
        reply = co_await sendOn(state, std::move(frame));
    } catch (...) {
        // Kept for later, because the next exchange must be released on failure too; otherwise
        // everything queued behind would wait forever.
        failure = std::current_exception();
    }
    mine.complete(true);
    if (failure)
        std::rethrow_exception(failure);
    co_return reply;
}

}  // namespace

IsolatePipeTransport::IsolatePipeTransport(PipeChannelOpener opener, std::string pipeName, milliseconds budget,
                                           milliseconds grace)
    : state_(std::make_shared<State>())
{
    state_->opener = std::move(opener);
    state_->pipeName = std::move(pipeName);
    state_->budget = budget;
    state_->grace = grace;
    // Already complete, so the first exchange has nothing to wait for.
    state_->tail.complete(true);
}

IsolatePipeTransport::~IsolatePipeTransport()
{
    dispose();
}

QCoro::Task<PipeBytes> IsolatePipeTransport::exchange(PipeBytes frame)
{
    return exchangeOn(state_, std::move(frame));
}

void IsolatePipeTransport::dispose()
{
    if (state_->closed)
        return;
    state_->closed = true;
    // Moved out first, so the state has no worker by the time shutdown() fails the running
    // exchange. Queued ones fail in sendOn when their turn comes.
    if (auto worker = std::move(state_->worker))
        worker->shutdown();
}

bool IsolatePipeTransport::isClosed() const
{
    return state_->closed;
}

bool IsolatePipeTransport::hasWorker() const
{
    // False before the first exchange, and again after a timeout, a worker's own exit or
    // dispose().
    return state_->worker != nullptr;
}

}  // namespace ostrel::vpn
