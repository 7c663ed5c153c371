#pragma once

#include "core/providers/providers.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace ostrel::affiliate {

// Where the share page puts the QR picture. This build has no share sheet: the picture is
// saved in the Downloads folder, which the page then shows. Tests give a folder of their own.
class AffiliateImageSaver {
public:
    virtual ~AffiliateImageSaver() = default;
    // Writes `png` under the first free name of `fileName`, "<name> (2).png", ... (no file is
    // replaced) and gives its path; throws when it cannot be written.
    virtual QString save(const QByteArray &png, const QString &fileName) = 0;
};

// Saves into `folder`, made when missing; the Downloads folder when empty.
std::shared_ptr<AffiliateImageSaver> folderImageSaver(QString folder = {});
extern const core::Provider<std::shared_ptr<AffiliateImageSaver>> affiliateImageSaverProvider;

// The share page's QR picture: 1152 by 1152, white, the code of `text` as a 1024 square at
// (64, 64). None when the text does not fit in a QR code.
std::optional<QByteArray> referralQrPng(const QString &text);

}  // namespace ostrel::affiliate
