#pragma once

#include "core/router/route.h"

namespace ostrel::core {

// A location split into its normalised path (no trailing slash but for "/") and its encoded
// query. Only in-app locations are valid: a scheme or a host makes it invalid.
struct Location {
    QString path;
    QString query;
    bool valid = false;

    QString uri() const { return query.isEmpty() ? path : path + QLatin1Char('?') + query; }
};

Location parseLocation(const QString &location);

// Decodes an encoded query; "+" stands for a space and the last of repeated names wins.
QVariantMap parseQuery(const QString &encodedQuery);

// Encodes a value to sit in a query, a space as "+".
QString encodeQueryComponent(const QString &value);

// The first route, in declaration order, whose pattern matches the location; a child is tried
// only below its parent. No redirect runs here.
RouteMatch matchLocation(const RouterConfig &config, const QString &location, const QVariant &extra = {});

}  // namespace ostrel::core
