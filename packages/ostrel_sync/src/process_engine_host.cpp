/*
 * Runs the engine executable as a child process: prepare runs "generate" to its end and picks the
 * device id out of the output, while start spawns a lasting "serve" process owned by process_. The
 * finished handler lets go of that process and reports its exit unless stop has set stopping_. The
 * handlers, start and stop can each release it, so each first checks that process_ still holds the
 * same one. The coroutines use members after suspending, so the host has to outlive them.
 */
#include "process_engine_host.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <qcoro/qcorotimer.h>

#include <QDeadlineTimer>

namespace ostrel::sync {

namespace {

// True once the process has exited, false when the limit passed first. Looks every 50 ms:
// QCoro's process and signal waits were seen to miss the exit here.
QCoro::Task<bool> waitForExit(QPointer<QProcess> process, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // A null pointer counts as exited, since the finished handler may have had the process deleted
    // during a sleep. The state is looked at before the deadline, so an exit during the last sleep
    // still gives true.
    while (process && process->state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
    co_return true;
}

}  // namespace

ProcessEngineHost::ProcessEngineHost(QString executable, EngineHostTimings timings)
    : executable_(std::move(executable)), timings_(timings)
{
}

ProcessEngineHost::~ProcessEngineHost()
{
    if (process_) {
        // The app is going away: the engine must not outlive it and keep the home's database.
        QObject::disconnect(process_.get(), nullptr, nullptr, nullptr);
        // With the handlers disconnected, the exit seen during the wait neither releases process_
        // nor calls the unexpected-exit callback.
        process_->kill();
        process_->waitForFinished(3000);
    }
}

QCoro::Task<QString> ProcessEngineHost::prepare(QString home)
{
    QDir().mkpath(home);
    QProcess generate;
    generate.setProgram(executable_);
    generate.setArguments({QStringLiteral("generate"), QStringLiteral("--home=") + home,
                           QStringLiteral("--no-port-probing")});
    generate.start();
    // Spawning reports at once; QCoro's wait would sit out its whole limit on a failed spawn.
    const bool started = generate.waitForStarted(5000);
    if (!started)
        throw std::runtime_error("cannot run the engine: " + generate.errorString().toStdString());
    auto waiting = waitForExit(&generate, timings_.generateWithin);
    const bool finished = co_await std::move(waiting);
    // The killed process is waited for before its output is read, and the timeout is thrown only
    // after that, so the message can carry what it printed to stderr.
    if (!finished) {
        generate.kill();
        auto killed = waitForExit(&generate, timings_.terminateWait);
        co_await std::move(killed);
    }
    const QString out = QString::fromUtf8(generate.readAllStandardOutput());
    const QString err = QString::fromUtf8(generate.readAllStandardError());
    if (!finished)
        throw EngineStateError("syncthing generate failed: timed out; " + err.toStdString());
    // Eight groups of seven characters joined by hyphens: 8 * 7 + 7 = 63 characters.
    static const QRegularExpression token(QStringLiteral("device=([A-Z2-7]{7}(?:-[A-Z2-7]{7}){7})"));
    // Both streams are searched, so it does not matter which one the id is printed to.
    const auto match = token.match(out + err);
    if (generate.exitStatus() != QProcess::NormalExit || generate.exitCode() != 0 || !match.hasMatch())
        throw EngineStateError("syncthing generate failed: " + err.toStdString());
    co_return match.captured(1);
}

QCoro::Task<void> ProcessEngineHost::start(QString home)
{
    // With a process held, a second start does nothing, even for another home.
    if (process_)
        co_return;
    auto process = std::make_unique<QProcess>();
    process->setProgram(executable_);
    process->setArguments({QStringLiteral("serve"), QStringLiteral("--home=") + home, QStringLiteral("--no-browser"),
                           QStringLiteral("--no-restart"), QStringLiteral("--no-upgrade")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Syncthing takes this variable as the sign that a monitor already runs it, so it serves in
    // this process instead of spawning a child that kill would not reach.
    environment.insert(QStringLiteral("STMONITORED"), QStringLiteral("yes"));
    environment.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
    process->setProcessEnvironment(environment);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QProcess *raw = process.get();
    // Stored before the handlers are connected and the process started, because both handlers
    // compare process_ with raw to recognise their own process.
    process_ = std::move(process);
    QObject::connect(raw, &QProcess::finished, raw, [this, raw] {
        if (process_.get() != raw)
            return;  // a later process is not forgotten by an earlier one's exit
        // The handler runs inside a signal of this object, so deletion is left to the event loop.
        // process_ is empty before the callback runs, so isRunning already gives false there.
        process_.release()->deleteLater();
        if (!stopping_ && onUnexpectedExit_)
            onUnexpectedExit_();
    });
    QObject::connect(raw, &QProcess::errorOccurred, raw, [this, raw](QProcess::ProcessError error) {
        // A program that failed to start never emits finished, so it is released here. Other
        // errors, such as a crash, are left to the finished handler.
        if (error == QProcess::FailedToStart && process_.get() == raw)
            process_.release()->deleteLater();
    });
    raw->start();
    QPointer<QProcess> guard(raw);
    const bool started = raw->waitForStarted(5000);
    if (!started) {
        const std::string reason = guard ? guard->errorString().toStdString() : std::string("start failed");
        // The errorOccurred handler may have released the process already; then there is nothing
        // left to do before the throw.
        if (guard && process_.get() == guard.data())
            process_.release()->deleteLater();
        throw std::runtime_error("cannot run the engine: " + reason);
    }
}

QCoro::Task<void> ProcessEngineHost::stop()
{
    if (!process_)
        co_return;
    QPointer<QProcess> process(process_.get());
    // Set before the first wait, so that an exit during any of the waits is not reported as
    // unexpected.
    stopping_ = true;
    // No signal is sent in this first wait; it gives a process that is already shutting down time
    // to finish. With the default timings the three waits add up to about 5 + 3 + 3 = 11 s at
    // most.
    auto first = waitForExit(process, timings_.exitWait);
    bool exited = co_await std::move(first);
    if (!exited && process && process->state() != QProcess::NotRunning) {
        process->terminate();
        auto second = waitForExit(process, timings_.terminateWait);
        exited = co_await std::move(second);
        if (!exited && process && process->state() != QProcess::NotRunning) {
            process->kill();
            auto last = waitForExit(process, timings_.terminateWait);
            co_await std::move(last);
        }
    }
    // Usually the finished handler has emptied process_ by now. The comparison keeps a process
    // started in the meantime from being dropped.
    if (process && process_.get() == process.data())
        process_.release()->deleteLater();
    stopping_ = false;
}

QCoro::Task<void> ProcessEngineHost::setBusy(bool) { co_return; }

}  // namespace ostrel::sync
