/*
 * Feeds a log panel with the engine's native log, read once on construction and again from a
 * timer. Each read replaces the held text and emits changed(); the title, the lines and the copied
 * text are worked out from it on demand. In the diagnostics place the app's own log is added to
 * all three and cleared along with the native one.
 */
#include "features/vpn/presentation/vpn_log_panel_model.h"

#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/vpn_log_buffer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace ostrel::vpn {

VpnLogPanelModel::VpnLogPanelModel(core::ProviderContainer &container, QObject *parent)
    : VpnLogPanelModel(container, Place::home, parent)
{
}

VpnLogPanelModel::VpnLogPanelModel(core::ProviderContainer &container, Place place, QObject *parent)
    : QObject(parent),
      m_place(place),
      m_engine(container.read(v2rayEngineProvider)),
      m_log(container.read(vpnLogProvider)),
      m_clock(container.read(vpnEngineClockProvider))
{
    // The home panel leaves the app log out, so its changes matter only here.
    if (m_place == Place::diagnostics)
        connect(m_log.get(), &VpnLogBuffer::changed, this, &VpnLogPanelModel::changed);
    read();
    m_timer = m_clock->start(kRefresh, true, [this] { read(); });
}

QCoro::Task<> VpnLogPanelModel::read()
{
    // The panel may be destroyed while the read is suspended, so no member is touched afterwards
    // until this pointer has been checked.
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
    // Blank lines are dropped before counting: "a\n\nb\n" gives two lines, and with three app log
    // lines the diagnostics title says 5.
    for (const QString &line : m_text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            kept.append(line);
    }
    if (m_place == Place::diagnostics)
        kept.append(m_log->lines());
    return kept;
}

QString VpnLogPanelModel::title() const
{
    if (m_place == Place::diagnostics)
        return QStringLiteral("VPN LOG (%1)").arg(shown().size());
    return QStringLiteral("VPN LOG \u00b7 native (%1) \u00b7 b9").arg(shown().size());
}

QVariantList VpnLogPanelModel::lines() const
{
    QVariantList lines;
    for (const QString &line : shown()) {
        // One marker is enough, and case counts: "FAIL" warns, "fail" does not.
        const bool warn = line.contains(QStringLiteral("\u26a0\ufe0f")) || line.contains(QLatin1String("FAIL")) ||
                          line.contains(QLatin1String("reason=")) || line.contains(QLatin1String("relief"));
        lines.append(QVariantMap{{QStringLiteral("text"), line}, {QStringLiteral("warn"), warn}});
    }
    return lines;
}

QString VpnLogPanelModel::copiedText() const
{
    // The home panel copies the text exactly as last read, blank lines included.
    if (m_place == Place::home)
        return m_text;
    // An empty log adds no part, so neither a stray separator nor a bare heading is copied.
    QStringList parts;
    if (!m_text.isEmpty())
        parts.append(m_text);
    if (!m_log->lines().isEmpty())
        parts.append(QStringLiteral("--- app log ---\n") + m_log->asText());
    return parts.join(QStringLiteral("\n\n"));
}

void VpnLogPanelModel::copy()
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(copiedText());
    emit toast(QStringLiteral("VPN log copied"), QStringLiteral("success"), 1000);
}

void VpnLogPanelModel::clear()
{
    // The coroutine takes parameters rather than captures: parameters are copied into its frame,
    // while captures would end with the temporary lambda. The shared pointers keep engine and log
    // alive, so the app log is still cleared if the panel goes away meanwhile.
    [](QPointer<VpnLogPanelModel> self, std::shared_ptr<V2rayEngine> engine, std::shared_ptr<VpnLogBuffer> log,
       bool withAppLog) -> QCoro::Task<> {
        co_await engine->clearNativeVpnLog();
        if (withAppLog)
            log->clear();
        if (self)
            co_await self->read();
    }(this, m_engine, m_log, m_place == Place::diagnostics);
}

}  // namespace ostrel::vpn
