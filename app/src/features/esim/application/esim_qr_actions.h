#pragma once

#include "core/providers/providers.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <QRectF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ostrel::esim {

enum class EsimQrSaveResult { saved, denied, failed };

// Where a saved QR picture goes. On this build: the user's Pictures folder.
class EsimGallery {
public:
    virtual ~EsimGallery() = default;
    virtual bool hasAccess() = 0;
    // Asks for access; true when granted.
    virtual QCoro::Task<bool> requestAccess() = 0;
    // Adds the picture; throws EsimGalleryError (denied() when access was refused) on failure.
    virtual QCoro::Task<void> add(QByteArray png, QString name) = 0;
};

class EsimGalleryError : public std::runtime_error {
public:
    EsimGalleryError(const QString &message, bool denied) : std::runtime_error(message.toStdString()), m_denied(denied) {}
    bool denied() const { return m_denied; }

private:
    bool m_denied;
};

// "<folder>/<name>.png", or "<name> (2).png" and so on when taken; written whole under a free
// name, replacing nothing. A folder the user may not write to gives denied.
class PicturesFolderGallery final : public EsimGallery {
public:
    explicit PicturesFolderGallery(QString folder);
    bool hasAccess() override { return true; }
    QCoro::Task<bool> requestAccess() override { co_return true; }
    QCoro::Task<void> add(QByteArray png, QString name) override;

private:
    QString m_folder;
};

// Hands one file to the system's share sheet; completes when the sheet has it, throws when
// sharing fails. The file is removed right after.
class EsimShareSheet {
public:
    virtual ~EsimShareSheet() = default;
    virtual QCoro::Task<void> share(QString path, QString mimeType, std::optional<QRectF> origin) = 0;
};

// This build's share sheet: a save dialog. `choose` asks for the place to save a copy under
// the suggested file name (none: the user cancelled, which is no failure); the copy goes
// through a sibling ".tmp" and a rename.
class SaveDialogShareSheet final : public EsimShareSheet {
public:
    using Choose = std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)>;
    explicit SaveDialogShareSheet(Choose choose) : m_choose(std::move(choose)) {}
    QCoro::Task<void> share(QString path, QString mimeType, std::optional<QRectF> origin) override;

private:
    Choose m_choose;
};

// Draws, saves and shares the QR picture of an eSIM's activation text: 1020 by 1110, the code
// at (60, 60) in 900 by 900 (level L, 8-bit data, square modules, no gaps), the caption under
// it (34 px, weight 600, one line cut with "…" at 900, centred, top at 988). Nothing cached.
class EsimQrActions {
public:
    EsimQrActions(std::shared_ptr<EsimGallery> gallery, std::shared_ptr<EsimShareSheet> shareSheet);

    // PNG bytes, or none when the data cannot be encoded or the encoder gives nothing.
    std::optional<QByteArray> render(const QString &data, const QString &caption) const;
    QCoro::Task<EsimQrSaveResult> save(QByteArray png, QString name) const;
    // Writes "<name>.png" into a private temporary folder, hands it to the share sheet, and
    // removes it afterwards whether sharing succeeded or not; a failure is passed on.
    QCoro::Task<void> share(QByteArray png, QString name, std::optional<QRectF> origin) const;

private:
    std::shared_ptr<EsimGallery> m_gallery;
    std::shared_ptr<EsimShareSheet> m_shareSheet;
};

// The save dialog of this build's share sheet, answered by the QML view that hosts the
// dialog: chooseSaveLocation() emits chooseRequested and waits for chosen() or cancelled().
class EsimSaveDialogBridge : public QObject {
    Q_OBJECT
public:
    static EsimSaveDialogBridge &instance();
    QCoro::Task<std::optional<QString>> chooseSaveLocation(QString suggestedName);
    Q_INVOKABLE void chosen(const QUrl &file);
    Q_INVOKABLE void cancelled();

signals:
    void chooseRequested(const QString &suggestedName);
    void answered();

private:
    std::optional<QString> m_answer;
};

// The user's Pictures folder and the save dialog; tests give their own.
extern const core::Provider<std::shared_ptr<EsimGallery>> esimGalleryProvider;
extern const core::Provider<std::shared_ptr<EsimShareSheet>> esimShareSheetProvider;
extern const core::Provider<std::shared_ptr<const EsimQrActions>> esimQrActionsProvider;

}  // namespace ostrel::esim
