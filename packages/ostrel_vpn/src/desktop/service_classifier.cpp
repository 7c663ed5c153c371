#include "service_classifier.h"

#include <vector>

namespace ostrel::vpn {

namespace {

struct RowText {
    const char *label;
    const char *iconKey;
    std::initializer_list<const char *> needles;
};

// Where a product and its maker both have rows, the product comes first.
const RowText kRows[] = {
    {"YouTube", "play.rectangle.fill", {"youtube", "googlevideo", "ytimg", "youtu.be"}},
    {"Netflix", "film.fill", {"netflix", "nflxvideo", "nflximg", "nflxso"}},
    {"TikTok", "music.note", {"tiktok", "byteoversea", "ibytedtos", "muscdn", "musical.ly"}},
    {"Douyin", "music.note", {"douyin", "amemv", "pstatp", "snssdk"}},
    {"Bilibili", "tv.fill", {"bilibili", "bilivideo", "hdslb", "biliapi", "b23.tv"}},
    {"Twitch", "gamecontroller.fill", {"twitch", "ttvnw", "jtvnw"}},
    {"Disney+", "sparkles.tv.fill", {"disney", "bamgrid", "dssott"}},
    {"Spotify", "music.note.list", {"spotify", "spotifycdn", "scdn.co", "spoti.fi"}},
    {"Prime Video", "film.fill", {"primevideo", "amazonvideo", "aiv-cdn", "aiv-delivery"}},
    {"Hulu", "film.fill", {"hulu", "hulustream"}},
    {"SoundCloud", "music.note.list", {"soundcloud", "sndcdn"}},
    {"WeChat", "message", {"wechat", "weixin", "wx.qq.com", "qpic.cn"}},
    {"Telegram", "paperplane.fill", {"telegram", "t.me", "tdesktop.com", "telesco.pe"}},
    {"WhatsApp", "phone.bubble.left.fill", {"whatsapp", "wa.me"}},
    {"Signal", "lock.message.fill", {"signal.org", "whispersystems.org", "signal.art"}},
    {"Discord", "bubble.left.and.bubble.right.fill", {"discord", "discordapp"}},
    {"LINE", "bubble.left.fill", {"line.me", "line-apps.com", "line-scdn.net", "line.naver.jp"}},
    {"Instagram", "camera.fill", {"instagram", "cdninstagram", "ig.me"}},
    {"X", "bird.fill", {"twitter", "twimg", "x.com", "t.co"}},
    {"Facebook", "person.2.fill", {"facebook", "fbcdn", "fbsbx", "fb.com", "fb.me", "messenger.com"}},
    {"Reddit", "text.bubble.fill", {"reddit", "redd.it"}},
    {"Snapchat", "camera.viewfinder", {"snapchat", "snapkit", "sc-cdn", "snap.com"}},
    {"Threads", "at", {"threads.net", "threads.com"}},
    {"LinkedIn", "person.crop.square.fill", {"linkedin", "licdn", "lnkd.in"}},
    {"Pinterest", "pin.fill", {"pinterest", "pinimg", "pin.it"}},
    {"Viber", "phone.fill", {"viber"}},
    {"KakaoTalk", "bubble.left.fill", {"kakao", "daumcdn"}},
    {"ChatGPT", "sparkles", {"openai", "chatgpt", "oaistatic", "oaiusercontent"}},
    {"Claude", "sparkles", {"anthropic", "claude"}},
    {"Zoom", "video.fill", {"zoom.us", "zoom.com", "zoomgov.com"}},
    {"Microsoft Teams", "person.3.fill",
     {"teams.microsoft.com", "teams.live.com", "teams.office.com", "teams.cdn.office.net"}},
    {"Slack", "number.square.fill", {"slack"}},
    {"Hotmail", "envelope.fill",
     {"hotmail", "outlook.com", "outlook.live.com", "outlook.office.com", "outlook.office365.com"}},
    {"Atlassian", "checkmark.square.fill", {"atlassian", "jira.com", "bitbucket", "trello"}},
    {"Ostrel", "shield.fill", {"ostrel", "twilio"}},
    {"Dropbox", "shippingbox.fill", {"dropbox", "db.tt"}},
    {"OneDrive", "cloud.fill", {"onedrive", "1drv.com", "1drv.ms", "storage.live.com"}},
    {"Google Drive", "folder.fill",
     {"googledrive", "drive.google.com", "docs.google.com", "drive.usercontent.google.com"}},
    {"GitHub", "chevron.left.forwardslash.chevron.right", {"github", "ghcr.io"}},
    {"PayPal", "creditcard.fill", {"paypal", "braintreegateway"}},
    {"Duolingo", "book.fill", {"duolingo"}},
    {"Steam", "gamecontroller.fill", {"steampowered", "steamcontent", "steamstatic", "valve"}},
    {"PlayStation", "gamecontroller.fill", {"playstation", "sonyentertainmentnetwork"}},
    {"Xbox", "gamecontroller.fill", {"xbox"}},
    {"Nintendo", "gamecontroller.fill", {"nintendo"}},
    {"Epic Games", "gamecontroller.fill", {"epicgames", "unrealengine", "fortnite"}},
    {"Roblox", "gamecontroller.fill", {"roblox", "rbxcdn"}},
    {"Riot Games", "gamecontroller.fill", {"riotgames", "riotcdn", "leagueoflegends", "playvalorant"}},
    {"Alibaba", "cart.fill", {"alicdn", "taobao", "tmall", "aliyun", "alipay", "alibaba"}},
    {"NetEase", "music.note", {"netease", "163.com", "126.com", "126.net", "127.net"}},
    {"Baidu", "magnifyingglass", {"baidu", "bdstatic", "bdimg"}},
    {"Xiaomi", "iphone", {"xiaomi", "miui", "mi.com"}},
    {"Huawei", "iphone", {"huawei", "hicloud", "dbankcloud", "vmall.com"}},
    {"JD.com", "bag.fill", {"jd.com", "jd.hk", "360buyimg", "jdcloud"}},
    {"Pinduoduo", "bag.fill", {"pinduoduo", "yangkeduo", "pddpic"}},
    {"Meituan", "bag.fill", {"meituan", "dianping"}},
    {"Xiaohongshu", "book.fill", {"xiaohongshu", "xhscdn", "xhslink.com"}},
    {"Weibo", "text.bubble.fill", {"weibo", "sinaimg", "t.cn"}},
    {"Zhihu", "questionmark.bubble.fill", {"zhihu", "zhimg"}},
    {"Kuaishou", "play.rectangle.fill", {"kuaishou", "gifshow", "yximgs"}},
    {"iQIYI", "tv.fill", {"iqiyi", "qiyipic", "iq.com"}},
    {"Youku", "tv.fill", {"youku", "ykimg", "tudou"}},
    {"Tencent Video", "tv.fill", {"qqvideo", "v.qq.com", "video.qq.com", "wetv.vip"}},
    {"Tencent", "bubble.left.and.bubble.right.fill", {"tencent", "qcloud", "gtimg", "qq.com", "qlogo.cn"}},
    {"Apple", "apple.logo",
     {"icloud", "mzstatic", "apple.com", "apple-dns.net", "cdn-apple.com", "aaplimg.com", "apple-cloudkit.com"}},
    {"Microsoft", "window.horizontal.closed",
     {"microsoft", "msft", "windows", "azure", "msedge", "skype", "live.com", "office.com", "office.net",
      "office365.com", "msn.com", "bing.com", "bing.net"}},
    {"Google", "magnifyingglass.circle.fill",
     {"google", "gstatic", "gvt1", "gvt2", "ggpht", "doubleclick", "goo.gl", "g.co"}},
    {"Amazon", "shippingbox.fill", {"amazon", "amzn", "cloudfront", "a2z.com"}},
    {"Cloudflare", "cloud.fill", {"cloudflare", "one.one.one.one", "workers.dev", "pages.dev"}},
};
static_assert(std::size(kRows) == 69);

const std::vector<ServiceHostRule> &table()
{
    static const std::vector<ServiceHostRule> rows = [] {
        std::vector<ServiceHostRule> built;
        built.reserve(std::size(kRows));
        for (const RowText &row : kRows) {
            ServiceHostRule rule{QString::fromUtf8(row.label), QString::fromUtf8(row.iconKey), {}, {}};
            for (const char *needle : row.needles) {
                rule.needles.append(QString::fromUtf8(needle));
                rule.needleLabels.append(ServiceClassifier::labels(rule.needles.last()));
            }
            built.push_back(std::move(rule));
        }
        return built;
    }();
    return rows;
}

bool isResolverAddress(const QString &host)
{
    return ServiceClassifier::resolverAddressesSorted().contains(host);
}

}  // namespace

bool ServiceHostRule::matches(const QStringList &hostLabels) const
{
    const bool split = needleLabels.size() == needles.size();
    for (qsizetype n = 0; n < needles.size(); ++n) {
        const QString &needle = needles[n];
        if (!needle.contains(u'.')) {
            for (const QString &label : hostLabels) {
                if (label.contains(needle))
                    return true;
            }
            continue;
        }
        const QStringList parts = split ? needleLabels[n] : ServiceClassifier::labels(needle);
        if (parts.isEmpty() || parts.size() > hostLabels.size())
            continue;
        for (qsizetype start = 0; start + parts.size() <= hostLabels.size(); ++start) {
            bool equal = true;
            for (qsizetype i = 0; i < parts.size() && equal; ++i)
                equal = hostLabels[start + i] == parts[i];
            if (equal)
                return true;
        }
    }
    return false;
}

std::span<const ServiceHostRule> ServiceClassifier::rules()
{
    return table();
}

const ServiceHostRule *ServiceClassifier::findRule(const QString &label)
{
    for (const ServiceHostRule &rule : table()) {
        if (rule.label == label)
            return &rule;
    }
    return nullptr;
}

const QStringList &ServiceClassifier::resolverAddressesSorted()
{
    static const QStringList addresses = {QStringLiteral("1.0.0.1"), QStringLiteral("1.1.1.1"),
                                          QStringLiteral("2606:4700:4700::1001"),
                                          QStringLiteral("2606:4700:4700::1111")};
    return addresses;
}

QStringList ServiceClassifier::labels(const QString &text)
{
    return text.split(u'.', Qt::SkipEmptyParts);
}

ServiceClass ServiceClassifier::classify(const QString &host, const QString &ruleText)
{
    const QString name = host.toLower();
    const QString rule = ruleText.toLower();
    if (isResolverAddress(name))
        return {QStringLiteral("cloud.fill"), QStringLiteral("Cloudflare")};
    const QStringList hostLabels = labels(name);
    for (const ServiceHostRule &row : table()) {
        if (row.matches(hostLabels))
            return {row.iconKey, row.label};
    }
    if (rule.contains(QLatin1String("wechat")) || rule.contains(QLatin1String("weixin")))
        return {QStringLiteral("message"), QStringLiteral("WeChat")};
    if (rule.contains(QLatin1String("tencent")))
        return {QStringLiteral("bubble.left.and.bubble.right.fill"), QStringLiteral("Tencent")};
    return {QStringLiteral("ellipsis.circle"), QStringLiteral("Others")};
}

}  // namespace ostrel::vpn
