#pragma once

#include <QObject>
#include <QTcpSocket>

#include <deque>

namespace ostrel::backend {

class Answer;

// The answers owed on one kept-alive connection, written strictly in request order: an answer
// that a fault holds back also holds back the ones behind it. Lives as a child of its socket.
class Connection : public QObject {
    Q_OBJECT

public:
    static Connection *of(QTcpSocket *socket);

    void enqueue(Answer *answer);  // takes ownership

private:
    explicit Connection(QTcpSocket *socket);

    void startFront();
    void onFinished();
    void onDisconnected();

    QTcpSocket *m_socket;
    std::deque<Answer *> m_queue;
    bool m_running = false;
};

}  // namespace ostrel::backend
