/*
 * Turns an owned eSIM record into the texts, rows and actions that the install page, the manual
 * sheet, the guide and the QR buttons bind to. The models do not navigate or show toasts
 * themselves: they emit signals that carry the route or the text. Fixed texts are worked out on
 * each read, while busy, tab, copied and expanded state lives in members whose change signal makes
 * QML read again. Work that suspends runs in a coroutine that keeps a QPointer to its model and
 * tests it after the wait, because the model may be destroyed meanwhile. The busy flag is raised
 * before the first wait and so keeps a second tap from starting the work twice.
 */
#include "features/esim/presentation/esim_install_models.h"

#include "features/esim/application/esim_qr_actions.h"
#include "features/esim/domain/esim_format.h"

#include <QVariantMap>

namespace ostrel::esim {

namespace {

QString t(const char *key) { return esimText(QString::fromLatin1(key)); }

QVariantMap tip(const char *icon, const QString &title, const QString &body)
{
    return {{QStringLiteral("icon"), QString::fromLatin1(icon)}, {QStringLiteral("title"), title}, {QStringLiteral("body"), body}};
}

}  // namespace

// ---- Install screen

EsimInstallModel::EsimInstallModel(QString iccid, api::OstrelEsim esim, bool openManual, EsimLinkOpener opener,
                                   QObject *parent)
    : QObject(parent), m_iccid(std::move(iccid)), m_esim(std::move(esim)), m_openManual(openManual), m_opener(std::move(opener))
{
}

QString EsimInstallModel::title() const
{
    return esimText(QStringLiteral("esimLive.install.installing"), {{QStringLiteral("plan"), esimInstallPlanName(m_esim)}});
}

QString EsimInstallModel::subtitle() const
{
    const bool voice = m_esim.plan && m_esim.plan->voice;
    return t(voice ? "esimLive.install.subVoice" : "esimLive.install.subData");
}

QVariantList EsimInstallModel::tips() const
{
    // An eSIM without a plan still gets all three tips: esimValidityLine then receives no
    // activation rule.
    const std::optional<QString> activation = m_esim.plan ? m_esim.plan->activation : std::nullopt;
    return {tip("signal", t("esimLive.install.tipOnlineTitle"), t("esimLive.install.tipOnlineBody")),
            tip("lock", t("esimLive.install.tipOnceTitle"), t("esimLive.install.tipOnceBody")),
            tip("globe", t("esimLive.install.tipFlyTitle"), esimValidityLine(activation))};
}

QString EsimInstallModel::installLabel() const
{
    return t(m_busy ? "esimLive.install.opening" : "esimLive.install.installNow");
}

QString EsimInstallModel::manualLabel() const { return t("esimLive.install.manualQr"); }

void EsimInstallModel::shown()
{
    // The flag is set before the signal goes out, so a repeated shown(), even one made from a
    // connected slot, asks for the sheet no second time. openManual() does not pass through here
    // and can ask as often as it is called.
    if (!m_openManual || m_manualOpened)
        return;
    m_manualOpened = true;
    emit manualSheetRequested();
}

void EsimInstallModel::install()
{
    // Enough as a guard because a QCoro task starts at once: runInstall() has raised m_busy before
    // control returns to the caller.
    if (m_busy)
        return;
    runInstall();
}

QCoro::Task<> EsimInstallModel::runInstall()
{
    QPointer<EsimInstallModel> self(this);
    m_busy = true;
    emit busyChanged();
    auto launching = launchEsimInstall(m_esim, m_opener);
    const EsimInstallLaunchResult result = co_await std::move(launching);
    // Nothing of the model may be touched before this test. The result and the pointer live in the
    // coroutine's own frame, so they outlast the model.
    if (!self)
        co_return;
    m_busy = false;
    emit busyChanged();
    if (result.launched) {
        emit replaceRoute(esimOwnedLocation(m_iccid, QStringLiteral("/guide")));
        co_return;
    }
    // An empty list of tried links means no launch was attempted, so the manual sheet opens
    // without an error. When at least one was tried, the toast comes first and the sheet follows.
    if (!result.tried.isEmpty())
        emit toastRequested(QStringLiteral("error"), t("esimLive.install.openSetupFailed"));
    emit manualSheetRequested();
}

// ---- Manual sheet

EsimManualSheetModel::EsimManualSheetModel(api::OstrelEsim esim, ui::UiTimerSource &timers, EsimClipboard clipboard,
                                           QObject *parent)
    : QObject(parent), m_esim(std::move(esim)), m_lpa(esimValidLpa(m_esim)), m_codes(esimManualCodes(m_esim)),
      m_timers(timers), m_clipboard(std::move(clipboard))
{
    // The picture is read only without a valid LPA, so at most one of the two is set, and the QR
    // tab shows the code, the picture or the not-ready line. The LPA and the codes are taken from
    // m_esim, not from the moved-from parameter, so m_esim must stay declared before them.
    if (!m_lpa)
        m_picture = esimQrPicture(m_esim.qr);
}

void EsimManualSheetModel::setTab(const QString &tab)
{
    // Any text other than "codes" selects the QR tab, which keeps m_tab to two values. Comparing
    // after this step means an unknown name on the QR tab emits nothing.
    const QString next = tab == QLatin1String("codes") ? QStringLiteral("codes") : QStringLiteral("qr");
    if (next == m_tab)
        return;
    m_tab = next;
    emit tabChanged();
}

QString EsimManualSheetModel::pictureUrl() const
{
    if (m_lpa || !m_picture)
        return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(m_picture->toBase64());
}

QString EsimManualSheetModel::shareCaption() const
{
    // A nickname of blanks only trims to nothing and gives way to the plan name.
    QString name = m_esim.nickname.value_or(QString()).trimmed();
    if (name.isEmpty())
        name = esimInstallPlanName(m_esim);
    return esimText(QStringLiteral("esimLive.qr.caption"),
                    {{QStringLiteral("plan"), name}, {QStringLiteral("last4"), esimIccidTail(m_esim.iccid)}});
}

QString EsimManualSheetModel::fileName() const { return QStringLiteral("ostrel-esim-") + esimIccidDigitsTail(m_esim.iccid); }

QVariantList EsimManualSheetModel::codeRows() const
{
    // The list is built anew on each read, so copiedChanged is enough to refresh the labels. A
    // missing value leaves its row out; with both missing the list is empty and codesNotReady() is
    // true. Each row's "key" is the text that copy() expects back.
    QVariantList rows;
    auto add = [&](const char *key, const char *label, const QString &value) {
        const bool copied = isCopied(QString::fromLatin1(key));
        rows.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                                {QStringLiteral("label"), t(label).toUpper()},
                                {QStringLiteral("value"), value},
                                {QStringLiteral("copied"), copied},
                                {QStringLiteral("copyLabel"), t(copied ? "esimLive.manual.copied" : "esimLive.install.copy").toUpper()}});
    };
    if (m_codes.smdpAddress)
        add("smdp", "esimLive.manual.smdp", *m_codes.smdpAddress);
    if (m_codes.code)
        add("code", "esimLive.manual.activation", *m_codes.code);
    return rows;
}

QVariantMap EsimManualSheetModel::texts() const
{
    return {{QStringLiteral("title"), t("esimLive.manual.title")},
            {QStringLiteral("body"), t("esimLive.manual.body")},
            {QStringLiteral("tabQr"), t("esimLive.manual.tabQr")},
            {QStringLiteral("tabCodes"), t("esimLive.manual.tabCodes")},
            {QStringLiteral("notReady"), t("esimLive.install.codeNotReady")},
            {QStringLiteral("codesHint"), t("esimLive.manual.codesIos")},
            {QStringLiteral("worksOnce"), t("esimLive.qr.worksOnce")},
            {QStringLiteral("qrSemantics"), t("esimLive.install.qrSemantics")},
            {QStringLiteral("close"), t("common.close")}};
}

void EsimManualSheetModel::copy(const QString &key)
{
    // The value comes from m_codes, not from the view. An unknown key, or a known one without a
    // value, ends here before the clipboard or the copied state changes.
    const std::optional<QString> value = key == QLatin1String("smdp") ? m_codes.smdpAddress
                                         : key == QLatin1String("code") ? m_codes.code
                                                                        : std::nullopt;
    if (!value)
        return;
    m_clipboard(*value);
    QPointer<EsimManualSheetModel> self(this);
    // The map entry is both the mark that isCopied() looks for and the owner of the timer handle.
    // Keys have separate entries, so both rows can say copied at once, and copying a key again
    // replaces its entry. The callback goes through the QPointer so that it does nothing once the
    // model is gone.
    m_copied.insert(key, std::shared_ptr<ui::UiTimerHandle>(m_timers.start(std::chrono::milliseconds(1400), [self, key] {
        if (!self)
            return;
        self->m_copied.remove(key);
        emit self->copiedChanged();
    })));
    emit copiedChanged();
}

// ---- Guide

EsimGuideModel::EsimGuideModel(QString iccid, api::OstrelEsim esim, EsimClipboard clipboard, QObject *parent)
    : QObject(parent), m_iccid(std::move(iccid)), m_esim(std::move(esim)), m_header(EsimGuideHeader::of(m_esim)),
      m_sections(esimGuideSections(m_esim)), m_clipboard(std::move(clipboard))
{
}

QVariantList EsimGuideModel::sections() const
{
    QVariantList sections;
    for (const EsimGuideSection &section : m_sections) {
        QVariantList steps;
        for (const EsimGuideStep &step : section.steps) {
            // One number decides which step is open, so step numbers must not repeat across the
            // sections, or several steps would open together. The shown number is padded to two
            // digits: 3 becomes "03" and 12 stays "12".
            steps.append(QVariantMap{{QStringLiteral("number"), step.number},
                                     {QStringLiteral("numberText"), QStringLiteral("%1").arg(step.number, 2, 10, QLatin1Char('0'))},
                                     {QStringLiteral("title"), step.title},
                                     {QStringLiteral("body"), step.body},
                                     {QStringLiteral("expanded"), step.number == m_expanded},
                                     {QStringLiteral("apn"), step.apn.value_or(QString())},
                                     {QStringLiteral("key"), QStringLiteral("esim-guide-step-%1").arg(step.number)},
                                     {QStringLiteral("semantics"),
                                      t(step.number == m_expanded ? "esimLive.guide.collapse" : "esimLive.guide.expand")}});
        }
        sections.append(QVariantMap{{QStringLiteral("title"), section.title.toUpper()}, {QStringLiteral("steps"), steps}});
    }
    return sections;
}

QVariantMap EsimGuideModel::texts() const
{
    return {{QStringLiteral("navTitle"), t("esimLive.guide.navTitle")},
            {QStringLiteral("installNow"), t("esimLive.guide.installNow")},
            {QStringLiteral("copyApn"), t("esimLive.guide.copyApn")},
            {QStringLiteral("copyApnSemantics"), t("esimLive.guide.copyApnSemantics")},
            {QStringLiteral("tip"), t("esimLive.guide.tip")},
            {QStringLiteral("done"), t("esimLive.guide.done")}};
}

void EsimGuideModel::toggle(int step)
{
    // Opening a step closes the one open before, and tapping the open step stores 0 for none. From
    // the initial 1, toggle(3) gives 3 and a second toggle(3) gives 0.
    m_expanded = m_expanded == step ? 0 : step;
    emit expandedChanged();
}

void EsimGuideModel::copyApn()
{
    // Copies the record's own APN without outer blanks. A missing or blank one leaves the
    // clipboard alone and shows no toast.
    const QString apn = m_esim.apn.value_or(QString()).trimmed();
    if (apn.isEmpty())
        return;
    m_clipboard(apn);
    emit toastRequested(QStringLiteral("success"), t("esimLive.guide.apnCopied"));
}

// ---- QR share

EsimQrShareModel::EsimQrShareModel(core::ProviderContainer &container, QString data, QString caption, QString fileName,
                                   QObject *parent)
    : QObject(parent), m_container(container), m_data(std::move(data)), m_caption(std::move(caption)),
      m_fileName(std::move(fileName))
{
}

QVariantMap EsimQrShareModel::texts() const
{
    return {{QStringLiteral("save"), t("esimLive.qr.saveImage")},
            {QStringLiteral("share"), t("esimLive.qr.share")},
            {QStringLiteral("otherDevice"), t("esimLive.qr.otherDevice")},
            {QStringLiteral("otherDeviceSteps"), t("esimLive.qr.otherDeviceSteps")}};
}

void EsimQrShareModel::setBusy(bool busy)
{
    m_busy = busy;
    emit busyChanged();
}

void EsimQrShareModel::save()
{
    // Saving and sharing use the same flag, so either one also blocks the other while it runs.
    if (m_busy)
        return;
    runSave();
}

void EsimQrShareModel::share(const QRectF &origin)
{
    if (m_busy)
        return;
    // A rectangle without a positive width and height counts as empty, so the default argument
    // reaches the share action as no origin at all.
    runShare(origin.isEmpty() ? std::nullopt : std::optional<QRectF>(origin));
}

QCoro::Task<> EsimQrShareModel::runSave()
{
    QPointer<EsimQrShareModel> self(this);
    setBusy(true);
    // Starting from failed covers a render that yields no picture: the save is skipped and the
    // error toast follows without a branch of its own.
    EsimQrSaveResult result = EsimQrSaveResult::failed;
    try {
        auto actions = m_container.read(esimQrActionsProvider);
        if (const std::optional<QByteArray> png = actions->render(m_data, m_caption)) {
            auto saving = actions->save(*png, m_fileName);
            result = co_await std::move(saving);
        }
    } catch (...) {
        // save() drops the returned task, so an exception leaving this coroutine would reach
        // nobody and the busy flag would stay up. Caught here, it ends in the same toast as a
        // failed save.
        result = EsimQrSaveResult::failed;
    }
    if (!self)
        co_return;
    setBusy(false);
    switch (result) {
    case EsimQrSaveResult::saved:
        emit toastRequested(QStringLiteral("success"), t("esimLive.qr.saved"));
        break;
    case EsimQrSaveResult::denied:
        emit toastRequested(QStringLiteral("error"), t("esimLive.qr.denied"));
        break;
    case EsimQrSaveResult::failed:
        emit toastRequested(QStringLiteral("error"), t("esimLive.qr.saveFailed"));
        break;
    }
}

QCoro::Task<> EsimQrShareModel::runShare(std::optional<QRectF> origin)
{
    QPointer<EsimQrShareModel> self(this);
    setBusy(true);
    // Cleared only after the share has completed, so a missing picture and an exception both count
    // as failures. A completed share shows no toast, unlike a completed save.
    bool failed = true;
    try {
        auto actions = m_container.read(esimQrActionsProvider);
        if (const std::optional<QByteArray> png = actions->render(m_data, m_caption)) {
            auto sharing = actions->share(*png, m_fileName, origin);
            co_await std::move(sharing);
            failed = false;
        }
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    setBusy(false);
    if (failed)
        emit toastRequested(QStringLiteral("error"), t("esimLive.qr.shareFailed"));
}

}  // namespace ostrel::esim
