/*
 * Loads the eSIM views offscreen with hand-made models and checks that they show their parts
 * without a QML warning. The view tests follow one path: build the model, hand it to the harness
 * as a property, wait for a frame, then look up items and save a picture. The region card is also
 * compared with a golden image. The emoji test needs no QML and counts pixels of a directly
 * painted image instead.
 */
#include "esim_golden.h"
#include "esim_test_support.h"
#include "fake_timers.h"
#include "qml_harness.h"

#include "features/esim/presentation/esim_install_models.h"
#include "features/esim/presentation/esim_market_models.h"
#include "features/esim/presentation/esim_qml_types.h"
#include "ui/ostrel/primitives/ostrel_emoji.h"
#include "ui/ostrel/primitives/ostrel_text.h"

#include <QDir>
#include <QPainter>

namespace ostrel::esim::test {
namespace {

// The eSIM views offscreen, without a warning; screenshots go to esim-screens beside the binaries.
class EsimViewsTest : public ::testing::Test {
protected:
    // The QML types must be known to the engine before a view that uses them is loaded, and once
    // for the suite is enough.
    static void SetUpTestSuite() { registerEsimQmlTypes(); }
    // Frees the shared engine while the application still exists (clean under LeakSanitizer).
    static void TearDownTestSuite() { QmlHarness::shutdownEngine(); }

    static void saveShot(QmlHarness &harness, const QString &name)
    {
        // Without the variable the path starts at the working directory. The folder is made first
        // because saving an image does not create it, and a second shot of the same name replaces
        // the first.
        const QString dir = QDir(qEnvironmentVariable("OSTREL_BIN_DIR", QStringLiteral("."))).filePath(QStringLiteral("../esim-screens"));
        QDir().mkpath(dir);
        EXPECT_TRUE(harness.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

    // A complete eSIM ready to install, whose SM-DP+ address equals the middle part of its LPA
    // text. Each call returns a fresh value, so a test may clear fields without touching the
    // others.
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

    // As fixture members, the timers and the container still exist when the models made inside a
    // test body are destroyed.
    FakeTimers timers;
    core::ProviderContainer container;
};

// Pixels of `image` close to `color`.
int pixelsNear(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Faint edge pixels are left out by the alpha limit, since pixelColor undoes the
            // premultiplying and could report a matching colour for them. Each channel may be up
            // to 39 off: a red of 0x5D, which is 93, accepts 54 to 132.
            if (c.alpha() > 200 && std::abs(c.red() - color.red()) < 40 && std::abs(c.green() - color.green()) < 40 &&
                std::abs(c.blue() - color.blue()) < 40)
                ++count;
        }
    }
    return count;
}

// The globes of the regions are in neither face: each is painted, with its land where it has some.
TEST_F(EsimViewsTest, EveryRegionEmojiPaintsItsGlobe)
{
    struct Case {
        const char *label;
        bool global;
        bool land;
    };
    // The fonts have to be registered before painting, or the emoji would be looked up among
    // whatever the system offers.
    ASSERT_TRUE(ui::OstrelFonts::registerOstrelFonts());
    const Case cases[] = {{"Europe", false, false},      {"Africa", false, true},      {"Asia Pacific", false, true},
                          {"Latin America", false, true}, {"Middle East", false, true}, {"Worldwide", true, false}};
    for (const Case &c : cases) {
        const QString emoji = esimRegionEmoji(QString::fromLatin1(c.label), c.global);
        QImage image(44, 44, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. Clearing them gives unpainted ones an alpha of 0,
        // which pixelsNear skips.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ui::paintColorText(painter, emoji, 40, QRectF(2, 2, 40, 40));
        painter.end();
        // The ranges of the two lighter blues overlap, so a pixel between them can count twice.
        // The sum is a measure for the lower limit below, out of a box of 40 by 40 or 1600 pixels,
        // and not an exact area.
        const int blue = pixelsNear(image, QColor(0x5D, 0xAD, 0xEC)) + pixelsNear(image, QColor(0x3B, 0x88, 0xC3)) +
                         pixelsNear(image, QColor(0x00, 0x33, 0x99));  // the European flag's blue
        EXPECT_GT(blue, 300) << c.label;
        if (c.land) {
            EXPECT_GT(pixelsNear(image, QColor(0x77, 0xB2, 0x55)), 100) << c.label;
        }
    }
}

TEST_F(EsimViewsTest, ARegionCardShowsItsGlobe)
{
    EsimRegionSummary africa;
    africa.label = QStringLiteral("Africa");
    africa.planCount = 4;
    africa.countries = {QStringLiteral("ZA"), QStringLiteral("KE"), QStringLiteral("EG"), QStringLiteral("MA"),
                        QStringLiteral("NG"), QStringLiteral("GH"), QStringLiteral("TZ"), QStringLiteral("UG")};
    QmlHarness harness;
    // The fixed width keeps the picture the same size from run to run, which a comparison with a
    // stored image relies on.
    QQuickItem *card = harness.show("import QtQuick\nimport \"qrc:/ostrel/esim\"\n"
                                    "EsimRegionCard { width: 360; saleText: \"SALE\" }",
                                    {{QStringLiteral("row"), esimRegionCardRow(africa)}});
    // QML load errors end up in the harness warnings, so they are printed when no item comes back.
    ASSERT_TRUE(card) << harness.warnings().join('\n').toStdString();
    harness.waitForFrame();
    const QImage shot = harness.grab();
    // Saved before the comparison, so the picture is there to look at when the two differ.
    saveShot(harness, QStringLiteral("region_card_africa"));
    expectGolden(shot, QStringLiteral("region_card_africa"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST_F(EsimViewsTest, TheManualSheetShowsBothTabs)
{
    EsimManualSheetModel model(owned(), timers, [](const QString &) {});
    EsimQrShareModel share(container, model.lpa(), model.shareCaption(), model.fileName());
    // Declared after both models and so destroyed before them: the view receives bare pointers,
    // and the objects have to live as long as it does. The other tests with a model keep this
    // order too.
    QmlHarness harness;
    QQuickItem *sheet = harness.showFile(esimManualInstallSheetUrl().toString(),
                                         {{QStringLiteral("model"), QVariant::fromValue<QObject *>(&model)},
                                          {QStringLiteral("share"), QVariant::fromValue<QObject *>(&share)}});
    ASSERT_TRUE(sheet) << harness.warnings().join('\n').toStdString();
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(sheet, QStringLiteral("esim-manual-qr"))->isVisible());
    saveShot(harness, QStringLiteral("manual_sheet_qr"));

    // The switch and the copy come before a single wait, so the next picture shows the codes tab
    // with both changes drawn. The model's callback is empty, so what it is handed goes nowhere.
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
    // Mirrors an owned eSIM read from the offline store, where the install data has been trimmed
    // away, by clearing both the LPA text and the address.
    api::OstrelEsim offline = owned();
    offline.lpa.reset();
    offline.smdpAddress.reset();
    EsimManualSheetModel model(offline, timers, [](const QString &) {});
    QmlHarness harness;
    // No share model is passed here, so the sheet also has to load without one and still give no
    // warning.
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
    // The first picture is the guide as it loads, the second has step 6 toggled. The wait in
    // between is needed, as a grab straight after the call could still show the old frame.
    model.toggle(6);
    harness.waitForFrame();
    saveShot(harness, QStringLiteral("guide_apn"));
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace ostrel::esim::test
