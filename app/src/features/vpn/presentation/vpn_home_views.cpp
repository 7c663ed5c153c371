/*
 * Pure functions that turn connection, usage and place data into texts, colour tokens and rows
 * ready for the page to draw. Places come first: resolveLocation settles which source names the
 * tunnel's end and fills a LocationView, which egressRow then lays out as a line of the screen.
 * The headline, usage bar and drawer functions work from plain values in the same way. Nothing is
 * kept between calls except constants and tables built once, so a caller must ask again whenever
 * its inputs change. Wording is fetched through vpnText during the call, so a result holds the
 * texts as they were at that moment.
 */
#include "features/vpn/presentation/vpn_home_views.h"

#include "features/vpn/presentation/vpn_texts.h"
#include "vpn_place.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace ostrel::vpn::home {

namespace {

// Stands for a missing value. As a country code it is one character long, so flagForCc's length
// test rejects it and answers with the globe.
const QString kDash = QStringLiteral("\u2014");
// Also a marker: egressRow compares a location's flag with this exact string to learn that no
// country flag was found, so flagForCc must return it unaltered.
const QString kGlobe = QStringLiteral("\U0001F310");
const QString kDot = QStringLiteral(" \u00b7 ");

// Pads to two digits but doesn't cut longer numbers; liveTimerText's clamp is what holds the hours
// to two.
QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A number with the given decimals, rounded to nearest, in the C locale.
QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

QVariantMap cell(const QString &label, const QString &value, const QString &unit, const QString &color, bool live)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("unit"), unit},
            {QStringLiteral("color"), color},
            {QStringLiteral("live"), live}};
}

}  // namespace

// Finds a country by its English name anywhere in the text, in any case; the first match in the
// order below wins.
QString ccFromPlan(const QString &text)
{
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("united states")))
        return QStringLiteral("US");
    if (lower.contains(QLatin1String("germany")))
        return QStringLiteral("DE");
    if (lower.contains(QLatin1String("japan")))
        return QStringLiteral("JP");
    // Not an empty optional: resolveLocation stores this dash as the country code, so a caller
    // can't take a present code to be a real country.
    return kDash;
}

QString cityFromPlan(const QString &text)
{
    // The lazy group stops at the first whitespace followed by a digit, or at the end: "Los
    // Angeles 2 Pro" gives "Los Angeles". The name may hold only ASCII letters and whitespace, so
    // "Tokyo-2" doesn't match and is returned whole.
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z][A-Za-z\\s]+?)(\\s+\\d|\\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : text;
}

QString flagForCc(const std::optional<QString> &code)
{
    // Length is the only check made, so a two-character code has to be two Latin letters for the
    // result to be a flag.
    if (!code || code->size() != 2)
        return kGlobe;
    QString flag;
    for (QChar c : code->toUpper()) {
        // Shifts a capital letter to its Unicode regional indicator: 'A' is 65, and 65 + 127397 =
        // 127462, which is U+1F1E6. Two of these in a row are shown as a flag. They lie above
        // U+FFFF, so each takes a surrogate pair and has to go through fromUcs4.
        const char32_t point = char32_t(c.unicode()) + 127397;
        flag += QString::fromUcs4(&point, 1);
    }
    return flag;
}

// Knows only these city names, matched with case. No match gives no code, which flagForCc turns
// into the globe.
std::optional<QString> ccFromLabel(const QString &label)
{
    for (const char *city : {"California", "Los Angeles", "San Jose", "San Francisco"}) {
        if (label.contains(QLatin1String(city)))
            return QStringLiteral("US");
    }
    return std::nullopt;
}

// Picks the place out of a label cut by '|', dropping the parts that describe the protocol. "VLESS
// + Reality | Los Angeles #3" loses its first part to the '+', then the "#3", and gives "Los
// Angeles".
QString bestCity(const QString &label)
{
    static const QStringList protocols{QStringLiteral("vmess"), QStringLiteral("vless"), QStringLiteral("trojan"),
                                       QStringLiteral("shadowsocks"), QStringLiteral("reality")};
    // Splitting keeps empty parts, so even an empty label yields one part and last() below is
    // valid.
    QStringList parts = label.split(u'|');
    for (QString &part : parts)
        part = part.trimmed();
    QStringList kept;
    for (const QString &part : parts) {
        const QString lower = part.toLower();
        const bool protocol = std::any_of(protocols.begin(), protocols.end(), [&](const QString &word) {
            // The word must be the whole part or be followed by a space, so "vless tcp" is dropped
            // while a name that merely begins with those letters stays.
            return lower == word || lower.startsWith(word + u' ');
        });
        if (!part.contains(u'+') && !protocol)
            kept.append(part);
    }
    // The last part left wins. When all were dropped, the label's last part is used, so "vless |
    // trojan" gives "trojan".
    QString chosen = kept.isEmpty() ? parts.last() : kept.last();
    static const QRegularExpression tail(QStringLiteral("\\s*#\\d+$"));
    chosen.remove(tail);
    return chosen.trimmed();
}

// The node outranks the dev server, which outranks the service; a lower source is not consulted
// once a higher one is present.
LocationView resolveLocation(const std::optional<DevTestServer> &devServer, const std::optional<MobileService> &service,
                             const std::optional<VpnNode> &node, bool autoPick)
{
    LocationView view;
    if (node) {
        // A parsed place counts only if it has a city or a country code; otherwise the label's own
        // text is searched below.
        if (const auto place = VpnPlace::fromLabel(node->remark); place && (place->city || place->countryCode)) {
            view.title = place->title();
            view.countryCode = place->countryCode;
            view.flag = place->flag();
            view.countryName = place->countryName();
            view.hasSelection = true;
            view.isAuto = autoPick;
            return view;
        }
        // From here on countryName stays unset, so egressRow's eyebrow falls back to the general
        // label, and isAuto stays false whatever autoPick says.
        view.countryCode = ccFromLabel(node->remark);
        view.title = bestCity(node->remark);
    } else if (devServer) {
        view.countryCode = ccFromLabel(devServer->label);
        view.title = bestCity(devServer->label);
    } else if (service) {
        view.title = cityFromPlan(service->label);
        view.countryCode = ccFromPlan(service->label);
    } else {
        // A dash rather than the globe, so egressRow doesn't set its globe mark when nothing is
        // selected.
        view.flag = kDash;
        view.isAuto = autoPick;
        return view;
    }
    view.flag = flagForCc(view.countryCode);
    view.hasSelection = true;
    return view;
}

QString liveTimerText(const std::optional<QDateTime> &start, const QDateTime &now)
{
    if (!start)
        return QStringLiteral("00:00:00");
    // 359999 is 99 * 3600 + 59 * 60 + 59. The lower bound covers a start later than now, as after
    // a clock change. For 3725 s the next line gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 =
    // 5: "01:02:05".
    const qint64 elapsed = std::clamp<qint64>(start->msecsTo(now) / 1000, 0, 359999);
    return twoDigits(elapsed / 3600) + u':' + twoDigits(elapsed / 60 % 60) + u':' + twoDigits(elapsed % 60);
}

// Units step by 1024. The unit is chosen before rounding, so a value just under 1 MB reads "1024
// KB".
QString fmtBytes(qint64 bytes)
{
    constexpr double kKiB = 1024.0;
    constexpr double kGiB = kKiB * kKiB * kKiB;
    constexpr double kTiB = kGiB * kKiB;
    const double n = double(bytes);
    if (n < kKiB)
        return QString::number(bytes) + QStringLiteral(" B");
    if (n < kKiB * kKiB)
        return fixed(n / kKiB, 0) + QStringLiteral(" KB");
    if (n < kGiB)
        return fixed(n / (kKiB * kKiB), 0) + QStringLiteral(" MB");
    if (n < kTiB) {
        const double g = n / kGiB;
        // One decimal only below 10 and only when not whole: 2.5 stays "2.5", 2 is "2", 11.4
        // becomes "11". Wholeness is tested before rounding, so 2.02 reads "2.0".
        return fixed(g, g < 10 && g != std::floor(g) ? 1 : 0) + QStringLiteral(" GB");
    }
    const double t = n / kTiB;
    return fixed(t, t != std::floor(t) ? 1 : 0) + QStringLiteral(" TB");
}

QString usageMonth(const std::optional<QDateTime> &start, const QDateTime &now, const QString &localeName)
{
    // The month is taken in local time, so a start close to midnight UTC can fall in the
    // neighbouring month.
    const QDate date = start.value_or(now).toLocalTime().date();
    QLocale locale(localeName.isEmpty() ? QStringLiteral("en") : localeName);
    QString name = locale.monthName(date.month(), QLocale::LongFormat);
    // A locale without a name for the month would leave a gap in the usage caption, so English
    // steps in.
    if (name.isEmpty())
        name = QLocale(QLocale::English).monthName(date.month(), QLocale::LongFormat);
    return name.toUpper();
}

std::pair<QString, QString> formatSessionBytes(qint64 bytes)
{
    static const char *units[] = {"B", "KB", "MB", "GB", "TB"};
    double v = double(bytes);
    int i = 0;
    // The bound on i keeps the index inside units: from 1024 TB up the number grows and the unit
    // stays TB.
    while (v >= 1024 && i < 4) {
        v /= 1024;
        ++i;
    }
    // Whole bytes and values from 100 up have no decimal; the rest have one. 1536 bytes become 1.5
    // with i = 1, so "1.5" and "KB". Unlike fmtBytes, this keeps a decimal for KB and MB, so small
    // growth shows.
    const int decimals = i == 0 || v >= 100 ? 0 : 1;
    return {fixed(v, decimals), QString::fromLatin1(units[i])};
}

QString eyebrowText(bool connected, bool connecting, bool locked, std::optional<int> latencyMs)
{
    // Connected is tested ahead of the other states and wins over them. Taking the missing latency
    // first also makes the dereference in the next branch valid.
    if (connected && !latencyMs)
        return vpnText(QStringLiteral("vpn.home.eyebrowEncrypted"));
    if (connected)
        return vpnText(QStringLiteral("vpn.home.eyebrowEncryptedPing"), {{QStringLiteral("ping"), *latencyMs}});
    if (connecting)
        return vpnText(QStringLiteral("vpn.home.eyebrowConnecting"));
    if (locked)
        return vpnText(QStringLiteral("vpn.home.eyebrowLocked"));
    return vpnText(QStringLiteral("vpn.home.eyebrowNoTunnel"));
}

QList<HeadlineRun> toneHeadline(bool connected, bool connecting, bool locked, Tone tone, const std::optional<QString> &city)
{
    const auto text = [](const char *key) { return vpnText(QStringLiteral("vpn.home.headline.") + QLatin1String(key)); };
    const bool editorial = tone == Tone::editorial;
    // Connecting outranks locked, and connected outranks both. These two states use the same words
    // in each tone; the tone decides only the emphasis.
    if (connecting && !connected)
        return {{text("connecting"), QStringLiteral("accent"), editorial}};
    if (locked && !connected)
        return {{text("locked"), QStringLiteral("danger"), editorial}};
    const QString ink = QStringLiteral("ink");
    switch (tone) {
    case Tone::editorial:
        if (connected)
            return {{text("editorialOnPrefix"), ink, false}, {text("editorialOnEmphasis"), QStringLiteral("accent"), true}};
        return {{text("editorialOffPrefix"), ink, false},
                {text("editorialOffEmphasis"), QStringLiteral("danger"), true},
                {text("editorialOffSuffix"), ink, false}};
    case Tone::bold:
        return connected ? QList<HeadlineRun>{{text("boldOn"), QStringLiteral("accent"), false}}
                         : QList<HeadlineRun>{{text("boldOff"), QStringLiteral("danger"), false}};
    // Leaves the switch for the code below, the only headline that can name the city.
    case Tone::technical:
        break;
    }
    if (!connected)
        return {{text("technicalOff"), QStringLiteral("danger"), false}};
    QList<HeadlineRun> runs{{text("technicalOn"), QStringLiteral("accent"), false}};
    if (city && !city->isEmpty())
        runs.append({vpnText(QStringLiteral("vpn.home.headline.technicalOnCity"), {{QStringLiteral("city"), *city}}), ink, false});
    return runs;
}

UsageBarView usageBar(const std::optional<api::VpnUsage> &usage, bool loading, qint64 unreportedBytes, const QString &month)
{
    UsageBarView view;
    const QString usageWord = vpnText(QStringLiteral("vpn.home.usageThisMonth"));
    view.fillColor = QStringLiteral("ok");
    view.percentColor = QStringLiteral("muted");
    if (!usage) {
        view.caption = usageWord + kDot + (loading ? QStringLiteral("\u2026") : vpnText(QStringLiteral("vpn.home.usageUnavailable")));
        // Loading and unavailable both show a dash and an empty bar; the fading and the caption
        // tell them apart.
        view.captionFaded = !loading;
        view.percent = kDash;
        return view;
    }
    const qint64 used = usage->bytesUsed + unreportedBytes;
    // The quota is preferred to the throttle threshold. A value below 1 counts as no limit, which
    // also keeps zero out of the division below.
    std::optional<qint64> limit;
    if (usage->quotaBytes && *usage->quotaBytes >= 1)
        limit = *usage->quotaBytes;
    else if (usage->bytesThrottleAt >= 1)
        limit = usage->bytesThrottleAt;
    // Throttling takes precedence over the warning level, so the bar is "danger" even when usage
    // is under the warning.
    if (usage->throttleActive)
        view.fillColor = QStringLiteral("danger");
    else if (used >= usage->bytesWarningAt)
        view.fillColor = QStringLiteral("accent");
    const bool flagged = view.fillColor != QStringLiteral("ok");
    if (limit) {
        // Usage past the limit stays at a full bar and 100%, while the caption still shows the
        // real amount. With 3 GB of 8 GB the fraction is 0.375, and lround takes 37.5 up to "38%".
        view.fraction = std::clamp(double(used) / double(*limit), 0.0, 1.0);
        view.caption = usageWord + kDot + month + kDot + fmtBytes(used) + QStringLiteral(" / ") + fmtBytes(*limit);
        view.percent = QString::number(std::lround(view.fraction * 100)) + u'%';
        view.percentColor = flagged ? view.fillColor : QStringLiteral("muted");
    } else {
        view.caption = vpnText(QStringLiteral("vpn.home.usageUnlimited"),
                               {{QStringLiteral("month"), month}, {QStringLiteral("used"), fmtBytes(used)}});
        // Without a limit there is nothing to measure against: percent stays empty and the track
        // is hidden.
        view.track = false;
    }
    // Separate from the limit branches, so the throttle notice appears with or without a limit.
    if (usage->throttleActive) {
        view.throttled = vpnText(QStringLiteral("vpn.home.usageThrottled"),
                                 {{QStringLiteral("down"), usage->throttleDownMbps}, {QStringLiteral("up"), usage->throttleUpMbps}});
    }
    return view;
}

EgressRowView egressRow(const LocationView &location, std::optional<int> latencyMs)
{
    EgressRowView row;
    row.autoIcon = location.isAuto;
    row.flag = location.flag;
    row.globe = location.flag == kGlobe;
    // Only a place parsed from the node's label carries a country name; other selections get the
    // general label in the eyebrow.
    const std::optional<QString> country =
        location.hasSelection && location.countryName ? std::optional<QString>(location.countryName->toUpper()) : std::nullopt;
    const QString egress = vpnText(QStringLiteral("vpn.home.egressLabel"));
    row.eyebrow = location.isAuto ? vpnText(QStringLiteral("vpn.home.egressAuto"), {{QStringLiteral("country"), country.value_or(egress)}})
                                  : country.value_or(egress);
    if (!location.hasSelection) {
        row.main = location.isAuto ? vpnText(QStringLiteral("vpn.locations.autoFastest")) : vpnText(QStringLiteral("vpn.home.pickRegion"));
    } else if (!location.isAuto) {
        row.main = location.title && !location.title->isEmpty() ? *location.title : kDash;
    } else {
        const QString city = location.title && !location.title->isEmpty() ? *location.title : kDash;
        // The flag's place in the text is marked, and the text cut there.
        const QChar mark(0xFFFC);
        // The mark travels inside the place argument, so the cut follows the place wherever the
        // wording puts it. "Fastest · <mark> Amsterdam" splits into "Fastest ·" and "Amsterdam".
        const QString line = vpnText(QStringLiteral("vpn.home.egressFastest"), {{QStringLiteral("place"), mark + u' ' + city}});
        const qsizetype at = line.indexOf(mark);
        row.mainFlag = at >= 0;
        // If the wording has no place in it, the mark isn't found: the whole line goes here and no
        // flag is drawn.
        row.mainBefore = (at >= 0 ? line.left(at) : line).trimmed();
        row.mainAfter = at >= 0 ? line.mid(at + 1).trimmed() : QString();
        row.mainCountry = location.countryCode.value_or(QString());
        row.main = row.mainAfter.isEmpty() ? row.mainBefore : row.mainBefore + u' ' + row.mainAfter;
    }
    // Muted only for the prompt to pick a region; an automatic choice without a known place is
    // still a choice.
    row.mainMuted = !location.hasSelection && !location.isAuto;
    if (latencyMs)
        row.ping = vpnText(QStringLiteral("vpn.home.pingMs"), {{QStringLiteral("ping"), *latencyMs}});
    return row;
}

QVariantList drawerCells(const DrawerInputs &in)
{
    const QString ms = vpnText(QStringLiteral("vpn.home.diag.unitMs"));
    // A missing reading becomes a dash, but the cell and its unit stay, so the drawer keeps its
    // layout.
    const auto orDash = [](std::optional<int> v) { return v ? QString::number(*v) : kDash; };
    QVariantList cells{
        cell(vpnText(QStringLiteral("vpn.home.diag.pingLabel")), orDash(in.tunnelPingMs), ms, QStringLiteral("ok"), true),
        cell(vpnText(QStringLiteral("vpn.home.diag.egressLabel"), {{QStringLiteral("cc"), in.egressCountry.value_or(kDash)}}),
             orDash(in.latencyMs), ms, QStringLiteral("accent"), false),
        cell(vpnText(QStringLiteral("vpn.home.diag.uptimeLabel")), in.uptime, vpnText(QStringLiteral("vpn.home.diag.unitSession")),
             QStringLiteral("ink"), false),
    };
    // The fourth cell is shared: the rekey time when there is one, else the connection's bytes, so
    // there are four cells either way.
    if (in.rekeyIn) {
        cells.append(cell(vpnText(QStringLiteral("vpn.home.diag.rekeyLabel")), *in.rekeyIn,
                          vpnText(QStringLiteral("vpn.home.diag.unitAuto")), QStringLiteral("ink"), false));
    } else {
        const auto [number, unit] = formatSessionBytes(in.connectionBytes);
        cells.append(cell(vpnText(QStringLiteral("vpn.home.diag.dataLabel")), number, unit, QStringLiteral("ink"), false));
    }
    return cells;
}

QVariantList drawerFacts(const DrawerInputs &in)
{
    QList<std::pair<QString, QString>> rows;
    const QString jitter = in.jitterMs ? QString::number(*in.jitterMs) + u' ' + vpnText(QStringLiteral("vpn.home.diag.unitMs")) : kDash;
    // Added whatever is known, so the list is never empty. A known MTU without jitter reads like
    // "1420 · —".
    rows.append({vpnText(QStringLiteral("vpn.home.diag.mtuJitterKey")), in.mtu.value_or(kDash) + kDot + jitter});
    if (in.dns)
        rows.append({vpnText(QStringLiteral("vpn.home.diag.dnsKey")), *in.dns});
    // Tests whether the state is known, not whether it is on: false still gets a row with the
    // "off" text, and only an unknown state is left out. The ipv6 row below works the same way.
    if (in.killSwitch) {
        rows.append({vpnText(QStringLiteral("vpn.home.diag.killSwitchKey")),
                     *in.killSwitch ? in.killSwitchOnText : vpnText(QStringLiteral("vpn.home.diag.killSwitchValueOff"))});
    }
    if (in.ipv6) {
        rows.append({vpnText(QStringLiteral("vpn.home.diag.ipv6Key")),
                     vpnText(*in.ipv6 ? QStringLiteral("vpn.home.diag.ipv6On") : QStringLiteral("vpn.home.diag.ipv6Off"))});
    }
    QVariantList facts;
    // Runs after the rows are gathered because only then is it known which one is last, the
    // optional ones having been skipped or not.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        facts.append(QVariantMap{{QStringLiteral("label"), rows[i].first.toUpper()},
                                 {QStringLiteral("value"), rows[i].second},
                                 {QStringLiteral("last"), i == rows.size() - 1}});
    }
    return facts;
}

}  // namespace ostrel::vpn::home
