#pragma once

#include "dev_test_servers.h"
#include "features/vpn/data/mobile_vpn_models.h"
#include "vpn_node.h"

#include <models/vpn_models.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <utility>

// The home screen's pure rules: where the tunnel goes, the labels it reads places from, and
// the texts of its status views. Colours are named by token ("ok", "accent", "danger",
// "muted", "ink"); the page maps them to the theme.
namespace ostrel::vpn::home {

// The place the home screen shows for the tunnel.
struct LocationView {
    std::optional<QString> title;
    std::optional<QString> countryCode;
    QString flag;
    bool hasSelection = false;
    std::optional<QString> countryName;
    bool isAuto = false;

    friend bool operator==(const LocationView &, const LocationView &) = default;
};

LocationView resolveLocation(const std::optional<DevTestServer> &devServer, const std::optional<MobileService> &service,
                             const std::optional<VpnNode> &node, bool autoPick);

QString ccFromPlan(const QString &text);    // "US", "DE", "JP" or "—"
QString cityFromPlan(const QString &text);  // the leading words before a number
QString flagForCc(const std::optional<QString> &code);
QString bestCity(const QString &label);
std::optional<QString> ccFromLabel(const QString &label);

// "HH:MM:SS" of the whole seconds since the start, 0 at the least and 99:59:59 at the most.
QString liveTimerText(const std::optional<QDateTime> &start, const QDateTime &now);

// The usage bar's byte text: "1023 B", "2 KB", "11 GB", "2.5 TB".
QString fmtBytes(qint64 bytes);
// The full month name of the start (now when none) in the locale, upper-cased.
QString usageMonth(const std::optional<QDateTime> &start, const QDateTime &now, const QString &localeName);
// The drawer's byte pair: ("1.5", "KB").
std::pair<QString, QString> formatSessionBytes(qint64 bytes);

// One styled run of the headline.
struct HeadlineRun {
    QString text;
    QString color;      // token name
    bool emphasis = false;  // italic, regular weight
    friend bool operator==(const HeadlineRun &, const HeadlineRun &) = default;
};
enum class Tone { editorial, technical, bold };
QString eyebrowText(bool connected, bool connecting, bool locked, std::optional<int> latencyMs);
QList<HeadlineRun> toneHeadline(bool connected, bool connecting, bool locked, Tone tone, const std::optional<QString> &city);

// The month usage bar, as drawn.
struct UsageBarView {
    QString caption;
    bool captionFaded = false;  // unavailable
    QString percent;            // empty when unlimited
    QString percentColor;
    QString fillColor;
    double fraction = 0;
    bool track = true;
    std::optional<QString> throttled;
};
// `usage` none with `loading` true: loading; none otherwise: unavailable.
UsageBarView usageBar(const std::optional<api::VpnUsage> &usage, bool loading, qint64 unreportedBytes, const QString &month);

// The egress row, as drawn.
struct EgressRowView {
    bool autoIcon = false;
    QString flag;
    bool globe = false;  // the leading mark is the globe: a place without a country code
    QString eyebrow;
    QString main;  // the line as read aloud, without the flag
    // The line with a flag inside it ("Fastest · <flag> Amsterdam"): the texts on each side,
    // and the flag's country (empty: the globe), drawn as a badge between them.
    bool mainFlag = false;
    QString mainBefore;
    QString mainCountry;
    QString mainAfter;
    bool mainMuted = false;
    std::optional<QString> ping;
};
EgressRowView egressRow(const LocationView &location, std::optional<int> latencyMs);

// The connection details drawer's inputs and its cells and fact rows.
struct DrawerInputs {
    std::optional<int> tunnelPingMs;
    std::optional<int> jitterMs;
    std::optional<QString> mtu;
    std::optional<QString> dns;
    std::optional<bool> ipv6;
    std::optional<QString> rekeyIn;
    qint64 connectionBytes = 0;
    std::optional<int> latencyMs;
    QString uptime;
    std::optional<QString> egressCountry;
    std::optional<bool> killSwitch;
    QString killSwitchOnText;
};
// Cells: {label, value, unit, color, live}; facts: {label, value, last}.
QVariantList drawerCells(const DrawerInputs &inputs);
QVariantList drawerFacts(const DrawerInputs &inputs);

}  // namespace ostrel::vpn::home
