#pragma once

#include <QPointer>
#include <QProcess>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ostrel::sync {

// The engine could not do what the app asked of it (no identity, no device id).
class EngineStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The engine did not become ready in time.
class EngineTimeoutError : public std::runtime_error {
public:
    EngineTimeoutError(const std::string &message, std::chrono::milliseconds duration)
        : std::runtime_error(message), duration(duration) {}
    std::chrono::milliseconds duration;
};

// How long the host waits: for identity generation, for an exit, after the termination request.
struct EngineHostTimings {
    std::chrono::milliseconds generateWithin = std::chrono::seconds(30);
    std::chrono::milliseconds exitWait = std::chrono::seconds(5);
    std::chrono::milliseconds terminateWait = std::chrono::seconds(3);
};

// Runs the engine program: identity generation to completion, and at most one serving process,
// whose output is discarded so that it never blocks on a full pipe.
class ProcessEngineHost {
public:
    explicit ProcessEngineHost(QString executable, EngineHostTimings timings = {});
    ~ProcessEngineHost();
    ProcessEngineHost(const ProcessEngineHost &) = delete;
    ProcessEngineHost &operator=(const ProcessEngineHost &) = delete;

    const QString &executable() const { return executable_; }

    // Generates or loads the identity in the home and gives its device id. Throws
    // EngineStateError "syncthing generate failed: <stderr>" (also when it prints no id or runs
    // longer than the limit, after killing it) or the spawn error.
    QCoro::Task<QString> prepare(QString home);
    // Spawns "serve" unless a process is held. Throws when the program cannot be started.
    QCoro::Task<void> start(QString home);
    bool isRunning() const { return process_ != nullptr; }
    // Waits for the held process to exit, asks it to terminate, and kills it at last.
    QCoro::Task<void> stop();
    QCoro::Task<void> setBusy(bool busy);

    // Called when the held process exits while nobody is stopping it.
    void setOnUnexpectedExit(std::function<void()> onExit) { onUnexpectedExit_ = std::move(onExit); }

private:
    QString executable_;
    EngineHostTimings timings_;
    std::unique_ptr<QProcess> process_;
    bool stopping_ = false;
    std::function<void()> onUnexpectedExit_;
};

}  // namespace ostrel::sync
