#pragma once

#include "features/settings/application/vpn_reset.h"
#include "features/settings/presentation/settings_toasts.h"

#include <QObject>
#include <QQuickItem>
#include <QVariantMap>

namespace ostrel::settings {

// The confirmation sheet of the VPN reset, offered by the settings home to everyone. Its
// sheet owns it: when the sheet is gone, a reset still running ends without a toast.
class VpnResetSheetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    VpnResetSheetModel(VpnResetSteps steps, SettingsToasts toasts, QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    bool failed() const { return m_failed; }
    QVariantMap texts() const;

    // Resets; on success asks the sheet to close and shows the done toast in `sheet`'s window,
    // on failure shows the failure text and takes taps again.
    Q_INVOKABLE void reset(QQuickItem *sheet);
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();
    void closeRequested();

private:
    QCoro::Task<> run(SettingsToast toast, QString done);

    VpnResetSteps m_steps;
    SettingsToasts m_toasts;
    bool m_busy = false;
    bool m_failed = false;
};

}  // namespace ostrel::settings
