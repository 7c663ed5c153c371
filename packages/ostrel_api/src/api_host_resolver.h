#pragma once

#include "host_store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace ostrel::api {

// The preference that keeps the origin of the API host that last answered.
inline const QString kLastGoodHostKey = QStringLiteral("ostrel.api.lastGoodHost");

// What the candidate list is built from: the build's settings and, where the build allows
// it, loopback hosts given at run time.
struct ApiHostSettings {
    QStringList hosts;           // ordered API base addresses
    QStringList productDomains;  // the product's web domains
    QString fallback;            // used when nothing else is admitted
    bool allowLoopbackHosts = false;
    QStringList runtimeHosts;    // from OSTREL_API_HOSTS; taken only when loopback hosts are allowed

    // The settings compiled into this build, with OSTREL_API_HOSTS read from the environment.
    static ApiHostSettings fromBuild();
};

// The API base addresses in failover order; never empty. Only https hosts inside the
// product's domains pass, and, when the settings allow it, loopback http(s) hosts given at
// run time, which then take the place of the build's list.
QList<QUrl> resolveApiCandidates(const ApiHostSettings &settings);
QList<QUrl> resolveApiCandidates();

// The product's web site (https), a build setting.
QUrl productWebOrigin();
// The web site the app reads (the help centre): the product's, or in builds that admit loopback
// hosts a loopback http(s) origin given at run time as OSTREL_WEB_ORIGIN (the test back end).
QUrl webOrigin(bool allowLoopbackHosts, const QString &runtimeOrigin);
QUrl webOrigin();

// Whether an address from the server may be opened outside the app: https on one of the
// product's domains or a subdomain, or, in builds that allow loopback hosts (dev, tests), a
// loopback http(s) address.
bool isProductWebAddress(const QUrl &url, const ApiHostSettings &settings);
bool isProductWebAddress(const QUrl &url);

// The ordered API hosts with the current one. Starts on the host stored as last good, moves
// on after a failure and stores the host it is on. Event-loop thread only.
class ApiHostResolver {
public:
    ApiHostResolver(QList<QUrl> candidates, std::shared_ptr<HostStore> store);

    const QList<QUrl> &candidates() const { return candidates_; }
    int index() const { return index_; }
    QUrl current() const;

    // Stores the origin of the current host; written only when it differs from what the
    // store holds. The write is not awaited; after a failed one the next call writes again.
    void markCurrentGood();
    // Moves to the next host (wrapping) when `failedIndex` is still the current one and
    // stores it; returns whether it moved. A failure seen by several requests at once thus
    // moves the index once and skips no host.
    bool advance(int failedIndex);
    void close();

private:
    void storeCurrent();

    QList<QUrl> candidates_;
    std::shared_ptr<HostStore> store_;
    int index_ = 0;
    // What the store holds, as far as we know; shared with a write under way, which clears
    // it when it fails.
    std::shared_ptr<std::optional<QString>> stored_ = std::make_shared<std::optional<QString>>();
    bool closed_ = false;
};

}  // namespace ostrel::api
