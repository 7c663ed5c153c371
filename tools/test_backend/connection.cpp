/*
 * Runs the answers of one socket one at a time, in the order they were enqueued. Each finished
 * signal starts the next, and a disconnect cancels whatever is left.
 */
#include "connection.h"

#include "answer.h"

namespace ostrel::backend {

Connection *Connection::of(QTcpSocket *socket)
{
    // The socket is the parent, so this lookup finds the Connection made by an earlier call.
    if (auto *existing = socket->findChild<Connection *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new Connection(socket);
}

Connection::Connection(QTcpSocket *socket) : QObject(socket), m_socket(socket)
{
    static int lastId = 0;
    m_id = ++lastId;
    connect(socket, &QTcpSocket::disconnected, this, &Connection::onDisconnected);
}

void Connection::enqueue(Answer *answer)
{
    answer->setParent(this);
    connect(answer, &Answer::finished, this, &Connection::onFinished);
    m_queue.push_back(answer);
    if (!m_running)
        startFront();
}

void Connection::startFront()
{
    if (m_queue.empty())
        return;
    // Set before start(), as an answer finishing inside that call clears it again.
    m_running = true;
    m_queue.front()->start(m_socket);
}

void Connection::onFinished()
{
    Answer *done = m_queue.front();
    m_queue.pop_front();
    // Deferred, since this answer may still be emitting finished.
    done->deleteLater();
    m_running = false;
    startFront();
}

void Connection::onDisconnected()
{
    // Includes the running answer, which stays at the front until it finishes.
    for (Answer *answer : m_queue) {
        answer->cancel();
        answer->deleteLater();
    }
    m_queue.clear();
    m_running = false;
}

}  // namespace ostrel::backend
