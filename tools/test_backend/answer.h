#pragma once

#include "http_message.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <vector>

namespace ostrel::backend {

// The bytes of one answer on one connection, written as a series of steps so that faults can
// hold the head back, stall in the body, stream a generated body or cut the connection.
class Answer : public QObject {
    Q_OBJECT

public:
    explicit Answer(QObject *parent = nullptr);

    // The whole of a response: head with Content-Length, then the body (none for HEAD).
    static QByteArray encode(const Response &response, bool headRequest, bool close);
    static QByteArray encodeHead(int status, const HeaderList &headers);

    Answer &write(QByteArray bytes);
    Answer &wait(int ms);  // ms < 0 waits until the peer gives up
    Answer &stream(qint64 bytes, bool chunked);
    Answer &drop();
    Answer &closeAfter();

    void start(QTcpSocket *socket);
    void cancel();

signals:
    void finished();

private:
    struct Step {
        enum class Kind { Write, Wait, Stream, Drop } kind;
        QByteArray bytes;
        int ms = 0;
        qint64 count = 0;
        bool chunked = false;
    };

    void runNext();
    void pump();

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    bool m_close = false;
    bool m_cancelled = false;
    QPointer<QTcpSocket> m_socket;
    QMetaObject::Connection m_pumpConnection;
    qint64 m_streamLeft = 0;
    bool m_streamChunked = false;
};

}  // namespace ostrel::backend
