/*
 * Checks the path from an eSIM record to an installed profile: picking a usable LPA string,
 * choosing guide texts, launching the installer, and offering the QR code and manual codes as a
 * fallback. The rule functions are called on hand-built records, while the models get lambdas or
 * fake gallery and share classes that record what reached them. Model actions run as coroutines,
 * so a test starts one, waits until busy() falls and only then reads the signal spies. The QR
 * tests render a real PNG and read it back with ZBar, and the last tests write to temporary
 * folders.
 */
#include "esim_test_support.h"
#include "fake_timers.h"

#include "features/esim/application/esim_qr_actions.h"
#include "features/esim/domain/esim_install.h"
#include "features/esim/presentation/esim_install_models.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include <zbar.h>

namespace ostrel::esim::test {
namespace {

// The ICCID is fixed, so the tests below can expect the tail 8901 and the route
// /esim/owned/8944500012345678901. Fields not passed stay empty optionals, which is different from
// a blank string.
api::OstrelEsim esimWith(std::optional<QString> lpa, std::optional<QString> code = std::nullopt,
                         std::optional<QString> smdp = std::nullopt)
{
    api::OstrelEsim esim;
    esim.iccid = QStringLiteral("8944500012345678901");
    esim.lpa = std::move(lpa);
    esim.activationCode = std::move(code);
    esim.smdpAddress = std::move(smdp);
    return esim;
}

// A null pointer stands for an absent field, which lets the case tables stay plain C strings and
// still tell "absent" from "empty".
std::optional<QString> text(const char *value) { return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt; }

TEST(EsimInstallRules, ValidLpa)
{
    struct Case {
        const char *lpa;
        const char *code;
        const char *expected;
    };
    // The LPA field is tried before the activation code, and a candidate that fails the format is
    // passed over rather than ending the search. With no candidate left the result is an empty
    // optional.
    const Case cases[] = {
        {"  LPA:1$smdp.example$ABC  ", nullptr, "LPA:1$smdp.example$ABC"},  // trimmed
        {"LPA:1$ $ABC", "LPA:1$smdp.example$XYZ", "LPA:1$smdp.example$XYZ"},  // blank address: the code is tried
        {"ABCDEF", "LPA:1$smdp.example", "LPA:1$smdp.example"},             // no "$" at all in the LPA field
        {"lpa:1$smdp.example$ABC", nullptr, nullptr},                          // the prefix is case-sensitive
        {nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(esimValidLpa(esimWith(text(c.lpa), text(c.code))), text(c.expected)) << (c.lpa ? c.lpa : "none");
}

TEST(EsimInstallRules, ManualCodes)
{
    struct Case {
        const char *lpa;
        const char *code;
        const char *smdp;
        EsimManualCodes expected;
    };
    // An LPA string splits at "$" into prefix, address and code: "LPA:1$smdp.example$ABC" gives
    // "smdp.example" and "ABC". The record's own address field wins over the one inside the
    // string, and an activation code that is not an LPA string is shown as it stands.
    const Case cases[] = {
        {"LPA:1$smdp.example$ABC", nullptr, nullptr, {text("ABC"), text("smdp.example")}},
        {"LPA:1$smdp.example$ABC", nullptr, "other.example", {text("ABC"), text("other.example")}},
        {nullptr, "PLAIN-CODE", nullptr, {text("PLAIN-CODE"), std::nullopt}},
        {"LPA:1$smdp.example", nullptr, "smdp.example", {std::nullopt, text("smdp.example")}},  // two parts: no code
        {nullptr, nullptr, nullptr, {std::nullopt, std::nullopt}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(esimManualCodes(esimWith(text(c.lpa), text(c.code), text(c.smdp))), c.expected)
            << (c.lpa ? c.lpa : "none");
}

TEST(EsimInstallRules, TheBackEndsPictureIsUsedOnlyWhenItDecodesAndIsSmall)
{
    // A real PNG is encoded in memory because the function must return the decoded bytes
    // unchanged, and the comparison is made against these very bytes.
    QImage one(4, 4, QImage::Format_RGB32);
    one.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    one.save(&buffer, "PNG");
    const QString base64 = QString::fromLatin1(png.toBase64());
    auto qr = [](QString src) { return std::optional<api::OstrelEsimQr>(api::OstrelEsimQr{QStringLiteral("base64"), src}); };

    EXPECT_EQ(esimQrPicture(qr(base64)), png);
    // A data URL prefix is stripped before decoding, so both spellings give the same bytes.
    EXPECT_EQ(esimQrPicture(qr(QStringLiteral("data:image/png;base64,") + base64)), png);
    EXPECT_EQ(esimQrPicture(qr(QStringLiteral("not*base64!"))), std::nullopt);
    EXPECT_EQ(esimQrPicture(qr(QString())), std::nullopt);
    // The same picture under another kind than "base64" is not used, even though its text would
    // decode.
    EXPECT_EQ(esimQrPicture(api::OstrelEsimQr{QStringLiteral("server"), base64}), std::nullopt);
    // The payload is one byte longer than kEsimQrPictureMaxBytes before it is encoded.
    const QString big = QString::fromLatin1(QByteArray(kEsimQrPictureMaxBytes + 1, 'x').toBase64());
    EXPECT_EQ(esimQrPicture(qr(big)), std::nullopt);

    // With no LPA string to draw a code from, the picture is the only source left; when it does
    // not decode, the sheet has to say the QR is not ready.
    api::OstrelEsim pictureOnly = esimWith(std::nullopt);
    pictureOnly.qr = api::OstrelEsimQr{QStringLiteral("base64"), QStringLiteral("%%%")};
    FakeTimers timers;
    const EsimManualSheetModel undecodable(pictureOnly, timers, [](const QString &) {});
    EXPECT_TRUE(undecodable.qrNotReady());
}

TEST(EsimInstallRules, GuideHeaders)
{
    struct Case {
        const char *status;
        const char *activation;
        bool expired;
        const char *title;
        bool install;
    };
    // Status is trimmed and compared without case, unlike the activation rule further down. The
    // expired flag outranks the status: "issued" alone does not decide the title once the flag is
    // set. The install button appears just for the row that is not installed yet.
    const Case cases[] = {
        {"  ACTIVE ", nullptr, false, "You're connected", false},
        {"installed", "first_use", false, "Installed — the clock hasn't started yet", false},
        {"installed", "on_install", false, "Installed — your plan has started", false},
        {"installed", "on_purchase", false, "Installed", false},
        {"installed", "FIRST_USE", false, "Installed", false},  // compared exactly
        {"refunded", nullptr, false, "This eSIM can't be used anymore", false},
        {"issued", nullptr, true, "This eSIM can't be used anymore", false},
        {"provisioned", nullptr, false, "Not installed yet", true},
    };
    for (const Case &c : cases) {
        api::OstrelEsim esim = esimWith(std::nullopt);
        esim.state = QString::fromLatin1(c.status);
        esim.expired = c.expired;
        if (c.activation) {
            // The plan is created only for rows that name an activation, so the other rows also
            // cover a record without a plan.
            esim.plan = api::OstrelEsimPlanInfo{};
            esim.plan->activation = QString::fromLatin1(c.activation);
        }
        const EsimGuideHeader header = EsimGuideHeader::of(esim);
        EXPECT_EQ(header.title.toStdString(), c.title) << c.status;
        EXPECT_EQ(header.showInstallButton, c.install) << c.status;
    }
}

TEST(EsimInstallRules, TheGuideOpensOnStepOneAndExpandsOneStepAtATime)
{
    api::OstrelEsim esim = esimWith(std::nullopt);
    esim.apn = QStringLiteral(" nimbus ");
    esim.nickname = QStringLiteral("   ");  // present but blank: the generic line name
    esim.planName = QStringLiteral("France 5 GB");
    QStringList copied;
    EsimGuideModel guide(esim.iccid, esim, [&](const QString &value) { copied.append(value); });
    EXPECT_EQ(guide.expandedStep(), 1);
    // Toggling the open step closes it, and 0 stands for no open step.
    guide.toggle(1);
    EXPECT_EQ(guide.expandedStep(), 0);
    guide.toggle(4);
    EXPECT_EQ(guide.expandedStep(), 4);
    // The sections are read after toggle(4), because the list is a copy that carries the expanded
    // flags of that moment.
    const QVariantList sections = guide.sections();
    ASSERT_EQ(sections.size(), 2);
    const QVariantList land = sections[1].toMap()[QStringLiteral("steps")].toList();
    // Step numbers run on across the sections: the second one starts at step 4, so land[0] is the
    // step just opened and land[2] is step 6.
    ASSERT_EQ(land.size(), 3);  // with the APN, step 6
    EXPECT_EQ(land[2].toMap()[QStringLiteral("apn")], QStringLiteral("nimbus"));
    EXPECT_TRUE(land[0].toMap()[QStringLiteral("expanded")].toBool());
    const QString step1 = sections[0].toMap()[QStringLiteral("steps")].toList()[0].toMap()[QStringLiteral("body")].toString();
    EXPECT_TRUE(step1.contains(QStringLiteral("“your Ostrel eSIM”"))) << step1.toStdString();
    QSignalSpy toasts(&guide, &EsimGuideModel::toastRequested);
    guide.copyApn();
    EXPECT_EQ(copied, QStringList{QStringLiteral("nimbus")});
    ASSERT_EQ(toasts.size(), 1);
    // Argument 1 of the toast signal holds the message, here and in the other toast checks.
    EXPECT_EQ(toasts[0][1].toString(), QStringLiteral("APN copied"));
}

TEST(EsimInstallScreen, InstallOpensTheGuideOrFallsBackToTheManualSheet)
{
    const api::OstrelEsim withLpa = esimWith(QStringLiteral("LPA:1$smdp.example$ABC"));
    struct Case {
        const char *name;
        api::OstrelEsim esim;
        bool opens;
        bool toast;
    };
    // A missing LPA and a refused launch both end at the manual sheet, but only the refusal is
    // reported, since in the other case no launch was attempted.
    const Case cases[] = {
        {"opened", withLpa, true, false},
        {"refused", withLpa, false, true},
        {"no LPA", esimWith(std::nullopt), false, false},  // nothing tried: no toast
    };
    for (const Case &c : cases) {
        int opened = 0;
        // The launcher is a coroutine lambda, so its captures live in the closure and not in the
        // coroutine frame; the closure has to outlive the running task. The row's answer is copied
        // into it as opens.
        EsimInstallModel model(c.esim.iccid, c.esim, false, [&, opens = c.opens](QUrl url) -> QCoro::Task<bool> {
            ++opened;
            // QUrl lowers the scheme when it parses, so "LPA:" in the record arrives here as
            // "lpa".
            EXPECT_EQ(url.scheme(), QStringLiteral("lpa"));  // schemes compare in lower case
            co_return opens;
        });
        QSignalSpy replaced(&model, &EsimInstallModel::replaceRoute);
        QSignalSpy manual(&model, &EsimInstallModel::manualSheetRequested);
        QSignalSpy toasts(&model, &EsimInstallModel::toastRequested);
        model.install();
        // Signals are counted once busy() is false, when the launcher's answer has been handled.
        // Exactly one of the two outcomes, the route change or the manual sheet, is expected for
        // each row.
        EXPECT_TRUE(waitUntil([&] { return !model.busy(); })) << c.name;
        EXPECT_EQ(replaced.size(), c.opens ? 1 : 0) << c.name;
        if (c.opens) {
            EXPECT_EQ(replaced[0][0].toString(), QStringLiteral("/esim/owned/8944500012345678901/guide"));
        }
        EXPECT_EQ(manual.size(), c.opens ? 0 : 1) << c.name;
        EXPECT_EQ(toasts.size(), c.toast ? 1 : 0) << c.name;
    }
    // The third argument asks for the manual sheet as soon as the screen is shown. The request is
    // used up by the first shown(), so a second call must not open another sheet.
    EsimInstallModel asked(withLpa.iccid, withLpa, true);
    QSignalSpy manual(&asked, &EsimInstallModel::manualSheetRequested);
    asked.shown();
    asked.shown();  // a later rebuild opens nothing more
    EXPECT_EQ(manual.size(), 1);
}

TEST(EsimManualSheet, CodesAreCopiedAndSayCopiedForAWhile)
{
    FakeTimers timers;
    QStringList clipboard;
    EsimManualSheetModel sheet(esimWith(QStringLiteral("LPA:1$smdp.example$ABC")), timers,
                               [&](const QString &value) { clipboard.append(value); });
    EXPECT_EQ(sheet.tab(), QStringLiteral("qr"));
    EXPECT_TRUE(sheet.hasQrCode());
    // Both the file name and the caption take the last four ICCID digits, 8901, so the whole
    // number does not end up in a shared file's name.
    EXPECT_EQ(sheet.fileName(), QStringLiteral("ostrel-esim-8901"));
    EXPECT_EQ(sheet.caption(), QStringLiteral("ESIM · ICCID …8901"));
    sheet.copy(QStringLiteral("code"));
    EXPECT_EQ(clipboard, QStringList{QStringLiteral("ABC")});
    EXPECT_TRUE(sheet.isCopied(QStringLiteral("code")));
    // The mark lasts 1400 ms: it still stands at 1399 and goes with the one millisecond after
    // that. Stepping the fake clock makes the boundary exact without sleeping.
    timers.advance(std::chrono::milliseconds(1399));
    EXPECT_TRUE(sheet.isCopied(QStringLiteral("code")));
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(sheet.isCopied(QStringLiteral("code")));

    // Without an LPA string, a code or a picture, neither tab has content, and the two flags are
    // reported separately.
    const EsimManualSheetModel offline(esimWith(std::nullopt), timers, [](const QString &) {});
    EXPECT_TRUE(offline.qrNotReady());
    EXPECT_TRUE(offline.codesNotReady());
}

// ---- The QR picture

QStringList decodedSymbols(const QByteArray &png)
{
    // Grayscale8 gives one byte per pixel, the layout that the "Y800" format named below
    // describes.
    QImage image = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    // QImage pads its rows to four bytes while ZBar expects them packed, so each row is copied
    // with its bare width. One copy of the whole buffer would skew the picture for widths not
    // divisible by four.
    for (int y = 0; y < image.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width());
    zbar::ImageScanner scanner;
    // All symbologies are switched off before QR is switched on; in the other order the second
    // call would disable QR as well.
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // ZBar keeps the pointer and does not copy the pixels, so the byte array has to stay alive and
    // unchanged through the scan.
    zbar::Image scanned(unsigned(image.width()), unsigned(image.height()), "Y800", pixels.constData(),
                        static_cast<unsigned long>(pixels.size()));
    scanner.scan(scanned);
    QStringList found;
    for (auto symbol = scanned.symbol_begin(); symbol != scanned.symbol_end(); ++symbol)
        found.append(QString::fromStdString(symbol->get_data()));
    // Detaches the image from the byte array, which frees its own memory at the end of the
    // function.
    scanned.set_data(nullptr, 0);
    return found;
}

// Dark pixels' left and right ends across the caption's band.
std::pair<int, int> captionInk(const QImage &image)
{
    // The starting values are out of range on purpose, so the first dark pixel replaces both. A
    // band without dark pixels returns {width, -1}, with left greater than right.
    int left = image.width();
    int right = -1;
    for (int y = 980; y < 1060; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

class RecordingGallery final : public EsimGallery {
public:
    // The two flags separate "already allowed" from "allowed when asked", so a test can refuse at
    // the request, or grant it and fail later in add().
    bool access = true;
    bool grant = true;
    std::optional<EsimGalleryError> failure;
    QStringList names;
    bool hasAccess() override { return access; }
    QCoro::Task<bool> requestAccess() override { co_return grant; }
    QCoro::Task<void> add(QByteArray, QString name) override
    {
        // The co_return below makes this function a coroutine, so the error is stored in the task
        // and surfaces where the caller awaits it. A failed add records no name.
        if (failure)
            throw *failure;
        names.append(name);
        co_return;
    }
};

class RecordingShareSheet final : public EsimShareSheet {
public:
    bool fail = false;
    QString path;
    bool existedWhenShared = false;
    ostrel::testing::Gate *hold = nullptr;
    QCoro::Task<void> share(QString file, QString mimeType, std::optional<QRectF>) override
    {
        path = file;
        // Whether the file exists is noted at the time of the call, because the caller is expected
        // to delete it once sharing ends.
        existedWhenShared = QFileInfo::exists(file) && mimeType == QStringLiteral("image/png");
        // The gate keeps the share running until the test opens it. The path is set before the
        // wait, so a test can tell that the share has begun, and fail is read after it.
        if (ostrel::testing::Gate *gate = hold)
            co_await gate->passed();
        if (fail)
            throw std::runtime_error("no share sheet");
    }
};

TEST(EsimQrPicture, DecodesToTheActivationTextWithTheCaptionCentred)
{
    const EsimQrActions actions(std::make_shared<RecordingGallery>(), std::make_shared<RecordingShareSheet>());
    const QString lpa = QStringLiteral("LPA:1$smdp.nimbus.example.net$12345678-ACT");
    const auto png = actions.render(lpa, QStringLiteral("Paris trip · ICCID …8901"));
    ASSERT_TRUE(png);
    const QImage image = QImage::fromData(*png, "PNG");
    EXPECT_EQ(image.size(), QSize(1020, 1110));
    // Reading the code back proves that the caption and margins leave it scannable and that the
    // text is encoded without change.
    EXPECT_EQ(decodedSymbols(*png), QStringList{lpa});

    // 200 wide letters cannot fit on one line of a 1020-pixel picture, which forces the caption to
    // be cut.
    const auto longCaption = actions.render(lpa, QString(200, QLatin1Char('W')));
    ASSERT_TRUE(longCaption);
    const auto [left, right] = captionInk(QImage::fromData(*longCaption, "PNG"));
    EXPECT_GE(left, 55);
    EXPECT_LE(right, 965);
    // Column 1019 is the last one, so 1019 - right is the free space on the right. Left and right
    // space may differ by up to 6 pixels, as letter shapes have uneven side bearings.
    EXPECT_LE(std::abs(left - (1019 - right)), 6);  // centred, cut to one line
}

TEST(EsimQrPicture, SaveReportsDenialAndAFailedShareLeavesNoFile)
{
    auto gallery = std::make_shared<RecordingGallery>();
    auto sheet = std::make_shared<RecordingShareSheet>();
    // The providers hold pointers to the base classes, hence the casts. The test keeps its own
    // typed pointers to set flags and read records on the same objects.
    auto container = std::make_unique<core::ProviderContainer>(std::vector<core::Override>{
        esimGalleryProvider.overrideWithValue(std::static_pointer_cast<EsimGallery>(gallery)),
        esimShareSheetProvider.overrideWithValue(std::static_pointer_cast<EsimShareSheet>(sheet)),
    });
    EsimQrShareModel share(*container, QStringLiteral("LPA:1$smdp.example$ABC"), QStringLiteral("eSIM · ICCID …8901"),
                           QStringLiteral("ostrel-esim-8901"));
    QSignalSpy toasts(&share, &EsimQrShareModel::toastRequested);
    auto lastToast = [&] { return toasts.isEmpty() ? QString() : toasts.last()[1].toString(); };

    share.save();
    ASSERT_TRUE(waitUntil([&] { return !share.busy(); }));
    EXPECT_EQ(lastToast(), QStringLiteral("QR code saved to Photos"));
    EXPECT_EQ(gallery->names, QStringList{QStringLiteral("ostrel-esim-8901")});

    gallery->access = false;
    gallery->grant = false;  // permission refused
    share.save();
    ASSERT_TRUE(waitUntil([&] { return !share.busy(); }));
    EXPECT_EQ(lastToast(), QStringLiteral("To save the QR code, allow Ostrel to add photos in Settings."));
    // Access is still false but the request is now granted, so this run gets as far as add(), and
    // its denial must give the same advice as a refused request.
    gallery->grant = true;
    gallery->failure = EsimGalleryError(QStringLiteral("EACCES"), true);  // refused on writing
    share.save();
    ASSERT_TRUE(waitUntil([&] { return !share.busy(); }));
    EXPECT_EQ(lastToast(), QStringLiteral("To save the QR code, allow Ostrel to add photos in Settings."));

    ostrel::testing::Gate gate;
    sheet->hold = &gate;
    sheet->fail = true;
    share.share(QRectF(10, 10, 80, 40));
    share.save();  // ignored while the share runs
    share.share();
    // A path in the fake shows that the share is under way and waiting at the gate. The fake then
    // throws, so the cleanup is checked on the failing route.
    ASSERT_TRUE(waitUntil([&] { return !sheet->path.isEmpty(); }));
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !share.busy(); }));
    EXPECT_EQ(lastToast(), QStringLiteral("Couldn't open sharing. Try again."));
    EXPECT_TRUE(sheet->existedWhenShared);
    EXPECT_TRUE(sheet->path.endsWith(QStringLiteral("/ostrel-esim-8901.png")));
    EXPECT_FALSE(QFileInfo::exists(sheet->path));
    // The picture is written to a directory of its own, and that directory must be gone too, not
    // just the file in it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(sheet->path).path()));
    EXPECT_EQ(gallery->names.size(), 1);
}

TEST(EsimQrPicture, ThePicturesFolderTakesAFreeName)
{
    QTemporaryDir folder;
    PicturesFolderGallery gallery(folder.path());
    // settle() runs the task to its end and holds any exception in error, so the second add starts
    // after the first file is on disk.
    ASSERT_FALSE(settle(gallery.add(QByteArray("one"), QStringLiteral("ostrel-esim-8901"))).error);
    ASSERT_FALSE(settle(gallery.add(QByteArray("two"), QStringLiteral("ostrel-esim-8901"))).error);
    // Sorted by name, the numbered file comes first because a space sorts before a dot.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("ostrel-esim-8901 (2).png"), QStringLiteral("ostrel-esim-8901.png")}));
}

// A place the user picks may hold the file already and a "<name>.tmp" of their own: the first
// is replaced, the second left as it was.
TEST(EsimQrPicture, SavingWhereTheUserChoseReplacesOnlyThatFile)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const auto read = [](const QString &path) {
        QFile file(path);
        // The marker text makes a missing file differ from an empty one when a comparison fails.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    const QString picture = dir.filePath(QStringLiteral("picture.png"));
    const QString chosen = dir.filePath(QStringLiteral("plan.png"));
    ASSERT_TRUE(write(picture, "new picture"));
    ASSERT_TRUE(write(chosen, "old picture"));
    ASSERT_TRUE(write(chosen + QStringLiteral(".tmp"), "the user's own"));

    // The picker stands in for the save dialog and answers with the path that already exists.
    SaveDialogShareSheet sheet([chosen](QString) -> QCoro::Task<std::optional<QString>> { co_return chosen; });
    EXPECT_FALSE(settle(sheet.share(picture, QStringLiteral("image/png"), std::nullopt)).error);
    EXPECT_EQ(read(chosen), "new picture");
    EXPECT_EQ(read(chosen + QStringLiteral(".tmp")), "the user's own");
    // The source picture, the replaced file and the user's .tmp are all that may remain, so a
    // leftover working file would raise the count.
    EXPECT_EQ(dir.entryList(QDir::Files).size(), 3);
}

}  // namespace
}  // namespace ostrel::esim::test
