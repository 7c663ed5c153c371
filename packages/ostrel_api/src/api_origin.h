#pragma once

#include <QString>
#include <QUrl>

namespace ostrel::api {

// The port an address uses: its own, else 80 for "http" and 443 for any other scheme.
int effectivePort(const QUrl &url);

// Same scheme and host (without regard to case) and the same effective port. Path, query
// and user information do not count.
bool isSameOrigin(const QUrl &a, const QUrl &b);

// The origin as stored text: scheme "://" host, and ":" port only when the address names a
// port other than its scheme's default. No path.
QString originText(const QUrl &url);

}  // namespace ostrel::api
