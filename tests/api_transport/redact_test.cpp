/*
 * Pins the exact wording of redacted values, of durations and of the messages for a missed
 * deadline or an answer that is too large. Each function is called with literal input and its text
 * compared whole, so a change of wording has to be made here too.
 */
#include "bounded_send.h"
#include "retrying_http_client.h"
#include "util/duration_text.h"
#include "util/redact.h"

#include <gtest/gtest.h>

using namespace ostrel::api;
using namespace std::chrono_literals;

TEST(RedactTest, RedactUri)
{
    struct Case {
        QString text;
        QString stage;
        QString expected;
    };
    const Case cases[] = {
        {"vmess://eyJhZGQiOiIxLjIuMy40In0=", "base64", "<redacted scheme=vmess stage=base64>"},
        {"hysteria2", "", "<redacted scheme=hysteria2>"},
        {"ss", "userinfo", "<redacted scheme=unknown stage=userinfo>"},
        {"hy2://pass@host:443", "", "<redacted scheme=hy2>"},
        {"VLESS://uuid@host:443", "", "<redacted scheme=unknown>"},
        {"vless://uuid@host:443?security=reality", "", "<redacted scheme=vless>"},
        {"trojan://secret@host", "parse", "<redacted scheme=trojan stage=parse>"},
        {"", "", "<redacted scheme=unknown>"},
        {"vmess:", "", "<redacted scheme=unknown>"},
        {"hysteria2://x", "", "<redacted scheme=hysteria2>"},
        {"wireguard://key@host", "", "<redacted scheme=unknown>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(redactUri(c.text, c.stage), c.expected);
    }
    EXPECT_EQ(redactUri("vmess://x"), "<redacted scheme=vmess>");
}

TEST(RedactTest, RedactIccidAndBytes)
{
    EXPECT_EQ(redactIccid("8988247000001234"), QString::fromUtf8("••••1234"));
    EXPECT_EQ(redactIccid("1234"), QString::fromUtf8("••••1234"));
    // Below four characters nothing is shown. There are four dots whatever the length, so they do
    // not reveal it.
    EXPECT_EQ(redactIccid("123"), QString::fromUtf8("••••"));
    EXPECT_EQ(redactIccid(""), QString::fromUtf8("••••"));

    // A missing value and an empty one read the same.
    EXPECT_EQ(redactBytes(std::nullopt), "<redacted 0 bytes>");
    EXPECT_EQ(redactBytes(QStringLiteral("data:image/p")), "<redacted 12 bytes>");
    EXPECT_EQ(redactBytes(QString()), "<redacted 0 bytes>");
}

TEST(DurationTextTest, HoursMinutesSecondsMicros)
{
    struct Case {
        std::chrono::microseconds duration;
        QString expected;
    };
    // Hours are not folded into days, so 26 h 3 min prints as 26:03. Only hours go without
    // padding, the fraction has six digits, and a negative duration gets one sign in front.
    const Case cases[] = {
        {30s, "0:00:30.000000"},
        {0s, "0:00:00.000000"},
        {1500ms, "0:00:01.500000"},
        {1us, "0:00:00.000001"},
        {15min + 7s, "0:15:07.000000"},
        {26h + 3min, "26:03:00.000000"},
        {-1s, "-0:00:01.000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatDuration(c.duration), c.expected);

    EXPECT_EQ(answerNotCompleteMessage(30s), "answer not complete within 0:00:30.000000");
    EXPECT_EQ(answerNotCompleteMessage(250ms), "answer not complete within 0:00:00.250000");
    EXPECT_EQ(ResponseTooLargeException(200, 1024).toString(), "ResponseTooLargeException(status 200, limit 1024 bytes)");
}
