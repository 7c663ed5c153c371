/*
 * Turns an eSIM's activation text into a PNG with a QR code and caption, then saves it to a
 * gallery or hands it to a share sheet. EsimQrActions does the drawing and reaches both targets
 * through interfaces, so either can be replaced by its provider. Saving reports its outcome as a
 * result value, while sharing passes errors on as exceptions. In this build sharing ends in a save
 * dialog: the coroutine asks through EsimSaveDialogBridge and sleeps until the view answers.
 */
#include "features/esim/application/esim_qr_actions.h"

#include "core/platform/atomic_file.h"
#include "core/platform/qr_encode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace ostrel::esim {

namespace {

constexpr int kWidth = 1020;
constexpr int kHeight = 1110;
// Used as the top offset too. The code spans 60 to 960 both ways, leaving 60 px at the right and
// 28 px above the caption.
constexpr int kCodeLeft = 60;
constexpr int kCodeSize = 900;
constexpr int kCaptionTop = 988;

}  // namespace

PicturesFolderGallery::PicturesFolderGallery(QString folder) : m_folder(std::move(folder)) {}

QCoro::Task<void> PicturesFolderGallery::add(QByteArray png, QString name)
{
    const QString folder = m_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) : m_folder;
    // mkpath also succeeds when the folder exists. A failure here is thrown as not denied, so
    // EsimQrActions::save reports failed.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw EsimGalleryError(QStringLiteral("no pictures folder"), false);
    // An empty path means nothing was saved; the denied flag travels on so that save can tell
    // refused access from other failures.
    const platform::NewUserFile saved = platform::writeNewUserFile(folder, name, QStringLiteral(".png"), png);
    if (saved.path.isEmpty())
        throw EsimGalleryError(QStringLiteral("the picture could not be written"), saved.denied);
    co_return;
}

QCoro::Task<void> SaveDialogShareSheet::share(QString path, QString mimeType, std::optional<QRectF> origin)
{
    Q_UNUSED(mimeType);
    Q_UNUSED(origin);  // a dialog is not anchored
    auto choosing = m_choose(QFileInfo(path).fileName());
    const std::optional<QString> target = co_await std::move(choosing);
    if (!target)
        co_return;
    // Opened only after the dialog is answered, so the caller must keep the file until this task
    // completes.
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error("the picture to share is gone");
    // The user's own files beside the target are left alone.
    if (platform::writeUserFileAtomically(*target, source.readAll()))
        throw std::runtime_error("the picture could not be saved there");
}

EsimSaveDialogBridge &EsimSaveDialogBridge::instance()
{
    static EsimSaveDialogBridge bridge;
    return bridge;
}

QCoro::Task<std::optional<QString>> EsimSaveDialogBridge::chooseSaveLocation(QString suggestedName)
{
    // The bridge may be destroyed during the wait. The pointer is then null, no member is touched,
    // and the caller sees the same result as a cancel.
    QPointer<EsimSaveDialogBridge> self(this);
    m_answer.reset();
    // The view must answer after this emit has returned, because the wait for answered() begins on
    // the next line.
    emit chooseRequested(suggestedName);
    co_await qCoro(this, &EsimSaveDialogBridge::answered);
    if (!self)
        co_return std::nullopt;
    // Takes the answer and empties the slot, so a path is handed out once.
    co_return std::exchange(m_answer, std::nullopt);
}

void EsimSaveDialogBridge::chosen(const QUrl &file)
{
    m_answer = file.isLocalFile() ? file.toLocalFile() : file.toString();
    emit answered();
}

void EsimSaveDialogBridge::cancelled()
{
    m_answer.reset();
    emit answered();
}

EsimQrActions::EsimQrActions(std::shared_ptr<EsimGallery> gallery, std::shared_ptr<EsimShareSheet> shareSheet)
    : m_gallery(std::move(gallery)), m_shareSheet(std::move(shareSheet))
{
}

std::optional<QByteArray> EsimQrActions::render(const QString &data, const QString &caption) const
{
    const QByteArray bytes = data.toUtf8();
    const platform::QrCodePtr code = platform::encodeQrData(bytes, QR_ECLEVEL_L);
    if (!code)
        return std::nullopt;

    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // The pixels of a new QImage are uninitialised, so the fill must come before any drawing.
    image.fill(Qt::white);
    {
        // The enclosing braces end the painter before the image is saved below.
        QPainter painter(&image);
        const int modules = code->width;
        const double module = double(kCodeSize) / modules;
        // An outline would make each rectangle one pixel wider and taller than asked.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (int y = 0; y < modules; ++y) {
            for (int x = 0; x < modules; ++x) {
                // The encoder stores one byte per module, row by row; the lowest bit marks a dark
                // one and the others must be masked off.
                if (code->data[y * modules + x] & 1) {
                    // Edges rounded to whole pixels so neighbouring modules leave no gaps.
                    const int left = kCodeLeft + int(std::lround(x * module));
                    // With 33 modules a module is about 27.27 px: the first spans 60 to 87, the
                    // second 87 to 115, and the last ends at exactly 960.
                    const int top = kCodeLeft + int(std::lround(y * module));
                    const int right = kCodeLeft + int(std::lround((x + 1) * module));
                    const int bottom = kCodeLeft + int(std::lround((y + 1) * module));
                    painter.drawRect(left, top, right - left, bottom - top);
                }
            }
        }
        QFont font;
        font.setPixelSize(34);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        // Text is drawn with the pen, which was switched off for the modules.
        painter.setPen(Qt::black);
        const QFontMetricsF metrics(font);
        const QString line = metrics.elidedText(caption, Qt::ElideRight, kCodeSize);
        const double width = metrics.horizontalAdvance(line);
        painter.drawText(QPointF((kWidth - width) / 2.0, kCaptionTop + metrics.ascent()), line);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

QCoro::Task<EsimQrSaveResult> EsimQrActions::save(QByteArray png, QString name) const
{
    // A local reference keeps the gallery alive across the waits, even if this object goes away.
    auto gallery = m_gallery;
    try {
        if (!gallery->hasAccess()) {
            auto asking = gallery->requestAccess();
            if (!co_await std::move(asking))
                co_return EsimQrSaveResult::denied;
        }
        auto adding = gallery->add(std::move(png), std::move(name));
        co_await std::move(adding);
        co_return EsimQrSaveResult::saved;
    } catch (const EsimGalleryError &error) {
        // Refused access becomes denied, whether it shows up here or in the request above;
        // everything else becomes failed.
        co_return error.denied() ? EsimQrSaveResult::denied : EsimQrSaveResult::failed;
    } catch (...) {
        co_return EsimQrSaveResult::failed;
    }
}

QCoro::Task<void> EsimQrActions::share(QByteArray png, QString name, std::optional<QRectF> origin) const
{
    auto sheet = m_shareSheet;
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid())
        throw std::runtime_error("no temporary folder");
    const QString path = folder->filePath(name + QStringLiteral(".png"));
    {
        QFile file(path);
        // The flush brings out write errors still hidden by buffering, and the braces close the
        // file before the sheet opens it.
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.flush())
            throw std::runtime_error("the picture could not be written");
    }
    // The error is held back so that the picture and its folder are removed first, on success and
    // failure alike.
    std::exception_ptr failure;
    try {
        auto sharing = sheet->share(path, QStringLiteral("image/png"), origin);
        co_await std::move(sharing);
    } catch (...) {
        failure = std::current_exception();
    }
    QFile::remove(path);
    folder.reset();
    if (failure)
        std::rethrow_exception(failure);
}

const core::Provider<std::shared_ptr<EsimGallery>> esimGalleryProvider{
    "esimGalleryProvider",
    [](core::Ref &) -> std::shared_ptr<EsimGallery> { return std::make_shared<PicturesFolderGallery>(QString()); }};

const core::Provider<std::shared_ptr<EsimShareSheet>> esimShareSheetProvider{
    "esimShareSheetProvider", [](core::Ref &) -> std::shared_ptr<EsimShareSheet> {
        // Uses the one shared bridge, so the view that answers the dialog must be connected to
        // that same instance.
        return std::make_shared<SaveDialogShareSheet>(
            [](QString suggested) { return EsimSaveDialogBridge::instance().chooseSaveLocation(std::move(suggested)); });
    }};

const core::Provider<std::shared_ptr<const EsimQrActions>> esimQrActionsProvider{
    "esimQrActionsProvider", [](core::Ref &ref) {
        return std::make_shared<const EsimQrActions>(ref.watch(esimGalleryProvider), ref.watch(esimShareSheetProvider));
    }};

}  // namespace ostrel::esim
