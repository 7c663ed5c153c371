/*
 * Draws a text as a QR code PNG and writes picture bytes to a folder. The two halves share no
 * state: the bytes referralQrPng gives can be passed to the saver held by
 * affiliateImageSaverProvider. Drawing reports failure as an empty optional and saving reports it
 * by an exception, so a caller has both to handle.
 */
#include "features/affiliate/application/affiliate_sharing.h"

#include "core/platform/atomic_file.h"
#include "core/platform/well_known_dirs.h"
#include "features/auth/presentation/qr_code_item.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <stdexcept>

namespace ostrel::affiliate {

namespace {

// 64 + 1024 + 64 makes 1152: the three numbers have to change together for the white margin to
// stay even on all sides.
constexpr int kCanvas = 1152;
constexpr int kCodeLeft = 64;
constexpr int kCodeSize = 1024;

class FolderImageSaver final : public AffiliateImageSaver {
public:
    explicit FolderImageSaver(QString folder) : m_folder(std::move(folder)) {}

    QString save(const QByteArray &png, const QString &fileName) override
    {
        const QString folder = m_folder.isEmpty() ? platform::WellKnownDirs::downloads() : m_folder;
        if (folder.isEmpty() || !QDir().mkpath(folder))
            throw std::runtime_error("no folder for the picture");
        // Only the last suffix is split off, so "a.b.png" gives the base name "a.b" and the
        // extension ".png".
        const QFileInfo name(fileName);
        const QString extension = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
        const platform::NewUserFile saved = platform::writeNewUserFile(folder, name.completeBaseName(), extension, png);
        if (saved.path.isEmpty())
            throw std::runtime_error(saved.error.toStdString());
        return saved.path;
    }

private:
    QString m_folder;
};

}  // namespace

std::shared_ptr<AffiliateImageSaver> folderImageSaver(QString folder) { return std::make_shared<FolderImageSaver>(std::move(folder)); }

const core::Provider<std::shared_ptr<AffiliateImageSaver>> affiliateImageSaverProvider{
    "affiliateImageSaverProvider", [](core::Ref &) { return folderImageSaver(); }};

std::optional<QByteArray> referralQrPng(const QString &text)
{
    const QImage code = auth::qrCodeImage(text);
    if (code.isNull() || code.width() == 0)
        return std::nullopt;
    QImage canvas(kCanvas, kCanvas, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        // Without a pen drawRect fills exactly the given width and height; an outline would make
        // each black module a pixel larger.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const int modules = code.width();
        // Kept as a fraction: 25 modules give 40.96, so column 0 covers 0 to 41 and column 1
        // covers 41 to 82, counted from kCodeLeft. A right edge and the next left edge round the
        // same product, so they meet.
        const double module = double(kCodeSize) / modules;
        for (int y = 0; y < modules; ++y) {
            for (int x = 0; x < modules; ++x) {
                if (qGray(code.pixel(x, y)) < 128) {
                    // Edges on whole pixels, so that neighbouring modules leave no gaps.
                    const int left = kCodeLeft + int(std::lround(x * module));
                    const int top = kCodeLeft + int(std::lround(y * module));
                    const int right = kCodeLeft + int(std::lround((x + 1) * module));
                    const int bottom = kCodeLeft + int(std::lround((y + 1) * module));
                    painter.drawRect(left, top, right - left, bottom - top);
                }
            }
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!canvas.save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

}  // namespace ostrel::affiliate
