#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace ostrel::call {

// What one opened page hands back to the page that opened it; only the first answer counts.
class CallPageResult : public QObject {
    Q_OBJECT

public:
    bool answered() const { return m_answered; }
    const QVariant &value() const { return m_value; }
    // Answers on the next turn of the event loop, so the opener resumes outside the caller.
    void answer(QVariant value);

signals:
    void done();

private:
    bool m_answered = false;
    QVariant m_value;
};

// The pages of the run that were opened for a result and not answered yet, by path. The page's
// model takes its slot when it is made, and answers with nothing when it goes without one.
class CallPageResults {
public:
    std::shared_ptr<CallPageResult> open(const QString &path);
    // The newest slot not taken yet for `path`; none when the page was opened without a waiter.
    std::shared_ptr<CallPageResult> take(const QString &path);

private:
    struct Waiting {
        QString path;
        std::weak_ptr<CallPageResult> slot;
        bool taken = false;
    };
    std::vector<Waiting> m_waiting;
};

// Pushes `location` and waits for what its page answers: an invalid value when the page closed
// without an answer.
QCoro::Task<QVariant> callPushForResult(std::shared_ptr<CallPageResults> results,
                                        std::function<void(const QString &)> push, QString location);

}  // namespace ostrel::call
