#include "features/vpn/presentation/vpn_log_panel_model.h"

#include "features/vpn/application/vpn_engine_providers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace ostrel::vpn {

VpnLogPanelModel::VpnLogPanelModel(core::ProviderContainer &container, QObject *parent)
    : QObject(parent), m_engine(container.read(v2rayEngineProvider)), m_clock(container.read(vpnEngineClockProvider))
{
    read();
    m_timer = m_clock->start(kRefresh, true, [this] { read(); });
}

QCoro::Task<> VpnLogPanelModel::read()
{
    QPointer<VpnLogPanelModel> self(this);
    auto reading = m_engine->readNativeVpnLog();
    const QString text = co_await std::move(reading);
    if (!self)
        co_return;
    m_text = text;
    emit changed();
}

QStringList VpnLogPanelModel::shown() const
{
    QStringList kept;
    for (const QString &line : m_text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            kept.append(line);
    }
    return kept;
}

QString VpnLogPanelModel::title() const
{
    return QStringLiteral("VPN LOG \u00b7 native (%1) \u00b7 b9").arg(shown().size());
}

QVariantList VpnLogPanelModel::lines() const
{
    QVariantList lines;
    for (const QString &line : shown()) {
        const bool warn = line.contains(QStringLiteral("\u26a0\ufe0f")) || line.contains(QLatin1String("FAIL")) ||
                          line.contains(QLatin1String("reason=")) || line.contains(QLatin1String("relief"));
        lines.append(QVariantMap{{QStringLiteral("text"), line}, {QStringLiteral("warn"), warn}});
    }
    return lines;
}

void VpnLogPanelModel::copy()
{
    // The text exactly as last read, blank lines included.
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_text);
    emit toast(QStringLiteral("VPN log copied"), QStringLiteral("success"), 1000);
}

void VpnLogPanelModel::clear()
{
    [](QPointer<VpnLogPanelModel> self, std::shared_ptr<V2rayEngine> engine) -> QCoro::Task<> {
        co_await engine->clearNativeVpnLog();
        if (self)
            co_await self->read();
    }(this, m_engine);
}

}  // namespace ostrel::vpn
