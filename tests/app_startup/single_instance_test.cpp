// One run per data folder: a later start on the folder hands its arguments to the run that
// holds it, and the folder is free again once that run has ended.

#include "app/single_instance.h"

#include "async_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace std::chrono_literals;
using ostrel::app::SingleInstance;

TEST(SingleInstance, ALaterStartHandsItsArgumentsToTheRunThatHoldsTheFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("application_support"));
    const QStringList arguments{QStringLiteral("ostrel"), QStringLiteral("--open"), QStringLiteral("/settings"),
                                QStringLiteral("https://example.com/login/verify?token=abc")};
    {
        SingleInstance first(folder);
        ASSERT_TRUE(first.claim());
        QList<QStringList> handed;
        QObject::connect(&first, &SingleInstance::handed, [&handed](const QStringList &given) { handed.append(given); });

        SingleInstance later(folder);
        EXPECT_FALSE(later.claim());
        // The later start blocks on its hand-over; the first run takes it on its event loop.
        auto handing = std::async(std::launch::async, [&later, &arguments] { return later.handOver(arguments, 10s); });
        ASSERT_TRUE(ostrel::testing::waitUntil([&] { return handing.wait_for(0s) == std::future_status::ready; }));
        EXPECT_TRUE(handing.get());
        ASSERT_TRUE(ostrel::testing::waitUntil([&] { return !handed.isEmpty(); }));
        EXPECT_EQ(handed, QList<QStringList>{arguments});
    }
    // The run has ended: the next start holds the folder, and a hand-over to a run that is not
    // there fails instead of waiting for ever.
    SingleInstance next(folder);
    EXPECT_TRUE(next.claim());
    SingleInstance stray(dir.filePath(QStringLiteral("elsewhere")));
    EXPECT_FALSE(stray.handOver(arguments, 200ms));
}
