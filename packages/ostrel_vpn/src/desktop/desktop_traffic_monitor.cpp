/*
 * Turns successive replies listing connections with running byte totals into traffic per
 * destination, and groups that into service cards. Each reply is compared with the totals
 * remembered per connection id, and only the growth is added to the destination, keyed by name and
 * IP. Both the remembered ids and the destinations are bounded, by a sweep before a reply is read
 * and a trim after it. The destination map owns the entries, while a separate list of pointers
 * keeps their order of arrival, so the two must change together. A snapshot only reads this state.
 */
#include "desktop_traffic_monitor.h"

#include "service_classifier.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ostrel::vpn {

namespace {

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The text form of a member: a text as it is, anything else as JSON. `scratch` holds it
// when it is not a text.
std::string_view textOf(const Json *value, std::string &scratch)
{
    if (!value)
        return {};
    // The view borrows from the JSON value or from the scratch string, so it ends with either one,
    // and a scratch must not be reused while its view is still needed.
    if (value->is_string())
        return value->get_ref<const std::string &>();
    scratch = value->dump();
    return scratch;
}

// Whether the text, upper- or lower-cased as QString does it, is the ASCII word.
bool foldsTo(std::string_view text, std::string_view word, bool upper)
{
    if (isAscii(text)) {
        // The word must already be in the target case, since only the text is folded: "Direct"
        // matches "DIRECT" with upper set.
        return text.size() == word.size()
            && std::equal(text.begin(), text.end(), word.begin(), [upper](char a, char b) {
                   return (upper ? (a >= 'a' && a <= 'z' ? char(a - 'a' + 'A') : a) : asciiLower(a)) == b;
               });
    }
    // A few letters outside ASCII fold into it (the dotless i, the long s, the Kelvin sign).
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return (upper ? decoded.toUpper() : decoded.toLower()) == QLatin1String(word.data(), qsizetype(word.size()));
}

// A number cut to an integer, else the text read as a decimal integer, else 0; a total below
// zero counts as none.
qint64 byteTotal(const Json *value)
{
    qint64 total = 0;  // no other JSON value has a decimal text form
    if (value && value->is_number())
        total = lenientInt(value);
    else if (value && value->is_string())
        total = decimalInteger(value->get_ref<const std::string &>()).value_or(0);
    return std::max<qint64>(total, 0);
}

// Byte counts add up to the largest count rather than wrap: the core's totals are its own.
qint64 plusBytes(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Callers pass counts of zero or more, so an overflow can only go upwards and the maximum is
    // the right end to stop at.
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<qint64>::max() : sum;
}

// The host, or the IP when there is none; lower-cased, trimmed, without leading and
// trailing dots.
void destinationName(std::string_view host, std::string_view ip, std::string &name)
{
    const std::string_view source = host.empty() ? ip : host;
    if (!isAscii(source)) {
        const QString lowered = QString::fromUtf8(source.data(), qsizetype(source.size())).toLower().trimmed();
        qsizetype start = 0, end = lowered.size();
        while (start < end && lowered[start] == u'.')
            ++start;
        while (end > start && lowered[end - 1] == u'.')
            --end;
        name = lowered.mid(start, end - start).toStdString();
        return;
    }
    // Plain ASCII, the usual case, is handled without a QString. Blanks go before dots, so that "
    // Example.COM. " loses its last blank, then its dot, and becomes "example.com".
    std::size_t start = 0, end = source.size();
    while (start < end && isAsciiSpace(source[start]))
        ++start;
    while (end > start && isAsciiSpace(source[end - 1]))
        --end;
    while (start < end && source[start] == '.')
        ++start;
    while (end > start && source[end - 1] == '.')
        --end;
    name.resize(end - start);
    std::transform(source.begin() + std::ptrdiff_t(start), source.begin() + std::ptrdiff_t(end), name.begin(),
                   asciiLower);
}

// Pointers into the reply's JSON, null where a member is absent. They own nothing and are valid
// only as long as that reply.
struct ConnectionFields {
    const Json *id = nullptr;
    const Json *upload = nullptr;
    const Json *download = nullptr;
    const Json *rule = nullptr;
    const Json *rulePayload = nullptr;
    const Json *chains = nullptr;
    const Json *host = nullptr;
    const Json *destinationIp = nullptr;
    const Json *network = nullptr;
    const Json *destinationPort = nullptr;
    const Json *metadata = nullptr;  // only when it is an object
};

bool is(const std::string &key, std::string_view name)
{
    return key.size() == name.size() && std::memcmp(key.data(), name.data(), name.size()) == 0;
}

// One pass over the members, told apart by length first; null members count as absent.
ConnectionFields fieldsOf(const Json &connection)
{
    ConnectionFields fields;
    for (const auto &[key, value] : connection.get_ref<const Json::object_t &>()) {
        if (value.is_null())
            continue;
        // A name is compared only under the case of its own length, so a new member has to be
        // added under the right number or it is never found.
        switch (key.size()) {
        case 2:
            if (is(key, "id"))
                fields.id = &value;
            break;
        case 4:
            if (is(key, "rule"))
                fields.rule = &value;
            break;
        case 6:
            if (is(key, "upload"))
                fields.upload = &value;
            else if (is(key, "chains"))
                fields.chains = &value;
            break;
        case 8:
            if (is(key, "download"))
                fields.download = &value;
            else if (is(key, "metadata") && value.is_object())
                fields.metadata = &value;
            break;
        case 11:
            if (is(key, "rulePayload"))
                fields.rulePayload = &value;
            break;
        default:
            break;
        }
    }
    if (!fields.metadata)
        return fields;
    for (const auto &[key, value] : fields.metadata->get_ref<const Json::object_t &>()) {
        if (value.is_null())
            continue;
        switch (key.size()) {
        case 4:
            if (is(key, "host"))
                fields.host = &value;
            break;
        case 7:
            if (is(key, "network"))
                fields.network = &value;
            break;
        case 13:
            if (is(key, "destinationIP"))
                fields.destinationIp = &value;
            break;
        case 15:
            if (is(key, "destinationPort"))
                fields.destinationPort = &value;
            break;
        default:
            break;
        }
    }
    return fields;
}

}  // namespace

// The host's row wins; the rule is asked only when the host is in no row. That second answer is
// not cached, because the same host can come with different rules.
int DesktopTrafficMonitor::serviceRow(std::string_view name, std::string_view rule, std::string_view payload)
{
    // The table depends on the name alone; busy hosts come back often, and each look-up
    // walks the whole table.
    auto found = hostRows_.find(name);
    if (found == hostRows_.end()) {
        // Bounds the cache by starting over. This is done only after a miss, and the iterator is
        // set again below, so no cleared entry is used.
        if (hostRows_.size() >= 8192)
            hostRows_.clear();
        found = hostRows_.emplace(std::string(name), ServiceClassifier::hostRow(name)).first;
    }
    if (found->second != ServiceClassifier::kOthers)
        return found->second;
    // Joins the parts as "rule/payload"; when one of them is empty, the other stands alone without
    // a slash.
    text_.assign(rule);
    if (!rule.empty() && !payload.empty())
        text_ += '/';
    text_ += payload;
    return ServiceClassifier::ruleRow(text_);
}

// A reply without a connection array changes nothing, not even the active flags. An empty array
// does count as a reply and leaves every destination inactive.
void DesktopTrafficMonitor::ingest(const Json &data, qint64 nowMs)
{
    if (!data.is_object())
        return;
    const auto list = data.find("connections");
    if (list == data.end() || !list->is_array())
        return;

    // Must run before the poll number moves on: the sweep tells live from absent ids by comparing
    // with the number of the latest reply.
    forgetAbsentConnections(nowMs);
    ++poll_;
    for (Entry *entry : order_)
        entry->second.active = false;

    // One scratch for each text, because the views of id, IP and rule are in use at the same time.
    std::string idScratch, hostScratch, ipScratch, ruleScratch, scratch;
    std::size_t live = 0;
    for (const Json &connection : *list) {
        if (!connection.is_object())
            continue;
        const ConnectionFields fields = fieldsOf(connection);
        const std::string_view id = textOf(fields.id, idScratch);
        const std::string_view ip = textOf(fields.destinationIp, ipScratch);
        destinationName(textOf(fields.host, hostScratch), ip, name_);
        // Skipped before any total is stored, so such an entry does not count as live either.
        if (id.empty() || name_.empty())
            continue;

        const qint64 up = byteTotal(fields.upload), down = byteTotal(fields.download);
        auto totals = totals_.find(id);
        if (totals == totals_.end())
            totals = totals_.emplace(std::string(id), ConnectionTotals{}).first;
        ConnectionTotals &seen = totals->second;
        // A repeated id within one reply skips this block and keeps the base, so it is measured
        // against the earlier reply and not against its twin. It is also counted as live only
        // once.
        if (seen.poll != poll_) {
            // Its first entry in this reply. Seen in an earlier one, even with gaps: it goes
            // on from the totals it had then.
            seen.hasBase = seen.poll != 0;
            seen.baseUp = seen.up;
            seen.baseDown = seen.down;
            seen.poll = poll_;
            ++live;
        }
        // A total below the one seen before is a restarted counter and counts whole.
        const qint64 deltaUp = seen.hasBase && up >= seen.baseUp ? up - seen.baseUp : up;
        const qint64 deltaDown = seen.hasBase && down >= seen.baseDown ? down - seen.baseDown : down;
        seen.up = up;
        seen.down = down;
        seen.seenMs = nowMs;

        const std::string_view rule = textOf(fields.rule, ruleScratch);
        // The route is direct if the rule or any link of the chain says so, in any letter case.
        bool direct = foldsTo(rule, "DIRECT", true);
        if (fields.chains && fields.chains->is_array()) {
            for (const Json &chain : *fields.chains)
                direct = direct || (!chain.is_null() && foldsTo(textOf(&chain, scratch), "DIRECT", true));
        }

        // The key is the name, a bar and the IP, which may be empty. The length of the name is
        // stored so that the key can be split again without searching for the bar.
        key_.assign(name_);
        key_ += '|';
        key_ += ip;
        const auto [found, created] = destinations_.try_emplace(key_);
        Destination &destination = found->second;
        if (created) {
            destination.nameLength = name_.size();
            // Borrowed from the reply, so it must be gone when this method returns: an entry is
            // either trimmed away or has the pointer cleared when it is described.
            destination.origin = &connection;
            order_.push_back(&*found);
        }
        // Several connections can share a destination. Their bytes add up, while the route is that
        // of the last one read.
        destination.upBytes = plusBytes(destination.upBytes, deltaUp);
        destination.downBytes = plusBytes(destination.downBytes, deltaDown);
        destination.direct = direct;
        destination.lastSeen = nowMs;
        destination.active = true;
    }

    // Keeps the count equal to the number of remembered ids that carry the current poll number;
    // the sweep subtracts it from the size of the map.
    live_ = live;
    trim();
    // What is fixed at creation is read only for the destinations that stay: past 300 live
    // ones, most new ones go again at once.
    for (Entry *entry : order_) {
        if (entry->second.origin)
            describe(*entry);
    }
}

// Runs once per entry, so service, protocol and port stay those of the connection that created the
// destination.
void DesktopTrafficMonitor::describe(Entry &entry)
{
    Destination &destination = entry.second;
    const ConnectionFields fields = fieldsOf(*destination.origin);
    destination.origin = nullptr;
    std::string ruleScratch, payloadScratch, scratch;
    destination.row = serviceRow(std::string_view(entry.first).substr(0, destination.nameLength),
                                 textOf(fields.rule, ruleScratch), textOf(fields.rulePayload, payloadScratch));
    if (fields.metadata) {
        const std::string_view network = textOf(fields.network, scratch);
        destination.protocol = foldsTo(network, "tcp", false)   ? Protocol::tcp
                               : foldsTo(network, "udp", false) ? Protocol::udp
                                                                : Protocol::none;
        // Zero stands for no usable port: "443" gives 443, "70000" gives 0. The scratch may be
        // reused because the network text is no longer read.
        const qint64 port = decimalInteger(textOf(fields.destinationPort, scratch)).value_or(0);
        destination.port = port >= 1 && port <= 65535 ? int(port) : 0;
    }
}

// Absent ids are remembered for a while so that a connection missing from a few replies goes on
// from its old totals. Once forgotten, an id that returns counts whole.
void DesktopTrafficMonitor::forgetAbsentConnections(qint64 nowMs)
{
    // Those of the latest reply are live; the rest have been away since.
    const std::size_t absent = totals_.size() - live_;
    // Sweeps are at least ten seconds apart unless too many absent ids pile up. A clock that was
    // set back also triggers one, as the difference would otherwise stay negative until it caught
    // up.
    const bool due = nowMs < lastSweepMs_ || nowMs - lastSweepMs_ >= 10000;
    if (!due && absent <= kMaxRememberedAbsent)
        return;
    lastSweepMs_ = nowMs;
    std::erase_if(totals_, [&](const auto &item) {
        const bool expired = nowMs - item.second.seenMs > kRememberAbsentMs;
        // After a long pause between replies, even ids of the latest one can expire. The live
        // count has to follow, or the subtraction below would wrap around.
        if (expired && item.second.poll == poll_)
            --live_;
        return expired;
    });
    if (totals_.size() - live_ <= kMaxRememberedAbsent)
        return;
    // Still too many: the ones away longest go first.
    std::vector<qint64> seen;
    for (const auto &[id, totals] : totals_) {
        if (totals.poll != poll_)
            seen.push_back(totals.seenMs);
    }
    // More ids are absent than allowed here, so at least one is dropped and the index below is
    // valid. With 5 absent and a limit of 3, two go, and the cut is the second-oldest time.
    std::size_t toDrop = seen.size() - kMaxRememberedAbsent;
    const auto cut = seen.begin() + std::ptrdiff_t(toDrop - 1);
    std::nth_element(seen.begin(), cut, seen.end());
    const qint64 newestDropped = *cut;
    for (auto it = totals_.begin(); it != totals_.end() && toDrop > 0;) {
        // Several ids can share the cut time; the counter ends the loop once enough are gone, so
        // ties do not take more than needed.
        if (it->second.poll != poll_ && it->second.seenMs <= newestDropped) {
            it = totals_.erase(it);
            --toDrop;
        } else {
            ++it;
        }
    }
}

// Brings the destinations back to the limit. Their bytes go with them, so a dropped destination
// that returns starts from zero.
void DesktopTrafficMonitor::trim()
{
    if (order_.size() <= std::size_t(kMaxDestinations))
        return;
    std::size_t excess = order_.size() - std::size_t(kMaxDestinations);
    std::vector<bool> drop(order_.size(), false);
    // Inactive before active, oldest first within each; the active ones were all seen now,
    // so among them insertion order decides.
    std::vector<std::size_t> inactive;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        if (!order_[i]->second.active)
            inactive.push_back(i);
    }
    // With no more inactive entries than the excess, all of them go and sorting is needless.
    // Otherwise the stable sort lets arrival order decide between equal times.
    if (inactive.size() > excess) {
        std::stable_sort(inactive.begin(), inactive.end(), [&](std::size_t a, std::size_t b) {
            return order_[a]->second.lastSeen < order_[b]->second.lastSeen;
        });
        inactive.resize(excess);
    }
    for (const std::size_t i : inactive)
        drop[i] = true;
    excess -= inactive.size();
    // The rest is taken from the earliest active entries: with 10 too many and 4 inactive, those 4
    // go and 6 active ones follow.
    for (std::size_t i = 0; i < order_.size() && excess > 0; ++i) {
        if (!drop[i]) {
            drop[i] = true;
            --excess;
        }
    }

    // Closes the gaps in place, keeping the order. The key is read through the pointer before its
    // entry is erased, and no pointer to an erased entry is kept.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        if (drop[i])
            destinations_.erase(destinations_.find(order_[i]->first));
        else
            order_[kept++] = order_[i];
    }
    order_.resize(kept);
}

// Works on copies and pointers, so it may be called between replies without changing what is
// counted.
QList<VpnTrafficService> DesktopTrafficMonitor::snapshot() const
{
    struct Group {
        int row = ServiceClassifier::kOthers;
        std::vector<const Entry *> members;
        qint64 up = 0;
        qint64 down = 0;
        qint64 lastSeen = 0;
    };
    // Rows of the table, and one more for "Others"; groups in the order they first appear.
    constexpr std::size_t kNoGroup = std::size_t(-1);
    std::vector<std::size_t> groupOfRow(ServiceClassifier::rules().size() + 1, kNoGroup);
    std::vector<Group> groups;
    for (const Entry *entry : order_) {
        const Destination &destination = entry->second;
        // The shift by one needs the value for "Others" to be -1: it takes slot 0, and table row 0
        // takes slot 1.
        std::size_t &at = groupOfRow[std::size_t(destination.row + 1)];
        if (at == kNoGroup) {
            at = groups.size();
            groups.push_back(Group{destination.row, {}, 0, 0, 0});
        }
        Group &group = groups[at];
        group.members.push_back(entry);
        group.up = plusBytes(group.up, destination.upBytes);
        group.down = plusBytes(group.down, destination.downBytes);
        group.lastSeen = std::max(group.lastSeen, destination.lastSeen);
    }

    // Held apart from the ranking, so this card comes last even when it has the most traffic.
    std::optional<Group> others;
    std::vector<Group> named;
    for (Group &group : groups) {
        if (group.row == ServiceClassifier::kOthers)
            others = std::move(group);
        else
            named.push_back(std::move(group));
    }
    std::stable_sort(named.begin(), named.end(), [](const Group &a, const Group &b) {
        const qint64 totalA = plusBytes(a.up, a.down), totalB = plusBytes(b.up, b.down);
        if (totalA != totalB)
            return totalA > totalB;
        return a.lastSeen > b.lastSeen;
    });
    // One place is reserved for "Others" if it exists. Named groups beyond the limit are left out,
    // and their bytes are not moved into it.
    const std::size_t namedKept = std::min<std::size_t>(named.size(), others ? kMaxCards - 1 : kMaxCards);
    named.resize(namedKept);
    if (others)
        named.push_back(std::move(*others));

    // The cards as their JSON form would read back: texts trimmed, routes and protocols
    // in their fixed spellings.
    QList<VpnTrafficService> cards;
    cards.reserve(qsizetype(named.size()));
    for (Group &group : named) {
        const bool isOthers = group.row == ServiceClassifier::kOthers;
        std::stable_sort(group.members.begin(), group.members.end(), [](const Entry *a, const Entry *b) {
            return plusBytes(a->second.upBytes, a->second.downBytes) > plusBytes(b->second.upBytes, b->second.downBytes);
        });
        // The list is cut only now, after the group's sums were made, so a card's totals can be
        // larger than those of its listed destinations together.
        const std::size_t shown = std::min<std::size_t>(group.members.size(), isOthers ? 20 : 6);
        const ServiceClass service = ServiceClassifier::classOfRow(group.row);
        VpnTrafficService card;
        card.name = service.label;
        card.iconKey = service.iconKey;
        card.upBytes = group.up;
        card.downBytes = group.down;
        card.destinations.reserve(qsizetype(shown));
        for (std::size_t i = 0; i < shown; ++i) {
            const std::string &key = group.members[i]->first;
            const Destination &d = group.members[i]->second;
            VpnTrafficDestination item;
            item.host = QString::fromUtf8(key.data(), qsizetype(d.nameLength)).trimmed();
            // Skips the bar: a name of 11 bytes ends before index 11, and the IP starts at 12.
            item.ip = QString::fromUtf8(key.data() + d.nameLength + 1, qsizetype(key.size() - d.nameLength - 1))
                          .trimmed();
            item.route = d.direct ? QStringLiteral("direct") : QStringLiteral("proxy");
            item.upBytes = d.upBytes;
            item.downBytes = d.downBytes;
            item.proto = d.protocol == Protocol::tcp   ? QStringLiteral("TCP")
                         : d.protocol == Protocol::udp ? QStringLiteral("UDP")
                                                       : QString();
            item.port = d.port;
            card.destinations.append(std::move(item));
        }
        cards.append(std::move(card));
    }
    return cards;
}

// All four go together: the list points into the destination map, and the live count must not
// exceed the remembered ids. The host cache stays, since it depends on names alone. The next reply
// then counts each connection's total whole.
void DesktopTrafficMonitor::reset()
{
    totals_.clear();
    live_ = 0;
    destinations_.clear();
    order_.clear();
}

}  // namespace ostrel::vpn
