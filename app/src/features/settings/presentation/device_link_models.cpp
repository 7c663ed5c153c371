/*
 * Carries a device-link code from the camera or the keyboard to its approval. The scan and
 * code-entry models each check their input and navigate to the confirm route with the code in the
 * query; the confirm model looks it up, waits for the user and approves it. Failures are reduced
 * to one error kind, which picks both the message and the button offered. Coroutines here may
 * resume after their page is gone, so each holds a QPointer to its model and tests it before
 * touching members again.
 */
#include "features/settings/presentation/device_link_models.h"

#include "features/settings/application/devices_providers.h"
#include "l10n/translations.h"

#include <exceptions.h>
#include <ostrel/build_settings.h>

#include <QDebug>
#include <QPointer>
#include <QUrlQuery>

namespace ostrel::settings {

// The length is passed explicitly, so the constant need not end in a zero byte.
QUrl deviceLinkOrigin() { return QUrl(QString::fromUtf8(build::kWebOrigin.data(), qsizetype(build::kWebOrigin.size()))); }

std::optional<QString> parseDeviceLinkScan(const QString &text, const QUrl &origin)
{
    // Strict mode rejects malformed addresses instead of repairing them, and the checks below also
    // drop plain text, which has no scheme or host.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    const bool onBareDomain = url.scheme() == QLatin1String("https") && url.host() == origin.host() && url.port() == -1;
    const bool onOrigin = url.scheme() == origin.scheme() && url.host() == origin.host()
                          && url.port(443) == origin.port(origin.scheme() == QLatin1String("https") ? 443 : 80);
    if (!onBareDomain && !onOrigin)
        return std::nullopt;
    // The host already equals the origin's at this point, so the address's own host is the one
    // handed on. The path and the code are still unchecked and are left to this call.
    return api::deviceLinkCodeFromUri(url, {url.host()});
}

api::DeviceLinkError deviceLinkErrorOf(const std::exception_ptr &error)
{
    try {
        // Rethrowing is the way to get at the type inside an exception_ptr. A null pointer throws
        // nothing and falls through to network, like any foreign exception.
        if (error)
            std::rethrow_exception(error);
    } catch (const api::OstrelApiException &refusal) {
        const api::Json &raw = refusal.problem().raw;
        // The body may be something other than an object, so the type is tested before the search
        // and again before the iterator is used.
        const auto reason = raw.is_object() ? raw.find("reason") : raw.end();
        if (raw.is_object() && reason != raw.end() && reason->is_string()) {
            const std::string word = reason->get<std::string>();
            if (word == "device_limit")
                return api::DeviceLinkError::deviceLimit;
            if (word == "expired")
                return api::DeviceLinkError::expired;
            if (word == "used")
                return api::DeviceLinkError::used;
        }
        // Reached when the reason is missing, not a string or an unknown word. A bare 400 becomes
        // expired, while a 409 or 500 without a known reason becomes notFound.
        return refusal.status() == 400 ? api::DeviceLinkError::expired : api::DeviceLinkError::notFound;
    } catch (...) {
    }
    return api::DeviceLinkError::network;
}

QString deviceLinkErrorText(api::DeviceLinkError error)
{
    const auto link = l10n::tr().devices().link();
    switch (error) {
    case api::DeviceLinkError::network:
        return l10n::tr().common().errorNetwork();
    case api::DeviceLinkError::deviceLimit:
        return link.errorLimit();
    case api::DeviceLinkError::expired:
        return link.errorExpired();
    case api::DeviceLinkError::used:
        return link.errorUsed();
    // Leaves the switch for the shared return below, which also serves a value outside the enum.
    case api::DeviceLinkError::notFound:
        break;
    }
    return link.errorNotFound();
}

// Example: "ab-12 cd34x" is upper-cased, loses the dash and the space, stops at the eighth
// character so that X is dropped, and becomes "AB12-CD34". Formatting a formatted code gives the
// same text again.
QString DeviceLinkCodeFormatter::format(const QString &text)
{
    QString kept;
    for (const QChar c : text.toUpper()) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            kept.append(c);
        if (kept.size() == 8)
            break;
    }
    // The dash appears only with a fifth character. "AB12" stays bare, so deleting back from
    // "AB12-C" gives "AB12" and the dash never stands at the end.
    if (kept.size() > 4)
        kept.insert(4, QLatin1Char('-'));
    return kept;
}

// The incoming caret is ignored and the new one is always the end, for example 9 for "AB12-CD34".
QVariantMap DeviceLinkCodeFormatter::formatEdit(const QString &text, int) const
{
    const QString formatted = format(text);
    return {{QStringLiteral("text"), formatted}, {QStringLiteral("cursor"), int(formatted.size())}};
}

DeviceLinkCodeModel::DeviceLinkCodeModel(SettingsNavigation navigation, QObject *parent)
    : QObject(parent), m_navigation(std::move(navigation)), m_formatter(new DeviceLinkCodeFormatter(this))
{
}

void DeviceLinkCodeModel::setText(const QString &text)
{
    // Formatted here as well, so a text set from outside the input field obeys the same shape, and
    // the comparison below is between two formatted texts.
    const QString formatted = DeviceLinkCodeFormatter::format(text);
    if (formatted == m_text)
        return;
    m_text = formatted;
    emit changed();
}

void DeviceLinkCodeModel::submit()
{
    const std::optional<QString> code = api::normaliseDeviceLinkCode(m_text);
    if (!code) {
        m_error = l10n::tr().devices().link().invalidCode();
        emit changed();
        return;
    }
    // Clears the message of an earlier attempt before leaving, so coming back to this page does
    // not show it again.
    m_error.clear();
    emit changed();
    if (m_navigation.push)
        m_navigation.push(QStringLiteral("/settings/devices/link/confirm?code=") + *code);
}

QVariantMap DeviceLinkCodeModel::texts() const
{
    const auto link = l10n::tr().devices().link();
    return {{QStringLiteral("title"), link.title()},
            {QStringLiteral("enterTitle"), link.enterTitle()},
            {QStringLiteral("enterBody"), link.enterBody()},
            {QStringLiteral("codeLabel"), link.codeLabel()},
            {QStringLiteral("continue"), link.continueAction()}};
}

// The permission callback, the camera and the preferences may be absent, but the timer factory
// must be callable and yield a timer, as scanned() and hideBanner() use it directly.
DeviceLinkScanModel::DeviceLinkScanModel(SettingsNavigation navigation, std::shared_ptr<platform::PreferencesStore> prefs,
                                         std::shared_ptr<QrCamera> camera, CameraPermission permission,
                                         auth::OneShotTimerFactory timers, platform::AppLifecycle &lifecycle,
                                         QObject *parent)
    : QObject(parent), m_navigation(std::move(navigation)), m_prefs(std::move(prefs)), m_qr(std::move(camera)),
      m_permission(std::move(permission)), m_rejection(timers())
{
    // With no store, or nothing stored yet, the tip counts as unseen. It still waits for the
    // camera to be on, see tipShown().
    m_tipSeen = m_prefs ? m_prefs->getBool(kLinkScanTipSeenKey).value_or(false) : false;
    if (m_qr) {
        QPointer<DeviceLinkScanModel> self(this);
        m_qr->onScan = [self](const QString &text) {
            if (self)
                self->scanned(text);
        };
    }
    // Only "off" asks again: "on" has its answer, and "asking" means the first request is still
    // open.
    connect(&lifecycle, &platform::AppLifecycle::stateChanged, this, [this](platform::AppLifecycleState state) {
        // A permission given in the system settings counts on the way back.
        if (state == platform::AppLifecycleState::Resumed && m_camera == QStringLiteral("off"))
            askForCamera();
    });
    // Runs at once up to its first suspension. Without a permission callback it never suspends, so
    // the camera is already "off" when the constructor returns.
    askForCamera();
}

DeviceLinkScanModel::~DeviceLinkScanModel()
{
    // The camera is shared and may outlive this model, so the callback is taken off it; the
    // pending banner timer is stopped for the same reason.
    if (m_qr)
        m_qr->onScan = nullptr;
    if (m_rejection)
        m_rejection->cancel();
}

QCoro::Task<> DeviceLinkScanModel::askForCamera()
{
    QPointer<DeviceLinkScanModel> self(this);
    bool granted = false;
    try {
        if (m_permission) {
            QCoro::Task<bool> asking = m_permission();
            granted = co_await std::move(asking);
        }
    } catch (...) {
        // A request that throws counts as a refusal, which leads to the camera-off view.
        granted = false;
    }
    // The page can be closed while the permission question is open; from here on members are used,
    // so the model must still exist.
    if (!self)
        co_return;
    m_camera = granted ? QStringLiteral("on") : QStringLiteral("off");
    emit changed();
}

void DeviceLinkScanModel::scanned(const QString &text)
{
    // A camera tends to read the same code many times. After the first accepted one the rest are
    // dropped, so there is a single navigation; the flag is never reset.
    if (m_handled)
        return;
    const std::optional<QString> code = parseDeviceLinkScan(text);
    if (!code) {
        // Each bad scan restarts the full 3000 ms. Rejected at 0 and again at 2000 ms, the banner
        // goes away at 5000 ms, and changed is raised only for the first of the two.
        m_rejection->cancel();
        if (!m_rejected) {
            m_rejected = true;
            emit changed();
        }
        QPointer<DeviceLinkScanModel> self(this);
        m_rejection->start(kRejectedFor, [self] {
            if (self)
                self->hideBanner();
        });
        return;
    }
    // Set before navigating, so a read that arrives during the page change is already ignored.
    m_handled = true;
    emit changed();
    m_navigation.replace(QStringLiteral("/settings/devices/link/confirm?code=") + *code);
}

void DeviceLinkScanModel::openSettings()
{
    // No system page for the app's permissions on this platform.
    qInfo().noquote() << "[devices] camera settings asked for; this platform has none to open";
}

// The flag in memory hides the tip at once; the stored one keeps it hidden for later pages.
// Without a store it returns with the next model.
void DeviceLinkScanModel::dismissTip()
{
    if (m_prefs)
        m_prefs->setBool(kLinkScanTipSeenKey, true);
    m_tipSeen = true;
    emit changed();
}

void DeviceLinkScanModel::hideBanner()
{
    // Serves both the timer and the page. Cancelling first means a banner closed by hand leaves no
    // timer behind that could cut a later banner short.
    m_rejection->cancel();
    if (!m_rejected)
        return;
    m_rejected = false;
    emit changed();
}

QVariantMap DeviceLinkScanModel::texts() const
{
    const auto link = l10n::tr().devices().link();
    // Our own markup around texts that are escaped: the address in bold white, the rest at 75 %.
    const QStringList body = link.scanBody().split(QChar(0x0001));
    const QString address = QString::fromUtf8(build::kDeviceLinkAddress.data(), qsizetype(build::kDeviceLinkAddress.size()));
    // The single arg() call fills all three places in one pass, so a "%2" inside a translation is
    // not replaced. The color is alpha first: BF is 191 of 255.
    const QString bodyRich = QStringLiteral("<span style=\"color:#BFFFFFFF\">%1</span><b>%2</b><span style=\"color:#BFFFFFFF\">%3</span>")
                                 .arg(body.value(0).toHtmlEscaped(), address.toHtmlEscaped(), body.value(1).toHtmlEscaped());
    return {{QStringLiteral("title"), link.scanTitle()},
            {QStringLiteral("bodyRich"), bodyRich},
            {QStringLiteral("looking"), link.scanLooking()},
            {QStringLiteral("rejected"), link.scanRejected()},
            {QStringLiteral("footnote"), link.scanFootnote()},
            {QStringLiteral("enterInstead"), link.enterInstead()},
            {QStringLiteral("cameraOff"), link.cameraOff()},
            {QStringLiteral("openSettings"), link.openSettings()},
            {QStringLiteral("tipTitle"), link.tipTitle()},
            {QStringLiteral("tipBody"), link.tipBody()},
            {QStringLiteral("tipOk"), link.tipOk()},
            {QStringLiteral("close"), l10n::tr().common().close()}};
}

DeviceLinkConfirmModel::DeviceLinkConfirmModel(core::ProviderContainer &container, SettingsNavigation navigation,
                                               QString code, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_code(std::move(code))
{
    // An invalid code fails before any suspension, so the phase may already be "failed" when the
    // constructor returns.
    lookup();
}

void DeviceLinkConfirmModel::fail(api::DeviceLinkError error)
{
    m_phase = QStringLiteral("failed");
    // Nothing clears this later, so it describes the present state only while the phase is
    // "failed".
    m_error = error;
    emit changed();
}

QCoro::Task<> DeviceLinkConfirmModel::lookup()
{
    const std::optional<QString> code = api::normaliseDeviceLinkCode(m_code);
    if (!code) {
        fail(api::DeviceLinkError::notFound);
        co_return;
    }
    QPointer<DeviceLinkConfirmModel> self(this);
    // Copied into a local, so the call does not reach through this model, which may be destroyed
    // during the wait.
    const auto controller = m_container.read(devicesControllerProvider);
    std::exception_ptr failure;
    api::DeviceLink link;
    try {
        QCoro::Task<api::DeviceLink> looking = controller->lookupLink(*code);
        link = co_await std::move(looking);
    } catch (...) {
        // Stored rather than handled here, so that one check of self comes before both the failure
        // and the success path.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        fail(deviceLinkErrorOf(failure));
        co_return;
    }
    // Set only after a look-up that was answered. retry() relies on this to tell a failed approval
    // from a failed look-up.
    m_link = link;
    // Any status but "pending" is reported as used, which retry() does not accept, so the page
    // offers to close instead.
    if (link.status != QStringLiteral("pending")) {
        fail(api::DeviceLinkError::used);
        co_return;
    }
    m_phase = QStringLiteral("ready");
    emit changed();
}

void DeviceLinkConfirmModel::approve()
{
    // runApproval() starts at once and sets "approving" before its first wait, so a second press
    // finds another phase and is dropped.
    if (m_phase != QStringLiteral("ready"))
        return;
    runApproval();
}

QCoro::Task<> DeviceLinkConfirmModel::runApproval()
{
    const std::optional<QString> code = api::normaliseDeviceLinkCode(m_code);
    if (!code) {
        fail(api::DeviceLinkError::notFound);
        co_return;
    }
    m_phase = QStringLiteral("approving");
    emit changed();
    QPointer<DeviceLinkConfirmModel> self(this);
    const auto controller = m_container.read(devicesControllerProvider);
    std::exception_ptr failure;
    api::DeviceLink link;
    try {
        QCoro::Task<api::DeviceLink> approving = controller->approveLink(*code);
        link = co_await std::move(approving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        fail(deviceLinkErrorOf(failure));
        co_return;
    }
    // Replaces the looked-up link with the answer to the approval, whose label the success text
    // then shows.
    m_link = link;
    m_phase = QStringLiteral("done");
    emit changed();
}

void DeviceLinkConfirmModel::retry()
{
    // Only a network failure can pass on a second try; the other kinds are answers about the code
    // or the account, and sending the same request again is not offered.
    if (m_phase != QStringLiteral("failed") || m_error != api::DeviceLinkError::network)
        return;
    m_phase = QStringLiteral("loading");
    emit changed();
    // An approval that failed on the network is sent again without a new look-up.
    if (m_link)
        runApproval();
    else
        lookup();
}

void DeviceLinkConfirmModel::toDevices()
{
    if (m_navigation.go)
        m_navigation.go(QStringLiteral("/settings/devices"));
}

QString DeviceLinkConfirmModel::title() const
{
    const auto link = l10n::tr().devices().link();
    // The link is tested too because its label is read here. Loading and failed fall through to
    // the general title.
    if ((m_phase == QLatin1String("ready") || m_phase == QLatin1String("approving")) && m_link)
        return link.confirmTitle(m_link->label);
    if (m_phase == QLatin1String("done"))
        return link.successTitle();
    return link.title();
}

QString DeviceLinkConfirmModel::body() const
{
    const auto link = l10n::tr().devices().link();
    if (m_phase == QLatin1String("loading"))
        return l10n::tr().common().loading();
    if ((m_phase == QLatin1String("ready") || m_phase == QLatin1String("approving")) && m_link)
        return link.confirmBody(m_link->userCode);
    if (m_phase == QLatin1String("done"))
        return link.successBody(m_link ? m_link->label : QStringLiteral("New device"));
    if (m_phase == QLatin1String("failed") && m_error)
        return deviceLinkErrorText(*m_error);
    return {};
}

QString DeviceLinkConfirmModel::failedAction() const
{
    // With no error stored, both comparisons are false and the answer is "close". expired, used
    // and notFound end there as well.
    if (m_error == api::DeviceLinkError::deviceLimit)
        return QStringLiteral("manage");
    if (m_error == api::DeviceLinkError::network)
        return QStringLiteral("retry");
    return QStringLiteral("close");
}

QVariantMap DeviceLinkConfirmModel::texts() const
{
    const auto link = l10n::tr().devices().link();
    const auto common = l10n::tr().common();
    return {{QStringLiteral("title"), link.title()},     {QStringLiteral("approve"), link.approve()},
            {QStringLiteral("cancel"), common.cancel()}, {QStringLiteral("done"), common.done()},
            {QStringLiteral("manage"), link.manageDevices()}, {QStringLiteral("retry"), common.retry()},
            {QStringLiteral("close"), common.close()}};
}

}  // namespace ostrel::settings
