/*
 * Turns traffic data into steady lists and short texts for the monitor panel. MonitorOrder
 * remembers the place at which each card name and live host first appeared and sorts later lists
 * by it, so those keys persist between calls until clear() or pruning drops them. The byte texts
 * share one integer formatter with a double fallback, and the value and unit helpers cut its
 * result at the blank. The label functions follow one rule, a known service first and then the
 * address's owner, and differ in whether they go through the tables' caches.
 */
#include "features/network/presentation/monitor_panel.h"

#include "features/network/application/monitor_geosite.h"
#include "features/network/application/monitor_ip_owners.h"
#include "features/network/application/monitor_regroup.h"
#include "features/network/domain/ip_owner_list.h"
#include "l10n/date_skeleton.h"
#include "l10n/translations.h"

#include <QHostAddress>

#include <algorithm>

namespace ostrel::network {

// Works with a throwaway place table, which _stableAt fills from `order` on each call.
template <typename T>
QList<T> MonitorOrder::_stable(const QList<T> &items, const std::function<QString(const T &)> &key, QStringList &order)
{
    QHash<QString, qsizetype> places;
    return _stableAt(items, key, order, places);
}

// Gives each item the place of its key, new keys taking the next free one, then sorts by place.
// With `order` [a, b] and input keys b, c, a the places are 1, 2, 0, so the result is a, b, c and
// `order` becomes [a, b, c]. Items with equal keys share a place and keep their input order.
template <typename T>
QList<T> MonitorOrder::_stableAt(const QList<T> &items, const std::function<QString(const T &)> &key,
                                 QStringList &order, QHash<QString, qsizetype> &position)
{
    // `order` is the truth and `position` only an index into it. Unequal sizes mean the index is
    // new or was dropped after pruning, so it is rebuilt. Code that changes `order` but not its
    // size has to clear the index itself, as this test would not notice.
    if (position.size() != order.size()) {
        position.clear();
        position.reserve(order.size() + items.size());
        for (qsizetype i = 0; i < order.size(); ++i)
            position.insert(order[i], i);
    }
    // Pointers into `items` spare a copy of each item before the sort; they hold because `items`
    // is not changed here.
    QList<std::pair<qsizetype, const T *>> keyed;
    keyed.reserve(items.size());
    for (const T &item : items) {
        const QString k = key(item);
        qsizetype at = 0;
        if (const auto found = position.constFind(k); found != position.cend()) {
            at = *found;
        } else {
            at = order.size();
            position.insert(k, at);
            order.append(k);
        }
        keyed.append({at, &item});
    }
    // Pruning keeps the relative order of the keys that stay, so the places taken above
    // still sort the same.
    if (order.size() > kPruneAbove) {
        // The limit is soft: an input with 500 different keys keeps all 500, because only keys
        // missing from it are dropped.
        QSet<QString> present;
        present.reserve(items.size());
        for (const T &item : items)
            present.insert(key(item));
        order.removeIf([&present](const QString &k) { return !present.contains(k); });
        // Each removal shifts the places of the keys behind it, so the index is emptied here and
        // rebuilt by the next call.
        position.clear();
    }
    const auto byPlace = [](const auto &a, const auto &b) { return a.first < b.first; };
    // An input already in order is returned as it is, which for a QList shares the data instead of
    // copying the items.
    if (std::is_sorted(keyed.begin(), keyed.end(), byPlace))
        return items;
    std::stable_sort(keyed.begin(), keyed.end(), byPlace);
    QList<T> out;
    out.reserve(items.size());
    for (const auto &entry : keyed)
        out.append(*entry.second);
    return out;
}

// The "Others" card takes a place in cardOrder_ like any card; the split afterwards moves it to
// the end whatever that place is.
QList<vpn::VpnTrafficService> MonitorOrder::cards(const QList<vpn::VpnTrafficService> &cards)
{
    const auto sorted = _stable<vpn::VpnTrafficService>(
        cards, [](const vpn::VpnTrafficService &card) { return card.name; }, cardOrder_);
    QList<vpn::VpnTrafficService> out;
    QList<vpn::VpnTrafficService> others;
    for (const auto &card : sorted)
        (card.name == kMonitorOthersCard ? others : out).append(card);
    out.append(others);
    return out;
}

// Only live rows go through the remembered order; history rows are sorted by time alone and take
// no place in it. A host that turns from live to history and back finds its old place again unless
// pruning dropped it.
QList<vpn::VpnTrafficDestination> MonitorOrder::hosts(const vpn::VpnTrafficService &card)
{
    const auto byHost = [](const vpn::VpnTrafficDestination &d) { return d.host; };
    // Without history rows there is nothing to split, so the card's own list goes straight to the
    // sort.
    const bool allLive = std::none_of(card.destinations.begin(), card.destinations.end(),
                                      [](const auto &d) { return d.historyLastSeen.has_value(); });
    if (allLive)
        return _stableAt<vpn::VpnTrafficDestination>(card.destinations, byHost, hostOrder_[card.name],
                                                      hostPlaces_[card.name]);
    QList<vpn::VpnTrafficDestination> live;
    QList<vpn::VpnTrafficDestination> earlier;
    for (const auto &destination : card.destinations)
        (destination.historyLastSeen ? earlier : live).append(destination);
    QList<vpn::VpnTrafficDestination> out =
        _stableAt<vpn::VpnTrafficDestination>(live, byHost, hostOrder_[card.name], hostPlaces_[card.name]);
    // Each row in `earlier` holds a historyLastSeen, so the dereference is valid; rows with the
    // same time keep their incoming order.
    std::stable_sort(earlier.begin(), earlier.end(),
                     [](const auto &a, const auto &b) { return *a.historyLastSeen > *b.historyLastSeen; });
    out.append(earlier);
    return out;
}

void MonitorOrder::clear()
{
    cardOrder_.clear();
    hostOrder_.clear();
    // The index has to go together with hostOrder_: one left behind could match the size of a new
    // order and give its hosts wrong places.
    hostPlaces_.clear();
}

const core::Provider<std::shared_ptr<MonitorOrder>> monitorOrderProvider{
    "monitorOrderProvider", [](core::Ref &) { return std::make_shared<MonitorOrder>(); }};

QList<vpn::VpnTrafficService> _withBlockedApps(const QList<vpn::VpnTrafficService> &cards, const QSet<QString> &blockedApps)
{
    QStringList missing;
    for (const QString &app : blockedApps) {
        if (std::none_of(cards.begin(), cards.end(), [&app](const auto &card) { return card.name == app; }))
            missing.append(app);
    }
    if (missing.isEmpty())
        return cards;
    // A QSet iterates in no fixed order; sorting gives the added cards the same sequence on each
    // call.
    std::sort(missing.begin(), missing.end());
    QList<vpn::VpnTrafficService> out;
    QList<vpn::VpnTrafficService> others;
    for (const auto &card : cards)
        (card.name == kMonitorOthersCard ? others : out).append(card);
    for (const QString &app : missing) {
        vpn::VpnTrafficService card;
        card.name = app;
        // monitorServiceGlyph() has no entry for this key and so returns its fallback, the globe.
        card.iconKey = QStringLiteral("globe");
        out.append(card);
    }
    out.append(others);
    return out;
}

// Translation happens only for display. Cards are told apart by comparing their name with
// kMonitorOthersCard, so the name itself has to stay untranslated.
QString _serviceLabel(const QString &label)
{
    return label == kMonitorOthersCard ? l10n::tr().network().monitor().others() : label;
}

namespace {

// Room for "↑ " and the longest count in the integer path.
struct BytesBuffer {
    char16_t chars[40];
    qsizetype size = 0;

    // There is no bounds check; the callers have to stay within 40 characters. The longest text
    // they build is an arrow, a blank and "8388608.00 GB", 15 in all.
    void add(char16_t c) { chars[size++] = c; }
    void addNumber(quint64 value)
    {
        // The digits come out last first, so they are gathered here and written backwards. Twenty
        // hold the largest quint64, and the do loop makes 0 print one digit.
        char16_t digits[20];
        int n = 0;
        do {
            digits[n++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (n > 0)
            add(digits[--n]);
    }
    void addText(const char *text)
    {
        while (*text)
            add(char16_t(*text++));
    }
    QStringView view() const { return QStringView(chars, size); }
};

// count / 2^shift with `places` decimals, rounded half up: the text QString::number gives for
// that quotient, which is exact in a double below 2^53, without going through a double.
void addQuotient(BytesBuffer &out, qint64 count, int shift, int places, const char *unit)
{
    const unsigned scale = places == 0 ? 1 : places == 1 ? 10 : 100;
    // Below 2^53 times at most 100: no overflow.
    const quint64 scaled = quint64(count) * scale;
    // Adding half of 2^shift before shifting rounds to the nearest step, so `shift` must be at
    // least 1. For 1572864 bytes in MB with one decimal: 15728640 + 524288 = 16252928, and
    // shifting by 20 gives 15, printed as "1.5".
    const quint64 rounded = (scaled + (quint64(1) << (shift - 1))) >> shift;
    out.addNumber(rounded / scale);
    if (places > 0) {
        const unsigned fraction = unsigned(rounded % scale);
        out.add(u'.');
        // Keeps the leading zero of the fraction: a rounded value of 105 at scale 100 prints as
        // "1.05".
        if (places == 2)
            out.add(char16_t(u'0' + fraction / 10));
        out.add(char16_t(u'0' + fraction % 10));
    }
    out.add(u' ');
    out.addText(unit);
}

// False for the counts the integer path does not take.
bool addBytes(BytesBuffer &out, qint64 count)
{
    // The refusal comes before the first write, so text a caller has already put into `out` stays
    // usable as a prefix.
    if (count < 0 || count >= (qint64(1) << 53))
        return false;
    // The unit follows the raw count, not the rounded one: 1048575 bytes print as "1024 KB" and
    // 1048576 as "1.0 MB".
    if (count < 1024) {
        out.addNumber(quint64(count));
        out.addText(" B");
    } else if (count < 1048576) {
        addQuotient(out, count, 10, 0, "KB");
    } else if (count < 1073741824) {
        addQuotient(out, count, 20, 1, "MB");
    } else {
        addQuotient(out, count, 30, 2, "GB");
    }
    return true;
}

// Takes what addBytes() refuses: negative counts print as plain bytes, such as "-5 B", and counts
// from 2^53 up as GB.
QString bytesByDouble(qint64 count)
{
    constexpr double kKb = 1024.0;
    if (count < 1024)
        return QString::number(count) + QStringLiteral(" B");
    return QString::number(double(count) / kKb / kKb / kKb, 'f', 2) + QStringLiteral(" GB");
}

}  // namespace

QString _bytes(qint64 count)
{
    BytesBuffer out;
    return addBytes(out, count) ? out.view().toString() : bytesByDouble(count);
}

QString monitorArrowBytes(char16_t arrow, qint64 count)
{
    BytesBuffer out;
    out.add(arrow);
    out.add(u' ');
    if (addBytes(out, count))
        return out.view().toString();
    return out.view().toString() + bytesByDouble(count);
}

QString _bytesValue(qint64 count)
{
    const QString text = _bytes(count);
    // The text holds exactly one blank, so for "1.5 MB" this gives "1.5" and _bytesUnit() gives
    // "MB".
    return text.left(text.indexOf(QLatin1Char(' ')));
}

QString _bytesUnit(qint64 count)
{
    const QString text = _bytes(count);
    return text.mid(text.lastIndexOf(QLatin1Char(' ')) + 1);
}

std::optional<QString> _shownIp(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QHostAddress address;
    // QHostAddress also accepts IPv6 text with a scope, such as "fe80::1%eth0"; the '%' test turns
    // that away.
    if (!address.setAddress(trimmed) || trimmed.contains(QLatin1Char('%')))
        return std::nullopt;
    return trimmed;
}

std::optional<QString> monitorIpRowLine(const QString &ownerText, const vpn::VpnTrafficDestination &destination)
{
    QStringList parts;
    if (!ownerText.isEmpty())
        parts.append(ownerText);
    if (!destination.proto.isEmpty() && destination.port > 0)
        parts.append(destination.proto + QLatin1Char('/') + QString::number(destination.port));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

namespace {

// The label line and the country from a service look-up and an owner look-up, each asked at
// most once.
template <typename Identify, typename Lookup>
MonitorDestinationLabels labelsOf(const vpn::VpnTrafficDestination &destination, const Identify &identify,
                                  const Lookup &lookup)
{
    MonitorDestinationLabels labels;
    // A known service ends the search: its text stands alone and the country stays empty.
    if (auto service = identify(destination.host)) {
        labels.line = std::move(service);
        return labels;
    }
    // A host name without a known service gets no labels, as the owner table is asked about
    // addresses only.
    if (!monitorIpBytes(destination.host))
        return labels;
    // With no owner found, the line can still carry the protocol and port.
    const std::optional<MonitorIpOwner> owner = lookup(destination.host);
    // The flag is the row's badge, the rest its text.
    labels.line = monitorIpRowLine(owner ? monitorIpOwnerText(*owner) : QString(), destination);
    if (owner && owner->country && !monitorCountryFlag(*owner->country).isEmpty())
        labels.country = owner->country->trimmed().toUpper();
    return labels;
}

// The lambdas hold raw pointers and answer nullopt for a null table; they must not outlive the
// tables.
template <typename Site, typename Owners>
auto cachedLookups(Site *geoSite, Owners *owners)
{
    return std::pair{[geoSite](const QString &host) { return geoSite ? geoSite->identify(host) : std::nullopt; },
                     [owners](const QString &host) { return owners ? owners->lookup(host) : std::nullopt; }};
}

}  // namespace

std::optional<QString> monitorDestinationLabel(MonitorGeoSite *geoSite, MonitorIpOwners *owners,
                                               const vpn::VpnTrafficDestination &destination)
{
    const auto [identify, lookup] = cachedLookups(geoSite, owners);
    return labelsOf(destination, identify, lookup).line;
}

std::optional<QString> monitorDestinationCountry(MonitorGeoSite *geoSite, MonitorIpOwners *owners,
                                                 const vpn::VpnTrafficDestination &destination)
{
    const auto [identify, lookup] = cachedLookups(geoSite, owners);
    return labelsOf(destination, identify, lookup).country;
}

MonitorDestinationLabels monitorDestinationLabels(const MonitorGeoSite *geoSite, const MonitorIpOwners *owners,
                                                  const vpn::VpnTrafficDestination &destination)
{
    return labelsOf(
        destination, [geoSite](const QString &host) { return geoSite ? geoSite->identifyUncached(host) : std::nullopt; },
        [owners](const QString &host) { return owners ? owners->lookupUncached(host) : std::nullopt; });
}

QString monitorLastSeenText(const QDateTime &time, const QDateTime &now)
{
    const QDateTime local = time.toLocalTime();
    // Both times are made local before their dates are compared: 23:30 UTC is already the next day
    // at UTC+2.
    const bool today = local.date() == now.toLocalTime().date();
    const QString text = l10n::formatDateSkeleton(local, today ? QStringLiteral("Hm") : QStringLiteral("Md"));
    if (!text.isEmpty())
        return text;
    // Fixed forms for when the locale formatter gives nothing: "09:05" with padded zeros, or month
    // and day without them.
    if (today)
        return QStringLiteral("%1:%2").arg(local.time().hour(), 2, 10, QLatin1Char('0')).arg(local.time().minute(), 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1/%2").arg(local.date().month()).arg(local.date().day());
}

QString monitorServiceGlyph(const QString &iconKey)
{
    static const QHash<QString, QString> glyphs{
        {QStringLiteral("message"), QStringLiteral("message")},
        {QStringLiteral("tag.fill"), QStringLiteral("tag")},
        {QStringLiteral("number"), QStringLiteral("number")},
        {QStringLiteral("play.rectangle.fill"), QStringLiteral("play")},
        {QStringLiteral("paperplane.fill"), QStringLiteral("send")},
        {QStringLiteral("camera.fill"), QStringLiteral("camera")},
        {QStringLiteral("xmark"), QStringLiteral("cross")},
        {QStringLiteral("g.circle.fill"), QStringLiteral("letterG")},
        {QStringLiteral("apple.logo"), QStringLiteral("apple")},
        {QStringLiteral("bubble.left.and.bubble.right.fill"), QStringLiteral("bubbles")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("ellipsis")},
    };
    return glyphs.value(iconKey, QStringLiteral("globe"));
}

QString monitorBlockedText(qint64 destinations, qint64 apps)
{
    const auto texts = l10n::tr().network().monitor();
    // The destination texts hold no number, so it is put in front, while the app texts take the
    // count as an argument. The destination part shows even at 0, the app part only above 0.
    QString text = QString::number(destinations) + QLatin1Char(' ') + (destinations == 1 ? texts.destOne() : texts.destOther());
    if (apps > 0)
        text += QStringLiteral(" · ") + (apps == 1 ? texts.appOne(apps) : texts.appOther(apps));
    return text;
}

}  // namespace ostrel::network
