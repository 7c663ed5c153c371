#pragma once

#include "core/providers/providers.h"
#include "features/esim/domain/esim_format.h"
#include "features/esim/domain/esim_install.h"
#include "features/esim/presentation/esim_texts.h"
#include "ui/ostrel/widgets/ui_timer.h"

#include <models/esim_owned.h>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantList>

#include <memory>

namespace ostrel::esim {

// The owned install screen's body and actions: the title, tips and "Install eSIM now", which
// hands the valid LPA to the system and on success replaces the page by the guide; otherwise
// (after an error toast when something was tried) the manual sheet opens.
class EsimInstallModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QVariantList tips READ tips CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString installLabel READ installLabel NOTIFY busyChanged)
    Q_PROPERTY(QString manualLabel READ manualLabel CONSTANT)

public:
    // `iccid` is the route's checked ICCID: the record's own may be any text.
    EsimInstallModel(QString iccid, api::OstrelEsim esim, bool openManual, EsimLinkOpener opener = esimDesktopLpaOpener(),
                     QObject *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QVariantList tips() const;
    bool busy() const { return m_busy; }
    QString installLabel() const;
    QString manualLabel() const;

    // After the first frame: opens the manual sheet once when the route asked for it.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void install();
    Q_INVOKABLE void openManual() { emit manualSheetRequested(); }

signals:
    void busyChanged();
    void manualSheetRequested();
    void replaceRoute(const QString &location);
    void toastRequested(const QString &kind, const QString &text);

private:
    QCoro::Task<> runInstall();

    QString m_iccid;
    api::OstrelEsim m_esim;
    bool m_openManual;
    bool m_manualOpened = false;
    EsimLinkOpener m_opener;
    bool m_busy = false;
};

// The manual install sheet: the QR tab (the valid LPA as a QR code, else the back end's
// picture, else the not-ready line) and the codes tab (SM-DP+ address and activation code with
// copy controls that say "Copied" for 1,400 ms). Starts on the QR tab.
class EsimManualSheetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString lpa READ lpa CONSTANT)
    Q_PROPERTY(bool hasQrCode READ hasQrCode CONSTANT)
    Q_PROPERTY(QString pictureUrl READ pictureUrl CONSTANT)
    Q_PROPERTY(bool qrNotReady READ qrNotReady CONSTANT)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(QString shareCaption READ shareCaption CONSTANT)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(QVariantList codeRows READ codeRows NOTIFY copiedChanged)
    Q_PROPERTY(bool codesNotReady READ codesNotReady CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    EsimManualSheetModel(api::OstrelEsim esim, ui::UiTimerSource &timers = ui::UiTimerSource::system(),
                         EsimClipboard clipboard = esimSystemClipboard(), QObject *parent = nullptr);

    QString tab() const { return m_tab; }
    void setTab(const QString &tab);
    QString lpa() const { return m_lpa.value_or(QString()); }
    bool hasQrCode() const { return m_lpa.has_value(); }
    // The back end's picture as a data address, shown only without an LPA.
    QString pictureUrl() const;
    bool qrNotReady() const { return !m_lpa && !m_picture; }
    QString caption() const { return shareCaption().toUpper(); }
    QString shareCaption() const;
    QString fileName() const;
    QVariantList codeRows() const;
    bool codesNotReady() const { return !m_codes.code && !m_codes.smdpAddress; }
    QVariantMap texts() const;

    // Copies the row's value ("smdp" or "code") and shows its copied state for 1,400 ms.
    Q_INVOKABLE void copy(const QString &key);
    bool isCopied(const QString &key) const { return m_copied.contains(key); }

signals:
    void tabChanged();
    void copiedChanged();

private:
    api::OstrelEsim m_esim;
    std::optional<QString> m_lpa;
    std::optional<QByteArray> m_picture;
    EsimManualCodes m_codes;
    ui::UiTimerSource &m_timers;
    EsimClipboard m_clipboard;
    QString m_tab = QStringLiteral("qr");
    QHash<QString, std::shared_ptr<ui::UiTimerHandle>> m_copied;
};

// The install guide's body: the status header, the install button when not installed yet,
// the two sections of steps with one expanded step (1 at first), the APN row and the tip.
class EsimGuideModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString headerTitle READ headerTitle CONSTANT)
    Q_PROPERTY(QString headerBody READ headerBody CONSTANT)
    Q_PROPERTY(bool installedOrActive READ installedOrActive CONSTANT)
    Q_PROPERTY(bool showsInstallButton READ showsInstallButton CONSTANT)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY expandedChanged)
    Q_PROPERTY(int expandedStep READ expandedStep NOTIFY expandedChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    // `iccid` is the route's checked ICCID, as for the install model.
    EsimGuideModel(QString iccid, api::OstrelEsim esim, EsimClipboard clipboard = esimSystemClipboard(),
                   QObject *parent = nullptr);

    QString headerTitle() const { return m_header.title; }
    QString headerBody() const { return m_header.body; }
    bool installedOrActive() const { return esimIsInstalledOrActive(m_esim); }
    bool showsInstallButton() const { return m_header.showInstallButton; }
    QVariantList sections() const;
    int expandedStep() const { return m_expanded; }  // 0: none
    QVariantMap texts() const;

    Q_INVOKABLE void toggle(int step);
    Q_INVOKABLE void copyApn();
    Q_INVOKABLE void installNow() { emit pushRoute(esimOwnedLocation(m_iccid, QStringLiteral("/install"))); }

signals:
    void expandedChanged();
    void pushRoute(const QString &location);
    void toastRequested(const QString &kind, const QString &text);

private:
    QString m_iccid;
    api::OstrelEsim m_esim;
    EsimGuideHeader m_header;
    QList<EsimGuideSection> m_sections;
    EsimClipboard m_clipboard;
    int m_expanded = 1;
};

// "Save image" and "Share" under the QR code: both render the picture afresh and report with
// a toast; a tap while one runs does nothing.
class EsimQrShareModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    EsimQrShareModel(core::ProviderContainer &container, QString data, QString caption, QString fileName,
                     QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    QVariantMap texts() const;

    Q_INVOKABLE void save();
    // The Share button's rectangle on screen, or an empty one when it is not laid out.
    Q_INVOKABLE void share(const QRectF &origin = {});

signals:
    void busyChanged();
    void toastRequested(const QString &kind, const QString &text);

private:
    QCoro::Task<> runSave();
    QCoro::Task<> runShare(std::optional<QRectF> origin);
    void setBusy(bool busy);

    core::ProviderContainer &m_container;
    QString m_data;
    QString m_caption;
    QString m_fileName;
    bool m_busy = false;
};

}  // namespace ostrel::esim
