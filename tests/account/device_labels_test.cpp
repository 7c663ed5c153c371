/*
 * Pins down the texts and icons shown for a device, using tables of inputs and exact expected
 * strings, with no back end or container involved. The cases concentrate on the edges: unknown
 * models, letter case, stray spaces, empty input and the fallback texts. The helpers differ in how
 * they treat the same input, so a change to one should be checked against the expectations of the
 * others.
 */
#include "features/settings/domain/device_labels.h"

#include <gtest/gtest.h>

namespace ostrel::settings {
namespace {

// Indexed by month number minus one, so March is entry 2. The formatter takes the names as an
// argument, which keeps the expected dates independent of the machine's language.
const QStringList kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

TEST(DeviceLabels, NamesModelsAndPlatforms)
{
    // Both results are checked on the same input. The composed name is the friendly model, a
    // middle dot and the platform label; when one half is empty, the dot goes too, as in "SmartTV"
    // or "Thing".
    struct Row {
        const char *platform;
        const char *model;
        const char *composed;
        const char *friendly;
    };
    for (const Row &row : {
             Row{"ios", "iPhone17,5", "iPhone 16e · iOS", "iPhone 16e"},
             Row{"ios", "iPhone99,1", "iPhone · iOS", "iPhone"},
             Row{"ipados", "iPad14,1", "iPad · iPadOS", "iPad"},
             Row{"IOS", "iPhone13,1", "iPhone 12 mini · iOS", "iPhone 12 mini"},
             Row{"ios", "iphone13,1", "iphone13,1 · iOS", "iphone13,1"},  // the table is case-sensitive
             Row{"ios", "iPhone13,1x", "iPhone13,1x · iOS", "iPhone13,1x"},
             Row{"android", "Pixel 8", "Pixel 8 · Android", "Pixel 8"},
             Row{"android", "arm64", "arm64 · Android", "arm64"},  // the table is for Apple platforms only
             Row{"macos", "arm64", "Simulator · macOS", "Simulator"},
             Row{"windows", "Windows 11 Pro", "Windows 11 Pro · Windows", "Windows 11 Pro"},
             Row{"smartTV", "", "SmartTV", ""},
             Row{"", "Thing", "Thing", "Thing"},
             Row{"", "", "Ostrel device", ""},
         }) {
        // The middle dot takes two bytes in UTF-8, so reading these literals as Latin-1 would
        // yield an extra character and break the comparison.
        EXPECT_EQ(_composeName(QString::fromUtf8(row.platform), QString::fromUtf8(row.model)), QString::fromUtf8(row.composed))
            << row.platform << " " << row.model;
        EXPECT_EQ(_friendlyModel(QString::fromUtf8(row.platform), QString::fromUtf8(row.model)), QString::fromUtf8(row.friendly))
            << row.platform << " " << row.model;
    }
    EXPECT_EQ(_platformLabel(QStringLiteral("fridge")), "Fridge");
    EXPECT_EQ(_platformLabel(QStringLiteral(" fridge")), " fridge");  // not trimmed
    EXPECT_EQ(_platformLabel(QStringLiteral("iOS")), "iOS");
    EXPECT_EQ(_platformLabel(QString()), "");

    // Spaces and case are ignored when looking for a known name, but an unknown one comes back
    // untouched, with its leading space. Empty input gives a dash here, where _platformLabel gives
    // an empty string.
    EXPECT_EQ(platformName(QStringLiteral("  Panel ")), "Web");
    EXPECT_EQ(platformName(QStringLiteral("android_tv")), "Android TV");
    EXPECT_EQ(platformName(QString()), "—");
    EXPECT_EQ(platformName(QStringLiteral(" Fridge")), " Fridge");

    // Matching ignores case and surrounding spaces, and anything without a rule of its own, a null
    // string included, falls back to the laptop.
    EXPECT_EQ(deviceIcon(QStringLiteral("iPadOS")), DeviceIcon::Tablet);
    EXPECT_EQ(deviceIcon(QStringLiteral("android_tablet")), DeviceIcon::Tablet);
    EXPECT_EQ(deviceIcon(QStringLiteral("android_tv")), DeviceIcon::Television);
    EXPECT_EQ(deviceIcon(QStringLiteral(" TVOS ")), DeviceIcon::Television);
    EXPECT_EQ(deviceIcon(QStringLiteral("ios")), DeviceIcon::Smartphone);
    EXPECT_EQ(deviceIcon(QStringLiteral("windows")), DeviceIcon::Laptop);
    EXPECT_EQ(deviceIcon(QString()), DeviceIcon::Laptop);
}

TEST(DeviceLabels, ThisDevicesLabel)
{
    EXPECT_EQ(currentDeviceLabel("windows", "Windows 11 Pro", "24H2"), "Windows 11 Pro · Windows 24H2");
    EXPECT_EQ(currentDeviceLabel("windows", "Windows 11 Pro", ""), "Windows 11 Pro · Windows");
    // Empty parts drop out together with their separators, so a version can stand alone; the fixed
    // text appears when nothing is left.
    EXPECT_EQ(currentDeviceLabel("", "", "24H2"), "24H2");
    EXPECT_EQ(currentDeviceLabel("", "", ""), "This device");
}

TEST(DeviceLabels, DatesInLocalTime)
{
    // The epoch itself counts as "no date". The other two are built in local time, so they hold in
    // any time zone; 23:59 on December 31 would slip into the next year if the formatter converted
    // to UTC in a zone behind it.
    EXPECT_EQ(formatDeviceDate(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), kMonths), "—");
    EXPECT_EQ(formatDeviceDate(QDateTime(QDate(2025, 3, 4), QTime(10, 0)), kMonths), "Mar 4, 2025");
    EXPECT_EQ(formatDeviceDate(QDateTime(QDate(2024, 12, 31), QTime(23, 59)), kMonths), "Dec 31, 2024");
}

}  // namespace
}  // namespace ostrel::settings
