#pragma once

#include "dev_test_servers.h"
#include "features/vpn/domain/local_vpn_node.h"

#include <models/vpn_models.h>

#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

// The locations screen's pure rules: the search over each list (memoised on its source and the
// lower-cased text), the error notice of the service list, and the colours of load and latency.
namespace ostrel::vpn::locations {

// The text is lower-cased, not trimmed; an empty one keeps every entry.
QList<api::MeVpnNode> filterServiceNodes(const QList<api::MeVpnNode> &nodes, const QString &search);
QList<api::ByoVpnServer> filterOwnServers(const QList<api::ByoVpnServer> &servers, const QString &search);
QList<LocalVpnNode> filterPastedLinks(const QList<LocalVpnNode> &links, const QString &search);
QList<DevTestServer> filterDevServers(const QList<DevTestServer> &servers, const QString &search);

// Filters again only when the source (by its version) or the lower-cased text changed.
template <typename T>
class MemoFilter {
public:
    using Filter = QList<T> (*)(const QList<T> &, const QString &);
    explicit MemoFilter(Filter filter) : filter_(filter) {}

    const QList<T> &apply(const QList<T> &source, quint64 version, const QString &search)
    {
        const QString lowered = search.toLower();
        if (!key_ || key_->first != version || key_->second != lowered) {
            result_ = filter_(source, lowered);
            key_ = std::make_pair(version, lowered);
            ++runs_;
        }
        return result_;
    }
    int runs() const { return runs_; }

private:
    Filter filter_;
    std::optional<std::pair<quint64, QString>> key_;
    QList<T> result_;
    int runs_ = 0;
};

// The service list's notice: title and body.
struct ErrorNoticeCopy {
    QString title;
    QString body;
    friend bool operator==(const ErrorNoticeCopy &, const ErrorNoticeCopy &) = default;
};
ErrorNoticeCopy mapServicesError(const std::exception_ptr &error);
// A refusal the retry leaves alone (451).
bool isUnavailableInCountry(const std::exception_ptr &error);

// Token names: below 0.3 "ok", below 0.6 "accent", else (and for NaN) "danger".
QString loadColor(double load);
double clampedLoad(double load);
// A measured time: muted while live; "danger" without a time or from 300 ms, "accent" from 150.
QString latencyColor(std::optional<qint64> ms, bool live);

}  // namespace ostrel::vpn::locations
