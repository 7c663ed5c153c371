/*
 * Resolves an in-app location to a chain of nested routes. matchLocation parses the location,
 * splits the path into segments while it is still encoded, decodes each segment and lets Matcher
 * search the route tree depth first. The search adds to one shared RouteMatch and undoes what a
 * failed attempt added, so the next attempt starts from the same state. Top-level routes are
 * searched before the shell's branches.
 */
#include "core/router/route_match.h"

namespace ostrel::core {

namespace {

QStringList segmentsOf(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString decoded(const QString &encoded)
{
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

struct Matcher {
    const QStringList &encoded;  // segments as they stand in the location
    QStringList plain;           // the same, decoded, for comparing and for parameter values
    RouteMatch &match;

    bool tryRoutes(const std::vector<Route> &routes, qsizetype pos)
    {
        for (const Route &route : routes) {
            const QStringList pattern = segmentsOf(route.path);
            // A route path of "/" has no segments, so it fits at any position and consumes
            // nothing: for "/a" it is entered as a parent and its children are tried from the same
            // position.
            if (pos + pattern.size() > plain.size())
                continue;
            QVariantMap params;
            bool fits = true;
            for (qsizetype i = 0; fits && i < pattern.size(); ++i) {
                const QString &want = pattern[i];
                if (want.startsWith(QLatin1Char(':')))
                    params.insert(want.mid(1), plain[pos + i]);
                else
                    fits = want == plain[pos + i];
            }
            if (!fits)
                continue;
            const qsizetype end = pos + pattern.size();
            // insert() overwrites a parent's parameter of the same name, so undoing needs the
            // whole earlier map; removing the new names would lose the parent's value.
            const QVariantMap before = match.pathParams;
            match.pathParams.insert(params);
            match.routes.append(&route);
            match.matchedLocations.append(QLatin1Char('/') + encoded.mid(0, end).join(QLatin1Char('/')));
            // Succeeds only once all segments are consumed. With a route "/a" and its child ":id",
            // "/a/7" records "/a" and then "/a/7", with id = "7".
            if (end == plain.size() || tryRoutes(route.routes, end))
                return true;
            // The prefix fitted but nothing below it does: the next sibling gets its turn.
            match.routes.removeLast();
            match.matchedLocations.removeLast();
            match.pathParams = before;
        }
        return false;
    }
};

}  // namespace

Location parseLocation(const QString &location)
{
    Location out;
    if (location.isEmpty()) {
        out.path = QStringLiteral("/");
        out.valid = true;
        return out;
    }
    const QUrl url(location, QUrl::TolerantMode);
    if (!url.isValid() || !url.scheme().isEmpty() || !url.authority().isEmpty())
        return out;
    // Split while encoded, so an escaped slash stays inside its segment: "/a/b%2Fc/" becomes
    // "/a/b%2Fc", whose second segment is later decoded to "b/c".
    out.path = QLatin1Char('/') + segmentsOf(url.path(QUrl::FullyEncoded)).join(QLatin1Char('/'));
    out.query = url.query(QUrl::FullyEncoded);
    out.valid = true;
    return out;
}

QVariantMap parseQuery(const QString &encodedQuery)
{
    QVariantMap out;
    for (const QString &pair : encodedQuery.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        QString name = eq < 0 ? pair : pair.left(eq);
        QString value = eq < 0 ? QString() : pair.mid(eq + 1);
        // The plus signs go before the decoding, which may bring in real ones: "a+b%2Bc" becomes
        // "a b+c".
        name = decoded(name.replace(QLatin1Char('+'), QLatin1Char(' ')));
        if (name.isEmpty())
            continue;
        out.insert(name, decoded(value.replace(QLatin1Char('+'), QLatin1Char(' '))));
    }
    return out;
}

QString encodeQueryComponent(const QString &value)
{
    // By now a real plus is "%2B" and a literal "%20" is "%2520", so only encoded spaces are
    // replaced.
    return QString::fromLatin1(QUrl::toPercentEncoding(value)).replace(QStringLiteral("%20"), QStringLiteral("+"));
}

RouteMatch matchLocation(const RouterConfig &config, const QString &location, const QVariant &extra)
{
    RouteMatch match;
    match.extra = extra;
    const Location parsed = parseLocation(location);
    if (!parsed.valid) {
        match.uri = location;
        return match;
    }
    match.uri = parsed.uri();
    match.location = parsed.path;
    match.queryParams = parseQuery(parsed.query);

    const QStringList encoded = segmentsOf(parsed.path);
    QStringList plain;
    for (const QString &segment : encoded)
        plain.append(decoded(segment));
    Matcher matcher{encoded, plain, match};
    if (matcher.tryRoutes(config.routes, 0))
        return match;
    for (std::size_t b = 0; b < config.shell.branches.size(); ++b) {
        if (matcher.tryRoutes(config.shell.branches[b].routes, 0)) {
            match.branch = int(b);
            return match;
        }
    }
    return match;
}

}  // namespace ostrel::core
