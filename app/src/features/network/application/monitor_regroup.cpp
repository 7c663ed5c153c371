/*
 * Builds the card lists of the monitor. Rows of the "Others" card are moved to the cards of known
 * services by a classifier, which asks the site list first and the IP owner list second, and the
 * blocked and ban data are applied to the result. Two providers share this path: one starts from
 * the live cards, the other from the live cards merged with the stored history. They run again
 * when a value they watch changes.
 */
#include "features/network/application/monitor_regroup.h"

#include "features/network/application/monitor_ban_cards.h"
#include "features/network/application/monitor_geosite.h"
#include "features/network/application/monitor_history.h"
#include "features/network/application/monitor_ip_owners.h"
#include "features/vpn/application/vpn_engine_providers.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <limits>

namespace ostrel::network {

namespace {

// label is what a classifier answers, name the card it leads to. Several labels may share a card:
// "Alipay" and "Taobao" both lead to "Alibaba".
struct CardRow {
    const char *label;
    const char *name;
    const char *icon;
};

// The size is part of the type. An extra row without a new count does not compile, while a count
// set too high leaves rows of null pointers. Row order matters where a name repeats, as the first
// row's icon is used.
constexpr std::array<CardRow, 52> kCardTable{{
    {"YouTube", "YouTube", "play.rectangle.fill"},
    {"Netflix", "Netflix", "film.fill"},
    {"TikTok", "TikTok", "music.note"},
    {"Douyin", "Douyin", "music.note"},
    {"Bilibili", "Bilibili", "tv.fill"},
    {"Twitch", "Twitch", "gamecontroller.fill"},
    {"Disney+", "Disney+", "sparkles.tv.fill"},
    {"Spotify", "Spotify", "music.note.list"},
    {"Prime Video", "Prime Video", "film.fill"},
    {"Hulu", "Hulu", "film.fill"},
    {"SoundCloud", "SoundCloud", "music.note.list"},
    {"WeChat", "WeChat", "message"},
    {"Telegram", "Telegram", "paperplane.fill"},
    {"WhatsApp", "WhatsApp", "phone.bubble.left.fill"},
    {"Signal", "Signal", "lock.message.fill"},
    {"Discord", "Discord", "bubble.left.and.bubble.right.fill"},
    {"LINE", "LINE", "bubble.left.fill"},
    {"Instagram", "Instagram", "camera.fill"},
    {"X", "X", "bird.fill"},
    {"Facebook", "Facebook", "person.2.fill"},
    {"Reddit", "Reddit", "text.bubble.fill"},
    {"Snapchat", "Snapchat", "camera.viewfinder"},
    {"Threads", "Threads", "at"},
    {"LinkedIn", "LinkedIn", "person.crop.square.fill"},
    {"Pinterest", "Pinterest", "pin.fill"},
    {"Viber", "Viber", "phone.fill"},
    {"Kakao", "KakaoTalk", "bubble.left.fill"},
    {"OpenAI", "ChatGPT", "sparkles"},
    {"Anthropic", "Claude", "sparkles"},
    {"GitHub", "GitHub", "chevron.left.forwardslash.chevron.right"},
    {"Dropbox", "Dropbox", "shippingbox.fill"},
    {"OneDrive", "OneDrive", "cloud.fill"},
    {"Zoom", "Zoom", "video.fill"},
    {"Slack", "Slack", "number.square.fill"},
    {"Steam", "Steam", "gamecontroller.fill"},
    {"Epic Games", "Epic Games", "gamecontroller.fill"},
    {"PlayStation", "PlayStation", "gamecontroller.fill"},
    {"Xbox", "Xbox", "gamecontroller.fill"},
    {"Nintendo", "Nintendo", "gamecontroller.fill"},
    {"Amazon", "Amazon", "shippingbox.fill"},
    {"PayPal", "PayPal", "creditcard.fill"},
    {"Alipay", "Alibaba", "cart.fill"},
    {"Taobao", "Alibaba", "cart.fill"},
    {"JD", "JD.com", "bag.fill"},
    {"QQ", "Tencent", "bubble.left.and.bubble.right.fill"},
    {"Baidu", "Baidu", "magnifyingglass"},
    {"Google", "Google", "magnifyingglass.circle.fill"},
    {"Apple", "Apple", "apple.logo"},
    {"Microsoft", "Microsoft", "window.horizontal.closed"},
    {"Tencent", "Tencent", "bubble.left.and.bubble.right.fill"},
    {"Cloudflare", "Cloudflare", "cloud.fill"},
    {"Ostrel", "Ostrel", "shield.fill"},
}};

// Label and card name lookups, the first row in table order winning.
struct CardIndex {
    QHash<QString, MonitorCard> byLabel;
    QHash<QString, MonitorCard> byName;
    CardIndex()
    {
        for (const CardRow &row : kCardTable) {
            const MonitorCard card{QString::fromUtf8(row.name), QString::fromUtf8(row.icon)};
            // insert() would replace an earlier entry, so the check is what lets the first row
            // win.
            if (!byLabel.contains(QString::fromUtf8(row.label)))
                byLabel.insert(QString::fromUtf8(row.label), card);
            if (!byName.contains(card.name))
                byName.insert(card.name, card);
        }
    }
};

// Built on first use and shared from then on; C++ runs the initialisation of a local static once,
// even with several threads.
const CardIndex &cardIndex()
{
    static const CardIndex index;
    return index;
}

// Byte counts add up to the largest count rather than wrap, as the monitor's own totals do.
qint64 plusBytes(qint64 a, qint64 b)
{
    // The builtin reports overflow instead of running into undefined signed arithmetic: the
    // largest count minus 5, plus 10, gives the largest count.
    qint64 sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<qint64>::max() : sum;
}
}  // namespace

// Tries the text as a label and then as a card name: "OpenAI" finds ChatGPT by label, "ChatGPT"
// finds it by name. An unknown text gives none, which leaves a row in "Others".
std::optional<MonitorCard> monitorCardFor(const std::optional<QString> &label)
{
    if (!label)
        return std::nullopt;
    const CardIndex &index = cardIndex();
    if (const auto found = index.byLabel.constFind(*label); found != index.byLabel.constEnd())
        return *found;
    if (const auto found = index.byName.constFind(*label); found != index.byName.constEnd())
        return *found;
    return std::nullopt;
}

// Looks at card names only, so "ChatGPT" gets its own icon while the label "OpenAI" gets the
// globe.
QString monitorCardIcon(const QString &name)
{
    const CardIndex &index = cardIndex();
    const auto found = index.byName.constFind(name);
    return found == index.byName.constEnd() ? QStringLiteral("globe") : found->iconKey;
}

// Moves the classified rows of "Others" to their service cards, together with their bytes.
// Existing cards keep their order, new cards follow in order of first appearance, and what remains
// of "Others" comes last. Without an "Others" card, or with no row to move, the list comes back as
// it was.
QList<vpn::VpnTrafficService> regroupOthersByGeoSite(const QList<vpn::VpnTrafficService> &cards,
                                                     const MonitorClassifier &classifier)
{
    const auto othersAt = std::find_if(cards.begin(), cards.end(),
                                       [](const auto &card) { return card.name == kMonitorOthersCard; });
    if (othersAt == cards.end())
        return cards;
    const vpn::VpnTrafficService &others = *othersAt;

    struct Group {
        QString iconKey;
        QList<vpn::VpnTrafficDestination> destinations;
        qint64 up = 0;
        qint64 down = 0;
        // Set once a live card has taken the group; the groups still unset at the end become new
        // cards.
        bool used = false;
    };
    // Keeps the order in which the groups arose, as the hash has none.
    QStringList groupOrder;
    QHash<QString, Group> groups;
    QList<vpn::VpnTrafficDestination> keep;
    qint64 movedUp = 0;
    qint64 movedDown = 0;
    // Each host is classified once per call: many rows share a host, and a classifier's own
    // cache would otherwise see every repeat.
    QHash<QString, std::optional<MonitorCard>> cardOfHost;
    cardOfHost.reserve(others.destinations.size());
    for (const auto &destination : others.destinations) {
        // An unknown host is remembered as well, as an empty entry, so it is not classified again
        // either.
        auto known = cardOfHost.constFind(destination.host);
        if (known == cardOfHost.constEnd())
            known = cardOfHost.insert(destination.host, monitorCardFor(classifier(destination.host)));
        const std::optional<MonitorCard> &card = *known;
        if (!card) {
            keep.append(destination);
            continue;
        }
        auto found = groups.find(card->name);
        if (found == groups.end()) {
            groupOrder.append(card->name);
            found = groups.insert(card->name, Group{});
        }
        found->iconKey = card->iconKey;
        found->destinations.append(destination);
        found->up = plusBytes(found->up, destination.upBytes);
        found->down = plusBytes(found->down, destination.downBytes);
        // Totals over all groups, needed later to work out what is left for "Others".
        movedUp = plusBytes(movedUp, destination.upBytes);
        movedDown = plusBytes(movedDown, destination.downBytes);
    }
    if (groupOrder.isEmpty())
        return cards;

    QList<vpn::VpnTrafficService> result;
    result.reserve(cards.size() + groupOrder.size());
    for (const auto &card : cards) {
        // Left out here and rebuilt at the end from what was not moved.
        if (card.name == kMonitorOthersCard)
            continue;
        const auto found = groups.find(card.name);
        // If two cards share a name, the first one takes the group; adding it to both would count
        // its bytes twice.
        if (found == groups.end() || found->used) {
            result.append(card);
            continue;
        }
        vpn::VpnTrafficService merged = card;
        // The card's total has to grow with its rows: 100 bytes up plus a group of 30 gives 130.
        merged.upBytes = plusBytes(merged.upBytes, found->up);
        merged.downBytes = plusBytes(merged.downBytes, found->down);
        merged.destinations.append(found->destinations);
        found->used = true;
        result.append(std::move(merged));
    }
    for (const QString &name : groupOrder) {
        const Group &group = groups[name];
        if (group.used)
            continue;
        vpn::VpnTrafficService card;
        card.name = name;
        card.iconKey = group.iconKey;
        card.upBytes = group.up;
        card.downBytes = group.down;
        card.destinations = group.destinations;
        result.append(std::move(card));
    }
    // Taken from the card's total and not from the rows kept, because the total may hold bytes
    // that no listed row accounts for. With 500 up and 300 moved, 200 stay, whatever the kept rows
    // add up to.
    const qint64 restUp = others.upBytes - movedUp;
    const qint64 restDown = others.downBytes - movedDown;
    // "Others" goes only when neither rows nor bytes are left.
    if (!keep.isEmpty() || restUp > 0 || restDown > 0) {
        vpn::VpnTrafficService rest;
        rest.name = kMonitorOthersCard;
        rest.iconKey = others.iconKey;
        // The moved rows can add up to more than the card's total: 100 - 120 = -20 becomes 0.
        rest.upBytes = std::max<qint64>(restUp, 0);
        rest.downBytes = std::max<qint64>(restDown, 0);
        rest.destinations = std::move(keep);
        result.append(std::move(rest));
    }
    return result;
}

// The path shared by both card providers. Everything is watched through the caller's ref, so a
// change in any of these sources rebuilds that caller.
QList<vpn::VpnTrafficService> _monitorCards(core::Ref &ref, const QList<vpn::VpnTrafficService> &cards)
{
    // Both are watched before either is looked at, so the cards are built again when the slower
    // one arrives.
    const auto siteValue = ref.watch(monitorGeoSiteProvider);
    const auto ownersValue = ref.watch(monitorIpOwnersProvider);
    std::shared_ptr<MonitorGeoSite> site;
    std::shared_ptr<MonitorIpOwners> owners;
    // While a list is loading or has failed, its pointer stays null and the cards are built
    // without it.
    if (!siteValue.hasError() && siteValue.valueOrNull())
        site = *siteValue.valueOrNull();
    if (!ownersValue.hasError() && ownersValue.valueOrNull())
        owners = *ownersValue.valueOrNull();

    QList<vpn::VpnTrafficService> regrouped = cards;
    if (site || owners) {
        regrouped = regroupOthersByGeoSite(cards, [&site, &owners](const QString &host) -> std::optional<QString> {
            // A label from the site list ends the search, even if no card is known for it; the
            // owner list is asked only when there is none. lookup() writes to its cache, which
            // ties this function to the UI thread.
            if (site) {
                if (auto label = site->identify(host))
                    return label;
            }
            if (owners) {
                if (auto owner = owners->lookup(host); owner && owner->service)
                    return owner->service;
            }
            return std::nullopt;
        });
    }
    // Applied after the regrouping, so that it works on the cards as they will be shown.
    const QSet<QString> blocked = ref.watch(monitorBlockedDomainsProvider);
    return withBannedRows(regrouped, blocked, ref.watch(monitorBanCardsProvider));
}

const core::Provider<QSet<QString>> monitorBlockedDomainsProvider{
    "monitorBlockedDomainsProvider", [](core::Ref &ref) { return ref.watch(vpn::v2rayEngineProvider)->blockedDomains(); },
    {.autoDispose = true}};

// The live cards alone, without stored rows.
const core::Provider<QList<vpn::VpnTrafficService>> monitorServicesProvider{
    "monitorServicesProvider",
    [](core::Ref &ref) { return _monitorCards(ref, ref.watch(vpn::engineSnapshotProvider).trafficServices); },
    {.autoDispose = true}};

// The live cards together with the rows of the month; it also runs again when the history reports
// changed().
const core::Provider<QList<vpn::VpnTrafficService>> monitorSheetServicesProvider{
    "monitorSheetServicesProvider",
    [](core::Ref &ref) {
        const vpn::EngineSnapshot snapshot = ref.watch(vpn::engineSnapshotProvider);
        // The history is merged before the regrouping, so stored rows filed under "Others" can
        // also move once a list knows their host. The temporary list from entries() lives until
        // the end of this statement, longer than the pointers the merge takes into it.
        return _monitorCards(ref, mergeMonitorHistory(snapshot.trafficServices, ref.watch(monitorHistoryProvider)->entries()));
    },
    {.autoDispose = true}};

}  // namespace ostrel::network
