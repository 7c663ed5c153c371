#pragma once

#include "core/providers/providers.h"
#include "features/drive/presentation/drive_entry_rows.h"
#include "features/drive/presentation/drive_navigation.h"
#include "features/drive/presentation/drive_toaster.h"

#include <models/drive_models.h>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::drive {

enum class DriveUploadProblem;
struct DriveListingKey;

// "1023 B", "1.0 KB"; there is no larger unit.
QString driveFileSizeText(qint64 bytes);
// The parent folder of a drive path; "/" for "/".
QString driveParentPath(const QString &path);
// The download state the server sent, else "ready" on the node, else "uploading".
QString driveEffectiveState(const api::DriveFile &file);
// The state label of a file (empty for none); `waited` is the reported wait of its running
// download.
QString driveStateLabel(const api::DriveFile &file, bool downloading, std::optional<qint64> waited);
QString uploadProblemText(DriveUploadProblem problem, const QString &fileName);
// The share address: the base's scheme, host and port, and "/s/<token>".
QString driveShareLink(const QUrl &base, const QString &token);
// Where the save dialog first proposes to put a downloaded file: in `downloads` when that
// folder exists, else in `home`.
QUrl driveSaveSuggestion(const QString &fileName, const QString &downloads, const QString &home);

// One cloud volume's folders and files, one folder at a time: upload, download (waiting for
// the storage node), share and delete.
class DriveFilesModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(bool atRoot READ atRoot NOTIFY changed)
    Q_PROPERTY(bool uploadAllowed READ uploadAllowed NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    // "loading", "error", "empty" or "data".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // Maps of label, path and last; the root crumb first.
    Q_PROPERTY(QVariantList crumbs READ crumbs NOTIFY changed)
    // The folders, then the files, of the folder on show (DriveEntryRow), changed row by row.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *rows READ rows CONSTANT)

public:
    DriveFilesModel(core::ProviderContainer &container, DriveNavigation navigation, qint64 volumeId, QString title,
                    QObject *parent = nullptr);

    QVariantMap texts() const;
    QString title() const;
    QString path() const { return m_path; }
    bool atRoot() const { return m_path == QStringLiteral("/"); }
    bool uploadAllowed() const;
    bool uploading() const { return m_uploading; }
    bool downloading() const { return m_downloadingId.has_value(); }
    QString view() const;
    QString emptyText() const;
    QVariantList crumbs() const;
    ui::KeyedRowsModel *rows() { return &m_rows; }
    QStringList folders() const;
    // The file rows as maps of id, name, meta, label, tone ("danger", "accent", "muted"),
    // downloadable, downloading, shareShown and removeShown.
    QVariantList files() const;

    // The bar's back and the system's back: up one folder, or off the screen at root.
    Q_INVOKABLE void back();
    Q_INVOKABLE void openFolder(const QString &name);
    Q_INVOKABLE void goTo(const QString &path);
    Q_INVOKABLE void refresh();
    // The upload button: asks the page for a file (pickRequested) unless an upload runs.
    Q_INVOKABLE void upload();
    // The picked file, as the picker gave it.
    Q_INVOKABLE void uploadPicked(const QUrl &file);
    // A row: downloads it when it can, else says why not. Nothing while a download runs.
    Q_INVOKABLE void tapFile(qint64 id);
    Q_INVOKABLE void share(qint64 id);
    Q_INVOKABLE QString deleteTitle(const QString &name) const;
    // After the delete confirmation.
    Q_INVOKABLE void remove(qint64 id, const QString &name);
    // The share dialog's actions; both put the link on the clipboard on this build.
    Q_INVOKABLE void copyLink(const QString &link);
    // The save dialog of a downloaded file: a place chosen (a copy goes there) or dismissed (the
    // toast says that nothing was saved).
    Q_INVOKABLE void offerSaved(const QUrl &target);
    Q_INVOKABLE void offerDismissed();
    Q_INVOKABLE void setToastContext(QQuickItem *page) { m_toastContext = page; }
    Q_INVOKABLE void retranslate() { emit changed(); }

    // The listing on show now, if loaded.
    std::optional<api::DriveListing> listing() const;

signals:
    void changed();
    void refreshFinished();
    void toast(const QString &message, const QString &kind);
    void pickRequested();
    // The share dialog opens with this title and link.
    void shareReady(const QString &title, const QString &link);
    // The downloaded file waits in the private directory for the save dialog, which proposes
    // `suggestedFile`.
    void offerRequested(const QUrl &suggestedFile);
    // Leaves the screen (the page itself pops).
    void leave();

private:
    DriveListingKey key() const;
    void watchListing();
    std::optional<api::Volume> volume() const;
    std::optional<api::DriveFile> fileById(qint64 id) const;
    DriveToast toaster();
    // Brings the rows in line with the listing and the running download.
    void syncRows();
    QCoro::Task<> runUpload(QString name, qint64 size, QString localPath);
    QCoro::Task<> runDownload(api::DriveFile file);
    QCoro::Task<> runShare(qint64 id, QString name);
    QCoro::Task<> runRemove(qint64 id, QString name);

    core::ProviderContainer &m_container;
    DriveNavigation m_navigation;
    qint64 m_volumeId;
    QString m_title;
    QString m_path = QStringLiteral("/");
    std::optional<qint64> m_downloadingId;
    std::optional<qint64> m_waited;
    bool m_uploading = false;
    // The downloaded file the save dialog is offering, with its success toast.
    struct Offer {
        QString path;
        QString name;
        QString toastText;
        DriveToast showToast;
    };
    std::optional<Offer> m_offer;
    static QCoro::Task<> saveOffer(Offer offer, QUrl target);
    QPointer<QQuickItem> m_toastContext;
    DriveEntryRows m_rows;
    core::Subscription m_listingWatch;
    core::Subscription m_volumesWatch;
};

}  // namespace ostrel::drive
