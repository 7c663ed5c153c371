#pragma once

#include <QString>
#include <QStringList>

#include <span>
#include <utility>

namespace ostrel::vpn {

// One row of the service table. A needle without a dot is a fragment that may occur inside
// one label of a host name; a needle with dots is a run of whole, consecutive labels.
struct ServiceHostRule {
    QString label;
    QString iconKey;
    QStringList needles;

    bool matches(const QStringList &hostLabels) const;

    // The needles' labels, split once; rows built without it split on each match.
    QList<QStringList> needleLabels;
};

struct ServiceClass {
    QString iconKey;
    QString label;
    friend bool operator==(const ServiceClass &, const ServiceClass &) = default;
};

// Names the service behind a destination.
class ServiceClassifier {
public:
    // The 69 rows in table order; the first matching row wins.
    static std::span<const ServiceHostRule> rules();
    static const ServiceHostRule *findRule(const QString &label);
    // The public resolver addresses classified as Cloudflare, in ascending text order.
    static const QStringList &resolverAddressesSorted();

    static ServiceClass classify(const QString &host, const QString &ruleText);
    // The text split at "." with empty parts dropped.
    static QStringList labels(const QString &text);
};

}  // namespace ostrel::vpn
