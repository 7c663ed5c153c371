/*
 * Runs two HTTP listeners on the loopback address, one for the main API and one for the call
 * server, each with its own Router but with one store, fault table and request log between them.
 * The constructor fills both routers and then points the missing-route handler of each QHttpServer
 * at handle, so the routes are in place before listen or listenCall opens a port. handle turns the
 * Qt request into a Request, lets an armed fault or the router produce an Answer and queues that
 * on the request's Connection.
 */
#include "backend_server.h"

#include "answer.h"
#include "connection.h"
#include "routes.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

#include <algorithm>

namespace ostrel::backend {

namespace {

const char *methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

Request toRequest(const QHttpServerRequest &incoming)
{
    Request request;
    request.method = methodName(incoming.method());
    // The path is kept twice because decoding loses information: for /a%2Fb, path is /a/b while
    // encodedPath still has the %2F. The query stays encoded so that an escaped & or = inside a
    // value is not taken for a separator.
    request.path = incoming.url().path(QUrl::FullyDecoded).toStdString();
    request.encodedPath = incoming.url().path(QUrl::FullyEncoded).toStdString();
    request.query = incoming.url().query(QUrl::FullyEncoded).toStdString();
    // Names are lower-cased here, so code that compares them directly has to use lower-case names.
    for (const auto &[name, value] : incoming.headers())
        request.headers.emplace_back(name.toLower().toStdString(), value.toStdString());
    request.body = incoming.body().toStdString();
    return request;
}

bool isControl(const Request &request)
{
    return request.path.rfind("/__control/", 0) == 0;
}

}  // namespace

BackendServer::BackendServer(QObject *parent) : QObject(parent)
{
    addAuthRoutes(m_router, m_store);
    addConfigRoutes(m_router, m_store);
    addVpnRoutes(m_router, m_store);
    addBlocklistRoutes(m_router, m_store);
    addDevicesRoutes(m_router, m_store);
    addProfileRoutes(m_router, m_store);
    addI18nRoutes(m_router, m_store);
    addPushRoutes(m_router, m_store);
    addDriveP2pRoutes(m_router, m_store);
    addIpOwnersRoutes(m_router, m_store);
    addEsimRoutes(m_router, m_store);
    addAffiliateRoutes(m_router, m_store);
    addBillingRoutes(m_router, m_store);
    addMailRoutes(m_router, m_store);
    addVaultRoutes(m_router, m_store);
    addAgentsRoutes(m_router, m_store);
    addTicketsRoutes(m_router, m_store);
    addHelpRoutes(m_router);
    addDriveRoutes(m_router, m_store);
    // The call routes need both routers: the session ticket and the test controls go on the main
    // one, the rest on the call router.
    addCallRoutes(m_callRouter, m_router, m_store, m_call);
    addControlRoutes(m_router, m_store, m_faults, m_log);

    // No routes of the HTTP server's own: every request arrives here.
    m_http.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        handle(request, std::move(responder), m_router, "api");
    });
    m_callHttp.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        handle(request, std::move(responder), m_callRouter, "call");
    });
}

quint16 BackendServer::listen(quint16 port)
{
    return m_http.listen(QHostAddress::LocalHost, port);
}

quint16 BackendServer::listenCall(quint16 port)
{
    const quint16 bound = m_callHttp.listen(QHostAddress::LocalHost, port);
    // The bound port is used, not the requested one, since port 0 lets the system choose.
    if (bound)
        m_call.setOrigin("http://127.0.0.1:" + std::to_string(bound));
    return bound;
}

void BackendServer::handle(const QHttpServerRequest &incoming, QHttpServerResponder &&responder, Router &router,
                           const char *server)
{
    Connection *connection = Connection::of(responder.socket());
    Request request = toRequest(incoming);

    Answer *answer = nullptr;
    // Control requests skip both the log and the faults, so a test can set things up without
    // disturbing either.
    if (!isControl(request)) {
        m_log.add(request, connection->id(), server);
        // The route is passed as a callable, so its side effects happen only if the fault calls
        // it.
        if (const std::optional<Fault> fault = m_faults.take(request))
            answer = fault->answer(request, [&] { return router.dispatch(request); });
    }
    if (!answer) {
        const bool close = request.wantsClose();
        answer = &(new Answer)->write(Answer::encode(router.dispatch(request), request.method == "HEAD", close));
        if (close)
            answer->closeAfter();
    }
    connection->enqueue(answer);
}

}  // namespace ostrel::backend
