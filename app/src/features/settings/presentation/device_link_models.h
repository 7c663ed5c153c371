#pragma once

#include "core/platform/app_lifecycle.h"
#include "core/platform/preferences_store.h"
#include "core/providers/providers.h"
#include "features/auth/application/one_shot_timer.h"
#include "features/settings/presentation/settings_navigation.h"

#include <models/device_models.h>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel::settings {

// Whether the tip over the scanner was dismissed once.
inline const QString kLinkScanTipSeenKey = QStringLiteral("ostrel.devices.link_scan_tip_seen");

// The product's secure web origin, whose "/link" addresses carry device-link codes.
QUrl deviceLinkOrigin();

// The code of a scanned device-link address: https on the product's bare domain with no port
// written, or exactly the secure origin (port 443 included), with the path "/link" or
// "/link/" and a "code" of 8 letters and digits; none for anything else.
std::optional<QString> parseDeviceLinkScan(const QString &text, const QUrl &origin = deviceLinkOrigin());

// The kind of a lookup or approval failure: anything that is not an answer of the back end is
// network; else the answer's "reason", else expired for 400 and not found for other statuses.
api::DeviceLinkError deviceLinkErrorOf(const std::exception_ptr &error);
QString deviceLinkErrorText(api::DeviceLinkError error);

// The code field's formatter: upper case, letters and digits only, at most 8, "-" after the
// fourth, the caret at the end. OstrelInput calls formatEdit on every edit.
class DeviceLinkCodeFormatter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    static QString format(const QString &text);
    // {text, cursor}
    Q_INVOKABLE QVariantMap formatEdit(const QString &text, int cursor) const;
};

// "/settings/devices/link/code": the typed code, checked before it goes to the confirm page.
class DeviceLinkCodeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(ostrel::settings::DeviceLinkCodeFormatter *formatter READ formatter CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    DeviceLinkCodeModel(SettingsNavigation navigation, QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString error() const { return m_error; }
    bool canContinue() const { return api::normaliseDeviceLinkCode(m_text).has_value(); }
    DeviceLinkCodeFormatter *formatter() const { return m_formatter; }
    QVariantMap texts() const;

    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/settings/devices")); }
    // The continue button and the keyboard's "go".
    Q_INVOKABLE void submit();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    SettingsNavigation m_navigation;
    DeviceLinkCodeFormatter *m_formatter;
    QString m_text;
    QString m_error;
};

// The camera's QR scanner. This build has none: nothing ever calls deliver, except tests.
class QrCamera {
public:
    std::function<void(const QString &text)> onScan;
    void deliver(const QString &text)
    {
        if (onScan)
            onScan(text);
    }
};

// Asks for the camera permission: true when granted.
using CameraPermission = std::function<QCoro::Task<bool>()>;

// "/settings/devices/link": the scanner page, with the camera-off view, the one-time tip and
// the banner for scans that are no device-link code.
class DeviceLinkScanModel : public QObject {
    Q_OBJECT
    // "asking", "on" or "off"
    Q_PROPERTY(QString camera READ camera NOTIFY changed)
    Q_PROPERTY(bool tipShown READ tipShown NOTIFY changed)
    Q_PROPERTY(bool rejected READ rejected NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kRejectedFor{3000};

    DeviceLinkScanModel(SettingsNavigation navigation, std::shared_ptr<platform::PreferencesStore> prefs,
                        std::shared_ptr<QrCamera> camera, CameraPermission permission, auth::OneShotTimerFactory timers,
                        platform::AppLifecycle &lifecycle, QObject *parent = nullptr);
    ~DeviceLinkScanModel() override;

    QString camera() const { return m_camera; }
    bool tipShown() const { return !m_tipSeen && m_camera == QStringLiteral("on"); }
    bool rejected() const { return m_rejected; }
    bool handled() const { return m_handled; }
    QVariantMap texts() const;

    // Each text the scanner reads.
    void scanned(const QString &text);

    Q_INVOKABLE void close() { m_navigation.back(QStringLiteral("/settings/devices")); }
    Q_INVOKABLE void enterInstead() { m_navigation.replace(QStringLiteral("/settings/devices/link/code")); }
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void dismissTip();
    Q_INVOKABLE void hideBanner();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    QCoro::Task<> askForCamera();

    SettingsNavigation m_navigation;
    std::shared_ptr<platform::PreferencesStore> m_prefs;
    std::shared_ptr<QrCamera> m_qr;
    CameraPermission m_permission;
    std::unique_ptr<auth::OneShotTimer> m_rejection;
    QString m_camera = QStringLiteral("asking");
    bool m_tipSeen = true;
    bool m_rejected = false;
    bool m_handled = false;
};

// "/settings/devices/link/confirm?code=": looks the code up, asks for the approval, approves.
class DeviceLinkConfirmModel : public QObject {
    Q_OBJECT
    // "loading", "ready", "approving", "done" or "failed"
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    // For the failed phase: "manage" (device limit), "retry" (network) or "close".
    Q_PROPERTY(QString failedAction READ failedAction NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    DeviceLinkConfirmModel(core::ProviderContainer &container, SettingsNavigation navigation, QString code,
                           QObject *parent = nullptr);

    QString phase() const { return m_phase; }
    std::optional<api::DeviceLinkError> error() const { return m_error; }
    QString title() const;
    QString body() const;
    QString failedAction() const;
    QVariantMap texts() const;

    Q_INVOKABLE void approve();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void leave() { m_navigation.back(QStringLiteral("/settings/devices")); }
    Q_INVOKABLE void toDevices();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    QCoro::Task<> lookup();
    QCoro::Task<> runApproval();
    void fail(api::DeviceLinkError error);

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    QString m_code;
    QString m_phase = QStringLiteral("loading");
    std::optional<api::DeviceLink> m_link;
    std::optional<api::DeviceLinkError> m_error;
};

}  // namespace ostrel::settings
