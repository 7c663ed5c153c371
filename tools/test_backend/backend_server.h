#pragma once

#include "call_server.h"
#include "faults.h"
#include "request_log.h"
#include "router.h"
#include "store.h"

#include <QHttpServer>
#include <QObject>

namespace ostrel::backend {

// The HTTP side: every request goes through one entry that logs it, applies an armed fault or
// the route's answer, and queues the bytes on the request's connection. The HTTP server parses;
// answers are written to its socket by us, so that faults can shape them freely.
class BackendServer : public QObject {
    Q_OBJECT

public:
    explicit BackendServer(QObject *parent = nullptr);

    quint16 listen(quint16 port);  // on 127.0.0.1; 0 when that failed
    // The call server's own listener on 127.0.0.1; 0 when that failed.
    quint16 listenCall(quint16 port);
    Store &store() { return m_store; }

private:
    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder, Router &router,
                const char *server);

    QHttpServer m_http;
    Router m_router;
    QHttpServer m_callHttp;
    Router m_callRouter;
    CallServer m_call;
    Store m_store;
    FaultTable m_faults;
    RequestLog m_log;
};

}  // namespace ostrel::backend
