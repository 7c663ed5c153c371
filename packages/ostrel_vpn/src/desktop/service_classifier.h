#pragma once

#include <QString>
#include <QStringList>

#include <span>
#include <string_view>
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

    // The same, in rows of rules() on UTF-8 bytes, for callers that classify many hosts:
    // classify() is hostRow() when that finds one, else ruleRow().
    static constexpr int kOthers = -1;
    // The first row that matches the host (the resolver addresses give Cloudflare's row);
    // kOthers when none does.
    static int hostRow(std::string_view host);
    // WeChat's or Tencent's row when the rule text names them; kOthers otherwise.
    static int ruleRow(std::string_view ruleText);
    // The row's class; ("ellipsis.circle", "Others") for kOthers.
    static ServiceClass classOfRow(int row);
};

}  // namespace ostrel::vpn
