/*
 * Builds two maps from host to label out of a protobuf-encoded site list, and normalises host
 * names to the form those maps use as keys. decodeMonitorGeoSite goes over the data twice: the
 * first pass finds the entries of the kept tags, the second reads their rules in table order. Each
 * nested message is read by opening another _Wire on a view of its bytes, so the input must stay
 * alive until the decoding returns. Malformed data met on the way throws api::FormatError, and no
 * partial result comes back.
 */
#include "features/network/domain/site_list.h"

#include <client_errors.h>

#include <QStringDecoder>

#include <array>

namespace ostrel::network {

namespace {

[[noreturn]] void fail(const char *text) { throw api::FormatError(text); }

// The tags the monitor keeps, in the order that decides ties, with the label each gives.
struct KeptTag {
    const char *tag;
    const char *label;
};
// Order is behaviour here: a host listed under both "youtube" and "google" is labelled "YouTube",
// because that row comes first. Tags must be lower case, since entry names are lowered before the
// comparison.
constexpr std::array<KeptTag, 56> kKeptTags{{
    {"youtube", "YouTube"},       {"netflix", "Netflix"},     {"tiktok", "TikTok"},
    {"douyin", "Douyin"},         {"bilibili", "Bilibili"},   {"twitch", "Twitch"},
    {"disney", "Disney+"},        {"spotify", "Spotify"},     {"primevideo", "Prime Video"},
    {"hulu", "Hulu"},             {"soundcloud", "SoundCloud"}, {"wechat", "WeChat"},
    {"telegram", "Telegram"},     {"whatsapp", "WhatsApp"},   {"signal", "Signal"},
    {"discord", "Discord"},       {"line", "LINE"},           {"instagram", "Instagram"},
    {"twitter", "X"},             {"facebook", "Facebook"},   {"reddit", "Reddit"},
    {"snapchat", "Snapchat"},     {"threads", "Threads"},     {"linkedin", "LinkedIn"},
    {"pinterest", "Pinterest"},   {"viber", "Viber"},         {"kakao", "Kakao"},
    {"openai", "OpenAI"},         {"anthropic", "Anthropic"}, {"github", "GitHub"},
    {"gitlab", "GitLab"},         {"dropbox", "Dropbox"},     {"onedrive", "OneDrive"},
    {"zoom", "Zoom"},             {"slack", "Slack"},         {"notion", "Notion"},
    {"protonmail", "Proton Mail"}, {"steam", "Steam"},        {"epicgames", "Epic Games"},
    {"playstation", "PlayStation"}, {"xbox", "Xbox"},         {"nintendo", "Nintendo"},
    {"amazon", "Amazon"},         {"ebay", "eBay"},           {"paypal", "PayPal"},
    {"alipay", "Alipay"},         {"taobao", "Taobao"},       {"jd", "JD"},
    {"qq", "QQ"},                 {"baidu", "Baidu"},         {"google", "Google"},
    {"apple", "Apple"},           {"microsoft", "Microsoft"}, {"tencent", "Tencent"},
    {"cloudflare", "Cloudflare"}, {"akamai", "Akamai"},
}};

// A wire tag is the field number shifted left by three, plus the wire type: field 2 with type 2 is
// 2 * 8 + 2 = 18, or 0x12.
constexpr std::uint64_t kTagEntry = 0x0A;  // field 1, length-delimited: a site entry / a tag text
constexpr std::uint64_t kTagRule = 0x12;   // field 2, length-delimited: a domain rule / its value
constexpr std::uint64_t kTagType = 0x08;   // field 1, varint: the rule's type

QString strictUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of being held for a next
    // call; ConvertInitialBom keeps a leading byte order mark in the text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The decoder call is lazy and the work happens on conversion to QString, so hasError can only
    // be asked afterwards.
    QString text = decoder(bytes);
    if (decoder.hasError())
        fail("Invalid UTF-8");
    return text;
}

int keptIndex(const QString &tag)
{
    for (std::size_t i = 0; i < kKeptTags.size(); ++i) {
        if (tag == QLatin1String(kKeptTags[i].tag))
            return int(i);
    }
    return -1;
}

bool isLabelChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-';
}
}  // namespace

// Each byte carries seven bits, lowest group first, and a high bit meaning more follow. AC 02
// gives 44 + (2 << 7) = 300. Ten bytes cover 64 bits, so a tenth byte that still continues is
// refused.
std::uint64_t _Wire::varint()
{
    std::uint64_t value = 0;
    for (int index = 0; index < 10; ++index) {
        if (pos_ >= bytes_.size())
            fail("Truncated varint");
        const auto byte = static_cast<unsigned char>(bytes_[pos_++]);
        value |= std::uint64_t(byte & 0x7F) << (7 * index);
        if (byte < 0x80)
            return value;
    }
    fail("Invalid varint");
}

// Steps over the value of a tag already read. For 0x1A the low three bits are 2, so a length is
// read and that many bytes are passed. Field number 0 and the group types 3 and 4 are refused.
void _Wire::skip(std::uint64_t tag)
{
    if ((tag >> 3) == 0)
        fail("Invalid field");
    switch (tag & 7) {
    case 0:
        varint();
        return;
    case 1:
        advance(8);
        return;
    case 2:
        advance(static_cast<std::int64_t>(varint()));
        return;
    case 5:
        advance(4);
        return;
    default:
        fail("Unsupported wire type");
    }
}

QByteArrayView _Wire::message()
{
    // A length of 2^63 or more turns negative in this cast, which `advance` refuses.
    const auto length = static_cast<std::int64_t>(varint());
    const qsizetype start = pos_;
    advance(length);
    return bytes_.sliced(start, pos_ - start);
}

void _Wire::advance(std::int64_t count)
{
    // Compares with the bytes left, since adding a huge count to the position could overflow.
    if (count < 0 || count > bytes_.size() - pos_)
        fail("Truncated field");
    pos_ += qsizetype(count);
}

MonitorGeoSiteIndexes decodeMonitorGeoSite(QByteArrayView bytes)
{
    // First pass: the last entry of each kept tag.
    std::array<std::optional<QByteArrayView>, kKeptTags.size()> recorded;
    bool any = false;
    _Wire list(bytes);
    while (!list.atEnd()) {
        const std::uint64_t tag = list.varint();
        if (tag != kTagEntry) {
            list.skip(tag);
            continue;
        }
        const QByteArrayView entry = list.message();
        // An entry without a name is passed over; if the name is repeated, the last one counts.
        // Rules are skipped undecoded in this pass.
        std::optional<QString> name;
        _Wire fields(entry);
        while (!fields.atEnd()) {
            const std::uint64_t field = fields.varint();
            if (field == kTagEntry)
                name = strictUtf8(fields.message()).toLower();
            else
                fields.skip(field);
        }
        if (const int index = name ? keptIndex(*name) : -1; index >= 0) {
            recorded[std::size_t(index)] = entry;
            any = true;
        }
    }
    // A list without one kept tag, empty input included, is an error rather than an empty result.
    if (!any)
        fail("No supported GeoSite tags");

    // Second pass, in table order: the first tag that names a host keeps it.
    MonitorGeoSiteIndexes indexes;
    for (std::size_t row = 0; row < kKeptTags.size(); ++row) {
        if (!recorded[row])
            continue;
        const QString label = QString::fromUtf8(kKeptTags[row].label);
        _Wire fields(*recorded[row]);
        while (!fields.atEnd()) {
            const std::uint64_t field = fields.varint();
            if (field != kTagRule) {
                fields.skip(field);
                continue;
            }
            _Wire rule(fields.message());
            // Stays 0 when the rule carries no type. Only types 2 and 3 are stored below, so such
            // a rule is dropped.
            std::uint64_t type = 0;
            QString value;
            while (!rule.atEnd()) {
                const std::uint64_t ruleField = rule.varint();
                if (ruleField == kTagType)
                    type = rule.varint();
                else if (ruleField == kTagRule)
                    value = strictUtf8(rule.message());
                else
                    rule.skip(ruleField);
            }
            // Values that do not form a host name are dropped without failing the list.
            const std::optional<QString> host = normalizeMonitorHost(value);
            if (!host)
                continue;
            // The contains tests keep the label of the earlier table row. The maps are filled
            // independently, so one host can be in both.
            if (type == 3 && !indexes.exact.contains(*host))
                indexes.exact.insert(*host, label);
            else if (type == 2 && !indexes.suffix.contains(*host))
                indexes.suffix.insert(*host, label);
        }
    }
    return indexes;
}

std::optional<QString> normalizeMonitorHost(QStringView text)
{
    // Lowering has to come before the label check, which accepts only lower-case letters.
    QString host = text.trimmed().toString().toLower();
    // Only one final dot is removed: "example.com." passes, while "example.com.." leaves an empty
    // label and is refused.
    if (host.endsWith(u'.'))
        host.chop(1);
    if (host.size() > 253 || !host.contains(u'.'))
        return std::nullopt;
    bool allDigits = true;
    qsizetype labelStart = 0;
    // Runs one step past the end so that the last label is closed by the same code as those before
    // a dot.
    for (qsizetype i = 0; i <= host.size(); ++i) {
        if (i < host.size() && host[i] != u'.') {
            if (!isLabelChar(host[i]))
                return std::nullopt;
            continue;
        }
        const qsizetype length = i - labelStart;
        // The zero-length test comes first, which keeps both index accesses inside the label.
        if (length == 0 || length > 63 || host[labelStart] == u'-' || host[i - 1] == u'-')
            return std::nullopt;
        for (qsizetype j = labelStart; j < i && allDigits; ++j)
            allDigits = host[j].isDigit();
        labelStart = i + 1;
    }
    if (allDigits)
        return std::nullopt;
    return host;
}

}  // namespace ostrel::network
