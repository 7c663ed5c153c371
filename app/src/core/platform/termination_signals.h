#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace ostrel::platform {

// Turns SIGTERM and SIGINT into a quit of the event loop, so that the app ends through its
// normal shutdown (destructors, temporary folders removed) with exit code 0. The handler only
// writes one byte to a pipe; the loop reads it and quits. One instance per process; the
// signals' former handlers come back when it is destroyed.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up (then the signals keep their
    // default action).
    bool installed() const { return m_installed; }

signals:
    // On the event loop, once per signal received.
    void received(int signalNumber);

private:
    void drain();

    bool m_installed = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace ostrel::platform
