/*
 * Reduces addresses to scheme, host and effective port, so that an https address with port 443
 * spelled out matches one without it.
 */
#include "api_origin.h"

namespace ostrel::api {

namespace {
int defaultPortFor(const QString &scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ? 80 : 443;
}
}  // namespace

int effectivePort(const QUrl &url) { return url.port(defaultPortFor(url.scheme())); }

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

QString originText(const QUrl &url)
{
    QUrl origin;
    origin.setScheme(url.scheme().toLower());
    origin.setHost(url.host().toLower());
    // Port 8443 on https is kept and 443 is dropped, so addresses of one origin give the same
    // stored text.
    if (url.port() != -1 && url.port() != defaultPortFor(url.scheme()))
        origin.setPort(url.port());
    return origin.toString(QUrl::FullyEncoded);
}

}  // namespace ostrel::api
