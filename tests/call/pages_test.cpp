#include "call_screens_support.h"
#include "qml_harness.h"

#include "features/call/presentation/call_screens.h"

#include <QQuickItem>

namespace ostrel::call::test {
namespace {

// The phone-line pages built offscreen against the test back end on one signed-in account for
// the suite: each renders without a QML warning; screenshots land in screens/.
class CallPagesTest : public CallBackendTest {
public:
    static void TearDownTestSuite()
    {
        QmlHarness::shutdownEngine();
        screens.reset();
        shared.reset();
        CallBackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        CallBackendTest::SetUp();
        if (HasFatalFailure())
            return;
        // The singleton serves one engine for the run, so it keeps one container.
        if (!shared) {
            shared = makeCallContainer();
            signIn(*shared, "pages");
            screens = std::make_unique<CallScreens>(*shared, recordingPlatform(log, false));
            registerCallQmlTypes(screens.get());
        }
        container = shared.get();
    }

    QQuickItem *open(QmlHarness &harness, const QUrl &page, const QVariantMap &arguments = {})
    {
        QQuickItem *item = harness.showPage(page, arguments, QSize(400, 800));
        if (item)
            harness.waitForFrame();
        return item;
    }
    static QString textOf(QQuickItem *root, const QString &name)
    {
        QQuickItem *item = findNamedItem(root, name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    static void expectClean(QmlHarness &harness)
    {
        EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    }

    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::unique_ptr<CallScreens> screens;
    static inline std::shared_ptr<PlatformLog> log = std::make_shared<PlatformLog>();
    core::ProviderContainer *container = nullptr;
};

TEST_F(CallPagesTest, HomeTabs)
{
    for (const char *segment : {"calls", "sms", "voicemail", "contacts"}) {
        QmlHarness harness;
        QQuickItem *page = open(harness, callHomeScreenUrl(), {{QStringLiteral("segment"), QString::fromLatin1(segment)}});
        ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
        auto *vm = pageModel<CallHomeModel>(page);
        ASSERT_TRUE(vm);
        const QString tab = QStringLiteral("call-tab-") + QString::fromLatin1(segment);
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem *content = findNamedItem(page, tab);
            return content && content->isVisible() && vm->card().value("balanceShown").toBool() &&
                   (QLatin1String(segment) != QLatin1String("contacts") || vm->contacts().value("loaded").toBool());
        })) << segment;
        harness.waitForFrame();
        EXPECT_TRUE(findNamedItem(page, QStringLiteral("call-number-card"))) << segment;
        EXPECT_EQ(findNamedItem(page, QStringLiteral("call-keypad-fab"))->isVisible(),
                  QLatin1String(segment) != QLatin1String("voicemail"));
        EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("call_home_") + QString::fromLatin1(segment)));
        expectClean(harness);
    }
}

}  // namespace
}  // namespace ostrel::call::test
