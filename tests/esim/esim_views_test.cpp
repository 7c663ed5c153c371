#include "esim_test_support.h"
#include "fake_timers.h"
#include "qml_harness.h"

#include "features/esim/presentation/esim_install_models.h"
#include "features/esim/presentation/esim_qml_types.h"

#include <QDir>

namespace ostrel::esim::test {
namespace {

// The eSIM views offscreen, without a warning; screenshots go to esim-screens beside the binaries.
class EsimViewsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerEsimQmlTypes(); }
    // Frees the shared engine while the application still exists (clean under LeakSanitizer).
    static void TearDownTestSuite() { QmlHarness::shutdownEngine(); }

    static void saveShot(QmlHarness &harness, const QString &name)
    {
        const QString dir = QDir(qEnvironmentVariable("OSTREL_BIN_DIR", QStringLiteral("."))).filePath(QStringLiteral("../esim-screens"));
        QDir().mkpath(dir);
        EXPECT_TRUE(harness.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

    static api::OstrelEsim owned()
    {
        api::OstrelEsim esim;
        esim.iccid = QStringLiteral("8944500012345678901");
        esim.nickname = QStringLiteral("Paris trip");
        esim.state = QStringLiteral("issued");
        esim.lpa = QStringLiteral("LPA:1$smdp.nimbus.example.net$12345678-ACT");
        esim.smdpAddress = QStringLiteral("smdp.nimbus.example.net");
        esim.apn = QStringLiteral("nimbus");
        esim.planName = QStringLiteral("France 5 GB");
        return esim;
    }

    FakeTimers timers;
    core::ProviderContainer container;
};

TEST_F(EsimViewsTest, TheManualSheetShowsBothTabs)
{
    EsimManualSheetModel model(owned(), timers, [](const QString &) {});
    EsimQrShareModel share(container, model.lpa(), model.shareCaption(), model.fileName());
    QmlHarness harness;
    QQuickItem *sheet = harness.showFile(esimManualInstallSheetUrl().toString(),
                                         {{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)},
                                          {QStringLiteral("share"), QVariant::fromValue<QObject *>(&share)}});
    ASSERT_TRUE(sheet) << harness.warnings().join('\n').toStdString();
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(sheet, QStringLiteral("esim-manual-qr"))->isVisible());
    saveShot(harness, QStringLiteral("manual_sheet_qr"));

    model.setTab(QStringLiteral("codes"));
    model.copy(QStringLiteral("code"));
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(sheet, QStringLiteral("esim-manual-codes"))->isVisible());
    EXPECT_TRUE(findNamedItem(sheet, QStringLiteral("esim-manual-copy-smdp")));
    saveShot(harness, QStringLiteral("manual_sheet_codes"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST_F(EsimViewsTest, AnOfflineCopyShowsTheNotReadyLine)
{
    api::OstrelEsim offline = owned();
    offline.lpa.reset();
    offline.smdpAddress.reset();
    EsimManualSheetModel model(offline, timers, [](const QString &) {});
    QmlHarness harness;
    QQuickItem *sheet =
        harness.showFile(esimManualInstallSheetUrl().toString(), {{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}});
    ASSERT_TRUE(sheet) << harness.warnings().join('\n').toStdString();
    harness.waitForFrame();
    saveShot(harness, QStringLiteral("manual_sheet_not_ready"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST_F(EsimViewsTest, TheGuideShowsItsStepsWithOneOpen)
{
    EsimGuideModel model(owned().iccid, owned(), [](const QString &) {});
    QmlHarness harness;
    QQuickItem *guide =
        harness.showFile(esimGuideBodyUrl().toString(), {{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)}});
    ASSERT_TRUE(guide) << harness.warnings().join('\n').toStdString();
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(guide, QStringLiteral("esim-guide-step-6")));
    saveShot(harness, QStringLiteral("guide"));
    model.toggle(6);
    harness.waitForFrame();
    saveShot(harness, QStringLiteral("guide_apn"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace ostrel::esim::test
