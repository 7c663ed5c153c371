/*
 * Runs the icon service against a method channel whose platform side is a lambda, so a test
 * decides what the platform answers and reads back what the service sent. answer() installs that
 * lambda in the fixture's registry. The lambda reads the fixture's fields on each call, so a test
 * can change them between calls without installing it again. Until answer() runs, the channel has
 * no handler, which is the state the last test needs.
 */
#include "qt_print.h"
#include "ui/ostrel/widgets/app_icon_service.h"

#include "support.h"

#include <gtest/gtest.h>

using namespace ostrel::ui;
using ostrel::platform::MethodChannel;
using ostrel::platform::MethodChannelError;
using ostrel::platform::MethodChannelRegistry;

namespace {

struct IconFixture : ::testing::Test {
    MethodChannelRegistry registry;
    // Must stay below registry: members are built in declaration order, and the channel is
    // constructed from it.
    AppIconService service{MethodChannel(QStringLiteral("icons"), registry)};
    QVariant supported = true;
    QVariant current;
    QList<QVariant> sets;
    // Being set is what refuses the change, not the text: an empty string still makes the handler
    // throw.
    std::optional<QString> reject;  // the platform's message
    bool setHasNoHandler = false;

    void answer()
    {
        registry.setHandler(QStringLiteral("icons"), [this](QString method, QVariant args) -> QCoro::Task<QVariant> {
            // Copies: QCoro moves from what co_return names.
            if (method == QLatin1String("supportsAlternateIcons"))
                co_return QVariant(supported);
            if (method == QLatin1String("getAlternateIconName"))
                co_return QVariant(current);
            // Any method but the two queries ends here. The arguments are recorded before either
            // throw, so a refused change is still in sets.
            sets.append(args);
            // Tested before reject, so the missing handler wins when a test leaves both set.
            if (setHasNoHandler)
                throw MethodChannelError(QStringLiteral("icons"), method, QString::fromLatin1(MethodChannelError::kNotAvailable),
                                         QStringLiteral("no handler"));
            if (reject)
                throw MethodChannelError(QStringLiteral("icons"), method, QStringLiteral("denied"), *reject);
            co_return QVariant();
        });
    }
};

TEST_F(IconFixture, CurrentIconByExactName)
{
    answer();
    // An invalid variant and one holding a null string both mean that no alternate icon is active.
    for (const QVariant &name : {QVariant(), QVariant(QString())})  {
        current = name;
        EXPECT_EQ(waitOrThrow(service.getCurrent()), OstrelAppIcon::Classic);
    }
    current = QStringLiteral("neon");
    EXPECT_EQ(waitOrThrow(service.getCurrent()), OstrelAppIcon::Neon);
    // The match is case-sensitive, and an unknown name is an error instead of a silent Classic.
    current = QStringLiteral("Neon");
    try {
        waitOrThrow(service.getCurrent());
        FAIL() << "no error";
    } catch (const AppIconUnsupportedException &e) {
        EXPECT_EQ(e.toString(), QStringLiteral("AppIconUnsupportedException: Unknown app-icon \"Neon\" reported by the platform."));
    }
}

TEST_F(IconFixture, SetSendsTheNameOrNoneForClassic)
{
    answer();
    EXPECT_EQ(waitOrThrow(service.set(OstrelAppIcon::Classic)).icon, OstrelAppIcon::Classic);
    EXPECT_EQ(waitOrThrow(service.set(OstrelAppIcon::Terminal)).icon, OstrelAppIcon::Terminal);
    ASSERT_EQ(sets.size(), 2);
    const QVariantMap classic = sets[0].toMap();
    // Checked apart from the null test below, because value() on an absent key also gives a null
    // variant. The key has to be sent.
    ASSERT_TRUE(classic.contains("iconName"));
    EXPECT_TRUE(classic.value("iconName").isNull());
    EXPECT_EQ(sets[1].toMap().value("iconName").toString(), QStringLiteral("terminal"));
}

TEST_F(IconFixture, RefusalsAreUnsupported)
{
    answer();
    supported = QVariant();  // no answer counts as false
    try {
        waitOrThrow(service.set(OstrelAppIcon::Dark));
        FAIL() << "no error";
    } catch (const AppIconUnsupportedException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("This device does not support alternate launcher icons."));
    }
    // The support query comes first, so a device without support never receives the change.
    EXPECT_TRUE(sets.isEmpty());

    supported = true;
    // A platform message is passed on as it is; an empty one is replaced by a fixed sentence.
    for (const QString &message : {QStringLiteral("busy"), QString()}) {
        reject = message;
        try {
            waitOrThrow(service.set(OstrelAppIcon::Dark));
            FAIL() << "no error";
        } catch (const AppIconUnsupportedException &e) {
            EXPECT_EQ(e.message(), message.isEmpty() ? QStringLiteral("Icon change rejected by platform.") : message);
        }
    }

    // A missing handler is no platform refusal: its own error passes through.
    setHasNoHandler = true;
    try {
        waitOrThrow(service.set(OstrelAppIcon::Dark));
        FAIL() << "no error";
    } catch (const AppIconUnsupportedException &) {
        FAIL() << "reported as unsupported";
    } catch (const MethodChannelError &e) {
        EXPECT_TRUE(e.isNotAvailable());
    }
}

TEST_F(IconFixture, WithoutANativeSideNothingFailsUnhandled)
{
    // No handler: the default icon is in use, nothing is supported, set refuses as unsupported.
    EXPECT_FALSE(waitOrThrow(service.isSupported()));
    EXPECT_EQ(waitOrThrow(service.getCurrent()), OstrelAppIcon::Classic);
    EXPECT_THROW(waitOrThrow(service.set(OstrelAppIcon::Pride)), AppIconUnsupportedException);
    EXPECT_FALSE(waitOrThrow(defaultAppIconService().isSupported()));
}

}  // namespace
