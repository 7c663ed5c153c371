/*
 * Checks what the crash reporter keeps and what it prepares for sending. Breadcrumbs are stored as
 * given, and listed keys lose their values in the event made from them. The redaction is first
 * tested alone, then through the reporter. The reporter is one shared instance, so the tests that
 * use it reset it before and after.
 */
#include "core/platform/crash_reporter.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ostrel::platform;

namespace {

TEST(CrashReporterTest, BeforeSendRedactsListedKeysInAnyCase)
{
    // These names match as whole keys whatever their case. The kept list holds near misses such as
    // hostname and user_email, which contain a listed name but must pass, along with the empty
    // key.
    const QStringList redacted = {"host", "Host", "ADDRESS", "egress_ip", "ip", "IP_Address", "email",
                                  "Email", "subscription_id", "sub_id", "UUID"};
    const QStringList kept = {"note", "hostname", "ip4", "user_email", "id", ""};
    BreadcrumbData data;
    // The redacted keys go in first, so an index below redacted.size() marks an entry whose value
    // must be replaced. The loop below relies on this order.
    for (const QString &key : redacted + kept)
        data.append({key, QStringLiteral("value of ") + key});

    CrashEvent event;
    event.message = QStringLiteral("boom");
    event.breadcrumbs = {Breadcrumb{QStringLiteral("net"), QStringLiteral("m"), BreadcrumbLevel::Info, data, {}}};
    const CrashEvent out = redactBreadcrumbData(event);

    ASSERT_EQ(out.breadcrumbs.size(), 1);
    const BreadcrumbData &got = out.breadcrumbs.first().data;
    ASSERT_EQ(got.size(), data.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(data[i].first.toStdString());
        EXPECT_EQ(got[i].first, data[i].first);  // same keys, same order
        const bool redact = i < redacted.size();
        // The value is replaced and the entry stays, so a reader can still see that the key was
        // present.
        EXPECT_EQ(got[i].second.toString(), redact ? QStringLiteral("[redacted]") : data[i].second.toString());
    }
    EXPECT_EQ(out.message, QStringLiteral("boom"));
}

TEST(CrashReporterTest, EventsWithoutListedKeysPassUnchanged)
{
    CrashEvent none;
    none.message = QStringLiteral("x");
    EXPECT_TRUE(redactBreadcrumbData(none).breadcrumbs.isEmpty());

    CrashEvent noteOnly;
    // One value is a number, to show that values which are not text come through unchanged too.
    const BreadcrumbData data = {{QStringLiteral("note"), 5}, {QStringLiteral("zeta"), QStringLiteral("a")}};
    // The second breadcrumb is empty and must survive as an entry without data.
    noteOnly.breadcrumbs = {Breadcrumb{QStringLiteral("c"), QStringLiteral("m"), BreadcrumbLevel::Warning, data, {}},
                            Breadcrumb{}};
    const CrashEvent out = redactBreadcrumbData(noteOnly);
    ASSERT_EQ(out.breadcrumbs.size(), 2);
    EXPECT_EQ(out.breadcrumbs[0].data, data);
    EXPECT_TRUE(out.breadcrumbs[1].data.isEmpty());
}

TEST(CrashReporterTest, CaptureKeepsLastBreadcrumbsAndPreparesRedactedEvent)
{
    auto &reporter = CrashReporter::instance();
    // Clears breadcrumbs and events that an earlier test in the same process may have left.
    reporter.reset();
    CrashReporterOptions options;
    // Four breadcrumbs, 0 to 3, meet a limit of three: the oldest is dropped and the first one
    // kept is 1.
    options.maxBreadcrumbs = 3;
    reporter.start(options);
    for (int i = 0; i < 4; ++i) {
        reporter.addBreadcrumb(QStringLiteral("auth"), QString::number(i), BreadcrumbLevel::Info,
                               {{QStringLiteral("email"), QStringLiteral("a@b.c")}});
    }
    const auto kept = reporter.breadcrumbs();
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept.first().message, QStringLiteral("1"));
    EXPECT_EQ(kept.first().data.first().second.toString(), QStringLiteral("a@b.c"));  // raw until sent

    reporter.captureException(std::make_exception_ptr(std::runtime_error("boom")), QStringLiteral("#0 main"));
    ASSERT_EQ(reporter.preparedEvents().size(), 1);
    const CrashEvent event = reporter.preparedEvents().last();
    EXPECT_EQ(event.exceptionType, QStringLiteral("std::runtime_error"));
    EXPECT_EQ(event.message, QStringLiteral("boom"));
    EXPECT_EQ(event.stackTrace, QStringLiteral("#0 main"));
    // The options above name no environment, so this is the default.
    EXPECT_EQ(event.environment, QStringLiteral("development"));
    ASSERT_EQ(event.breadcrumbs.size(), 3);
    // The same entry was still readable in the reporter's own list above; the replacement shows in
    // the prepared event.
    EXPECT_EQ(event.breadcrumbs.last().data.first().second.toString(), QStringLiteral("[redacted]"));
    reporter.reset();
}

TEST(CrashReporterTest, RunGuardedStartsReporterAndCapturesWhatEscapes)
{
    auto &reporter = CrashReporter::instance();
    reporter.reset();
    // A normal run hands back the callback's own result and leaves the reporter started.
    EXPECT_EQ(runGuarded({}, [] { return 7; }), 7);
    EXPECT_TRUE(reporter.isStarted());

    // The exception does not reach the caller: it becomes the exit code and one prepared event.
    // The count of 1 also shows that the successful run before it recorded nothing.
    EXPECT_EQ(runGuarded({}, []() -> int { throw std::logic_error("bad start"); }), EXIT_FAILURE);
    ASSERT_EQ(reporter.preparedEvents().size(), 1);
    EXPECT_EQ(reporter.preparedEvents().last().message, QStringLiteral("bad start"));
    reporter.reset();
}

}  // namespace
