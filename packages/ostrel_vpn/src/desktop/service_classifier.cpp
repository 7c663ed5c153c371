#include "service_classifier.h"

#include <algorithm>
#include <string>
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

// A row's needles as bytes, for matching host names without building strings.
struct ByteRow {
    std::vector<std::string> fragments;                // needles without a dot
    std::vector<std::vector<std::string>> labelRuns;  // dotted needles, split into labels
};

const std::vector<ByteRow> &byteTable()
{
    static const std::vector<ByteRow> rows = [] {
        std::vector<ByteRow> built;
        built.reserve(std::size(kRows));
        for (const RowText &row : kRows) {
            ByteRow bytes;
            for (const char *needle : row.needles) {
                const std::string_view text(needle);
                if (text.find('.') == std::string_view::npos) {
                    bytes.fragments.emplace_back(text);
                    continue;
                }
                std::vector<std::string> run;
                for (const QString &label : ServiceClassifier::labels(QString::fromLatin1(needle)))
                    run.push_back(label.toStdString());
                if (!run.empty())
                    bytes.labelRuns.push_back(std::move(run));
            }
            built.push_back(std::move(bytes));
        }
        return built;
    }();
    return rows;
}

bool isAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Lower-cased as QString::toLower does: bytewise for ASCII, through QString otherwise.
void lowerInto(std::string_view text, std::string &out)
{
    if (!isAscii(text)) {
        out = QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
        return;
    }
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
}

// The ASCII needles meet UTF-8 only at ASCII bytes, so matching on bytes equals matching
// on the decoded text.
bool rowMatches(const ByteRow &row, std::span<const std::string_view> hostLabels)
{
    for (const std::string &fragment : row.fragments) {
        for (const std::string_view label : hostLabels) {
            if (label.find(fragment) != std::string_view::npos)
                return true;
        }
    }
    for (const auto &run : row.labelRuns) {
        if (run.size() > hostLabels.size())
            continue;
        for (std::size_t start = 0; start + run.size() <= hostLabels.size(); ++start) {
            bool equal = true;
            for (std::size_t i = 0; i < run.size() && equal; ++i)
                equal = hostLabels[start + i] == run[i];
            if (equal)
                return true;
        }
    }
    return false;
}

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
    int row = hostRow(host.toStdString());
    if (row == kOthers)
        row = ruleRow(ruleText.toStdString());
    return classOfRow(row);
}

int ServiceClassifier::hostRow(std::string_view host)
{
    static const int cloudflare = int(findRule(QStringLiteral("Cloudflare")) - table().data());
    static const std::vector<std::string> resolvers = [] {
        std::vector<std::string> addresses;
        for (const QString &address : resolverAddressesSorted())
            addresses.push_back(address.toStdString());
        return addresses;
    }();
    std::string name;
    lowerInto(host, name);
    if (std::find(resolvers.begin(), resolvers.end(), name) != resolvers.end())
        return cloudflare;
    std::vector<std::string_view> labels;
    for (std::size_t start = 0; start < name.size();) {
        std::size_t end = name.find('.', start);
        if (end == std::string::npos)
            end = name.size();
        if (end > start)
            labels.push_back(std::string_view(name).substr(start, end - start));
        start = end + 1;
    }
    const auto &rows = byteTable();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rowMatches(rows[i], labels))
            return int(i);
    }
    return kOthers;
}

int ServiceClassifier::ruleRow(std::string_view ruleText)
{
    static const int wechat = int(findRule(QStringLiteral("WeChat")) - table().data());
    static const int tencent = int(findRule(QStringLiteral("Tencent")) - table().data());
    std::string rule;
    lowerInto(ruleText, rule);
    if (rule.find("wechat") != std::string::npos || rule.find("weixin") != std::string::npos)
        return wechat;
    if (rule.find("tencent") != std::string::npos)
        return tencent;
    return kOthers;
}

ServiceClass ServiceClassifier::classOfRow(int row)
{
    if (row < 0 || std::size_t(row) >= table().size())
        return {QStringLiteral("ellipsis.circle"), QStringLiteral("Others")};
    const ServiceHostRule &rule = table()[std::size_t(row)];
    return {rule.iconKey, rule.label};
}

}  // namespace ostrel::vpn
