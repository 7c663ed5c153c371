#include "speed_limits.h"

#include "service_classifier.h"

#include <util/json_read.h>

#include <QRegularExpression>

#include <cmath>

namespace ostrel::vpn {

namespace {
qint64 clampedRate(qint64 value)
{
    return value < AppSpeedLimit::kMinimum || value > AppSpeedLimit::kMaximum ? 0 : value;
}

// A number cut to an integer; anything else counts as 0.
qint64 wireRate(const Json &limit, const char *key)
{
    const auto it = limit.find(key);
    if (it == limit.end() || !it->is_number())
        return 0;
    if (it->is_number_float()) {
        const double cut = std::trunc(it->get<double>());
        return cut >= -9.2e18 && cut <= 9.2e18 ? qint64(cut) : 0;
    }
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        return 0;
    return it->get<qint64>();
}
}  // namespace

AppSpeedLimit AppSpeedLimit::clamped() const
{
    return AppSpeedLimit{clampedRate(up), clampedRate(down)};
}

Json AppSpeedLimit::toJson() const
{
    Json object = Json::object();
    object["up"] = up;
    object["down"] = down;
    return object;
}

AppSpeedLimit AppSpeedLimit::fromJson(const Json &value)
{
    if (!value.is_object())
        return {};
    return AppSpeedLimit{api::readInteger(value, "up").value_or(0), api::readInteger(value, "down").value_or(0)}
        .clamped();
}

Json desktopSpeedLimitsPayload(const Json &wireMap)
{
    Json limits = Json::object();
    if (wireMap.is_object()) {
        std::vector<std::string> labels;
        for (auto it = wireMap.begin(); it != wireMap.end(); ++it)
            labels.push_back(it.key());
        // Text order of the labels, as UTF-16 code units compare.
        std::sort(labels.begin(), labels.end(), [](const std::string &a, const std::string &b) {
            return QString::fromStdString(a) < QString::fromStdString(b);
        });
        for (const std::string &label : labels) {
            if (int(limits.size()) >= kMaxSpeedLimitEntries)
                break;
            const QString name = QString::fromStdString(label);
            if (name == QLatin1String("Ostrel") || name == QLatin1String("Others") || !ServiceClassifier::findRule(name))
                continue;
            const Json &limit = wireMap.at(label);
            if (!limit.is_object())
                continue;
            const qint64 up = clampedRate(wireRate(limit, "up"));
            const qint64 down = clampedRate(wireRate(limit, "down"));
            if (up != 0 || down != 0)
                limits[label] = AppSpeedLimit{up, down}.toJson();
        }
    }

    Json table = Json::array();
    for (const ServiceHostRule &rule : ServiceClassifier::rules()) {
        Json row = Json::object();
        row["name"] = rule.label.toStdString();
        Json needles = Json::array();
        for (const QString &needle : rule.needles)
            needles.push_back(needle.toStdString());
        row["needles"] = std::move(needles);
        table.push_back(std::move(row));
    }
    Json cloudflare = Json::array();
    for (const QString &address : ServiceClassifier::resolverAddressesSorted())
        cloudflare.push_back(address.toStdString());
    Json ips = Json::object();
    ips["Cloudflare"] = std::move(cloudflare);

    Json payload = Json::object();
    payload["table"] = std::move(table);
    payload["ips"] = std::move(ips);
    payload["limits"] = std::move(limits);
    return payload;
}

std::optional<QString> speedLimitsAppliedCounts(const QString &reply)
{
    static const QRegularExpression counts(QStringLiteral("^OK (apps=[0-9]+ closed=[0-9]+)"));
    const auto match = counts.match(reply.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

}  // namespace ostrel::vpn
