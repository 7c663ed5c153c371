/*
 * Checks which source decides the directories: the platform's standard paths when nothing is set,
 * OSTREL_DATA_DIR when it is, and a base set in code ahead of both. The steps change process-wide
 * state and build on each other, so their order matters.
 */
#include "core/platform/well_known_dirs.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using ostrel::platform::WellKnownDirs;

namespace {

TEST(WellKnownDirsTest, OneBaseStandsInForAllFour)
{
    const QByteArray env = qgetenv("OSTREL_DATA_DIR");
    qunsetenv("OSTREL_DATA_DIR");
    EXPECT_EQ(WellKnownDirs::applicationSupport(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    EXPECT_EQ(WellKnownDirs::downloads(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));

    qputenv("OSTREL_DATA_DIR", "/tmp/from-env");
    EXPECT_EQ(WellKnownDirs::temporary(), QStringLiteral("/tmp/from-env/tmp"));

    // The override wins over the environment until it is cleared.
    WellKnownDirs::setBaseOverride(QStringLiteral("/tmp/base/"));
    // The base was given with a trailing slash, yet the expected paths hold a single one.
    EXPECT_EQ(WellKnownDirs::applicationSupport(), QStringLiteral("/tmp/base/application_support"));
    EXPECT_EQ(WellKnownDirs::temporary(), QStringLiteral("/tmp/base/tmp"));
    EXPECT_EQ(WellKnownDirs::documents(), QStringLiteral("/tmp/base/documents"));
    EXPECT_EQ(WellKnownDirs::downloads(), QStringLiteral("/tmp/base/downloads"));
    WellKnownDirs::setBaseOverride({});
    EXPECT_EQ(WellKnownDirs::documents(), QStringLiteral("/tmp/from-env/documents"));

    // A null array means the variable was unset, an empty one that it was set to nothing; each is
    // put back as it was.
    if (env.isNull())
        qunsetenv("OSTREL_DATA_DIR");
    else
        qputenv("OSTREL_DATA_DIR", env);
}

}  // namespace
