#include "features/settings/presentation/vpn_reset_sheet_model.h"

#include "l10n/translations.h"

#include <QDebug>
#include <QPointer>

namespace ostrel::settings {

VpnResetSheetModel::VpnResetSheetModel(VpnResetSteps steps, SettingsToasts toasts, QObject *parent)
    : QObject(parent), m_steps(std::move(steps)), m_toasts(std::move(toasts))
{
}

QVariantMap VpnResetSheetModel::texts() const
{
    const auto texts = l10n::tr().settings();
    return {{QStringLiteral("title"), texts.resetVpnConfirmTitle()},
            {QStringLiteral("body"), texts.resetVpnConfirmBody()},
            {QStringLiteral("failed"), texts.resetVpnFailed()},
            {QStringLiteral("recovery"), texts.resetVpnRecovery()},
            {QStringLiteral("cancel"), l10n::tr().common().cancel()},
            {QStringLiteral("reset"), texts.resetVpn()}};
}

void VpnResetSheetModel::reset(QQuickItem *sheet)
{
    if (m_busy)
        return;
    m_busy = true;
    m_failed = false;
    emit changed();
    run(m_toasts ? m_toasts(sheet) : SettingsToast{}, l10n::tr().settings().resetVpnDone());
}

QCoro::Task<> VpnResetSheetModel::run(SettingsToast toast, QString done)
{
    QPointer<VpnResetSheetModel> self(this);
    bool ok = true;
    try {
        auto resetting = resetVpnData(m_steps);
        co_await std::move(resetting);
    } catch (const std::exception &error) {
        ok = false;
        qWarning().noquote() << QStringLiteral("[settings] VPN reset failed: %1").arg(QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    if (!ok) {
        m_busy = false;
        m_failed = true;
        emit changed();
        co_return;
    }
    emit closeRequested();
    if (toast)
        toast(done, ui::OstrelToastKind::Success, ui::kToastDuration);
}

}  // namespace ostrel::settings
