/*
 * Checks the network in four steps, a name lookup, two timed GETs and a read of the egress
 * address, and renders the outcome as one log line. runVpnSystemProbe awaits the steps in turn;
 * each turns its exceptions into a failed step through compactVpnProbeError, so a failure does not
 * keep the later ones from running. The HTTP steps share timedGet, which makes a fresh client for
 * each request.
 */
#include "features/vpn/application/vpn_probes.h"

#include "core/async/detail/wake_event.h"
#include "core/async/with_timeout.h"
#include "core/platform/method_channel.h"
#include "vpn_errors.h"

#include <ostrel/build_settings.h>
#include <tunnel_aware_client.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace ostrel::vpn {

namespace {

QString fromView(std::string_view text)
{
    // A string_view need not end in a zero byte, so the size is passed along.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A failed name lookup, with the resolver's text.
class LookupError : public std::runtime_error {
public:
    explicit LookupError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace

// The lookup and a timer race to fire one event, and `finished` tells which of them won. Both
// report through the event loop, so the calling thread needs a running one.
QCoro::Task<QList<QHostAddress>> systemIpv4Lookup(QString host, std::chrono::milliseconds limit)
{
    struct Lookup {
        core::detail::WakeEvent done;
        QHostInfo info;
        bool finished = false;
        int id = -1;
    };
    // Shared with both callbacks, so the state outlives whichever holder goes first.
    auto lookup = std::make_shared<Lookup>();
    // Deleted later: the wait may end inside its callbacks.
    auto *context = new QObject;
    lookup->id = QHostInfo::lookupHost(host, context, [lookup](const QHostInfo &info) {
        lookup->info = info;
        lookup->finished = true;
        lookup->done.fire();
    });
    // Bound to `context` like the lookup callback, so deleting the context also drops a timer that
    // has not fired yet.
    QTimer::singleShot(limit, context, [lookup] { lookup->done.fire(); });
    co_await lookup->done.wait();
    context->deleteLater();
    // Woken by the timer: the lookup is given up before the timeout is thrown.
    if (!lookup->finished) {
        QHostInfo::abortHostLookup(lookup->id);
        throw core::TimeoutError(limit);
    }
    if (lookup->info.error() != QHostInfo::NoError)
        throw LookupError(lookup->info.errorString());
    QList<QHostAddress> addresses;
    // A name with IPv6 addresses only gives an empty list, not an error; probeDns reports that as
    // "empty".
    for (const QHostAddress &address : lookup->info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            addresses.append(address);
    }
    co_return addresses;
}

namespace {

struct TimedAnswer {
    int status = 0;
    QByteArray body;
    qint64 elapsedMs = 0;
};

// One GET through a plain client of its own, body read, all within the limit.
QCoro::Task<TimedAnswer> timedGet(QUrl url, std::chrono::milliseconds limit)
{
    std::shared_ptr<api::HttpClient> client(api::createOstrelHttpClient());
    QElapsedTimer stopwatch;
    stopwatch.start();
    QCoro::Task<api::HttpAnswer> asking = client->get(url);
    // The failure is kept and rethrown below, so that the client is closed on both paths.
    std::exception_ptr failure;
    TimedAnswer timed;
    try {
        QCoro::Task<api::HttpAnswer> bounded = core::withTimeoutOrThrow(std::move(asking), limit);
        const api::HttpAnswer answer = co_await std::move(bounded);
        timed = TimedAnswer{answer.status, answer.body, stopwatch.elapsed()};
    } catch (...) {
        failure = std::current_exception();
    }
    client->close();
    if (failure)
        std::rethrow_exception(failure);
    co_return timed;
}

// Status 204 after 85 ms reads "204/85ms"; a failed 503 reads "HTTP503/85ms".
QString httpValue(const TimedAnswer &answer, bool failed)
{
    return (failed ? QStringLiteral("HTTP") : QString()) + QString::number(answer.status) + u'/'
           + QString::number(answer.elapsedMs) + QStringLiteral("ms");
}

QCoro::Task<VpnProbeStep> probeDns(VpnProbeEndpoints endpoints)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    try {
        QCoro::Task<QList<QHostAddress>> looking = endpoints.lookup(endpoints.connectivityHost, endpoints.timeout);
        // The lookup gets the limit too, but it can be replaced through the endpoints; this outer
        // bound also holds for one that ignores its limit.
        QCoro::Task<QList<QHostAddress>> bounded = core::withTimeoutOrThrow(std::move(looking), endpoints.timeout);
        const QList<QHostAddress> addresses = co_await std::move(bounded);
        if (addresses.isEmpty())
            co_return VpnProbeStep::failed(QStringLiteral("empty"));
        QStringList shown;
        // Two addresses at most, to keep the log line short.
        for (const QHostAddress &address : addresses.mid(0, 2))
            shown.append(address.toString());
        co_return VpnProbeStep{true, QString::number(stopwatch.elapsed()) + QStringLiteral("ms/") + shown.join(u','),
                               std::nullopt};
    } catch (...) {
        co_return VpnProbeStep::failed(compactVpnProbeError(std::current_exception()));
    }
}

QCoro::Task<VpnProbeStep> httpProbe(QUrl url, std::chrono::milliseconds limit)
{
    try {
        QCoro::Task<TimedAnswer> asking = timedGet(url, limit);
        const TimedAnswer answer = co_await std::move(asking);
        // Redirects count as reached. A 404 is not ok but still shows its status and time, with no
        // error text, because an answer did arrive.
        const bool ok = answer.status >= 200 && answer.status <= 399;
        co_return VpnProbeStep{ok, httpValue(answer, !ok), std::nullopt};
    } catch (...) {
        co_return VpnProbeStep::failed(compactVpnProbeError(std::current_exception()));
    }
}

QCoro::Task<VpnProbeStep> probeEgressIp(VpnProbeEndpoints endpoints)
{
    try {
        QCoro::Task<TimedAnswer> asking = timedGet(endpoints.traceUrl, endpoints.timeout);
        const TimedAnswer answer = co_await std::move(asking);
        // Stricter than httpProbe, since the body is parsed next and only a plain 200 is taken to
        // carry it.
        if (answer.status != 200)
            co_return VpnProbeStep{false, httpValue(answer, true), std::nullopt};
        for (const QString &raw : QString::fromUtf8(answer.body).split(u'\n')) {
            const QString line = raw.trimmed();
            // The prefix has to start the trimmed line, so a key that merely ends in "ip" does not
            // match.
            if (!line.startsWith(QLatin1String("ip=")))
                continue;
            const QString address = line.mid(3);
            // An "ip=" line without a value ends the search and is reported like a missing one.
            if (address.isEmpty())
                break;
            co_return VpnProbeStep{true, address, std::nullopt};
        }
        co_return VpnProbeStep::failed(QStringLiteral("no ip= line"));
    } catch (...) {
        co_return VpnProbeStep::failed(compactVpnProbeError(std::current_exception()));
    }
}

}  // namespace

QString VpnProbeStep::logValue() const
{
    return error ? value + QStringLiteral(" error=") + *error : value;
}

QString VpnSystemProbeReport::logLine() const
{
    // Connectivity is left out of the verdict: a failed "google=" step can stand beside
    // "status=OK".
    const bool ok = dns.ok && directIp.ok && egressIp.ok;
    return QStringLiteral("probe  source=system  status=") + (ok ? QStringLiteral("OK") : QStringLiteral("FAIL"))
           + QStringLiteral("  hev_packets=") + QString::number(hevPacketsFirst) + u'/' + QString::number(hevPacketsSecond)
           + QStringLiteral("  dns=") + dns.logValue() + QStringLiteral("  direct_ip=") + directIp.logValue()
           + QStringLiteral("  google=") + connectivity.logValue() + QStringLiteral("  ip=") + egressIp.logValue();
}

VpnProbeEndpoints VpnProbeEndpoints::fromSettings()
{
    // The lookup and the timeout keep their defaults. The connectivity URL is built from the same
    // host the DNS step resolves, so both steps test one name.
    VpnProbeEndpoints endpoints;
    endpoints.connectivityHost = fromView(build::kConnectivityCheckHost);
    endpoints.connectivityUrl = QUrl(QStringLiteral("http://") + endpoints.connectivityHost + QStringLiteral("/generate_204"));
    endpoints.traceUrl = QUrl(fromView(build::kProbeTraceUrl));
    return endpoints;
}

// One step at a time, so the steps do not distort each other's timings; the waits add up, and with
// a 5 s limit four timeouts take about 20 s. The trace URL is fetched twice: `directIp` looks at
// the status alone, `egressIp` reads the body. The packet counts are not set here.
QCoro::Task<VpnSystemProbeReport> runVpnSystemProbe(VpnProbeEndpoints endpoints)
{
    VpnSystemProbeReport report;
    QCoro::Task<VpnProbeStep> dns = probeDns(endpoints);
    report.dns = co_await std::move(dns);
    QCoro::Task<VpnProbeStep> connectivity = httpProbe(endpoints.connectivityUrl, endpoints.timeout);
    report.connectivity = co_await std::move(connectivity);
    QCoro::Task<VpnProbeStep> directIp = httpProbe(endpoints.traceUrl, endpoints.timeout);
    report.directIp = co_await std::move(directIp);
    QCoro::Task<VpnProbeStep> egressIp = probeEgressIp(endpoints);
    report.egressIp = co_await std::move(egressIp);
    co_return report;
}

// `error` must hold an exception, as rethrow_exception requires one. Anything not derived from
// std::exception leaves the text empty, so just the type name and ": " remain.
QString compactVpnProbeError(const std::exception_ptr &error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    // Line breaks become blanks too, which keeps the error on one log line.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    text = text.replace(blanks, QStringLiteral(" ")).trimmed();
    // 117 characters and the three dots make 120; a text of exactly 120 stays whole. The type name
    // comes on top of that.
    if (text.size() > 120)
        text = text.left(117) + QStringLiteral("...");
    return exceptionTypeName(error) + QStringLiteral(": ") + text;
}

QCoro::Task<QString> XRayProbe::version()
{
    const platform::MethodChannel channel(QString::fromLatin1(platform::channels::kXrayProbe));
    QCoro::Task<QVariant> asking = channel.invokeMethod(QStringLiteral("version"));
    const QVariant answer = co_await std::move(asking);
    // An invalid or null answer gives an empty string.
    co_return answer.isValid() && !answer.isNull() ? answer.toString() : QString();
}

// The value is a function, not a report, so each call runs the probe afresh.
const core::Provider<VpnSystemProbe> vpnSystemProbeProvider{
    "vpnSystemProbeProvider", [](core::Ref &) -> VpnSystemProbe { return [] { return runVpnSystemProbe(); }; }};

const core::StateProvider<int> vpnReconnectCountProvider{"vpnReconnectCountProvider", [](core::Ref &) { return 0; }};

}  // namespace ostrel::vpn
