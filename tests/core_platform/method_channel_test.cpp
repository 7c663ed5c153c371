/*
 * Checks what a caller of MethodChannel gets back: the handler's value, the handler's own error,
 * or a not-available error when no handler answers. Calls are coroutine tasks that waitOrThrow()
 * runs to their end, and callError() turns the exception into a value whose parts can be compared.
 */
#include "core/platform/method_channel.h"

#include "support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ostrel::platform;

namespace {

// A call that succeeds marks the test as failed but still returns an error with empty fields, so
// the caller's checks go on. Exceptions of another type pass through.
MethodChannelError callError(const MethodChannel &channel, const QString &method)
{
    try {
        waitOrThrow(channel.invokeMethod(method));
    } catch (const MethodChannelError &e) {
        return e;
    }
    ADD_FAILURE() << "call succeeded";
    return MethodChannelError({}, {}, {}, {});
}

TEST(MethodChannelTest, MobileOnlyChannelsAnswerNotAvailable)
{
    for (const char *name : {channels::kLiveActivityPrefs, channels::kPushToken, channels::kNetworkWifi,
                             channels::kXrayProbe, channels::kTrafficHistory, channels::kVoiceCall,
                             channels::kAlternateIcon}) {
        SCOPED_TRACE(name);
        const auto error = callError(MethodChannel(QString::fromLatin1(name)), QStringLiteral("getToken"));
        EXPECT_TRUE(error.isNotAvailable());
        EXPECT_EQ(error.channel(), QLatin1String(name));
        EXPECT_EQ(error.method(), QStringLiteral("getToken"));
        EXPECT_THAT(error.what(), ::testing::HasSubstr("not available"));
    }
}

TEST(MethodChannelTest, HandlerAnswersUntilRemoved)
{
    MethodChannelRegistry registry;
    const QString name = QStringLiteral("ostrel.test/echo");
    // The channel is made before its handler is set, so the handler has to be looked up at the
    // call, not here.
    MethodChannel channel(name, registry);
    // `name` lives in the closure and not in the coroutine's frame, so the closure must outlive a
    // running call.
    registry.setHandler(name, [name](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
        if (method == QLatin1String("fail"))
            throw MethodChannelError(name, method, QStringLiteral("denied"), QStringLiteral("denied"));
        co_return QVariant(method + arguments.toString());
    });
    // The method name and the argument as text are joined: "get" and 42 give "get42".
    EXPECT_EQ(waitOrThrow(channel.invokeMethod(QStringLiteral("get"), 42)).toString(), QStringLiteral("get42"));
    EXPECT_EQ(callError(channel, QStringLiteral("fail")).code(), QStringLiteral("denied"));

    registry.setHandler(name, nullptr);
    EXPECT_FALSE(registry.hasHandler(name));
    EXPECT_TRUE(callError(channel, QStringLiteral("get")).isNotAvailable());
}

}  // namespace
