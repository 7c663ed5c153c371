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

    int id() const { return m_id; }  // numbers connections in the order they first sent a request
    void enqueue(Answer *answer);  // takes ownership

private:
    explicit Connection(QTcpSocket *socket);

    void startFront();
    void onFinished();
    void onDisconnected();

    QTcpSocket *m_socket;
    int m_id;
    std::deque<Answer *> m_queue;
    bool m_running = false;
};

}  // namespace ostrel::backend
