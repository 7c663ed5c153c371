#pragma once

#include "core/providers/providers.h"
#include "features/vpn/application/engine_clock.h"
#include "features/vpn/application/v2ray_engine.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

namespace ostrel::vpn {

class VpnLogBuffer;

// The native log panel (developer mode): the engine's desktop log read at once and every 3 s,
// its non-blank lines newest last, COPY and CLEAR. The diagnostics screen's panel also shows,
// copies and clears the app's own VPN log after the native lines.
class VpnLogPanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(int maxListHeight READ maxListHeight CONSTANT)

public:
    static constexpr std::chrono::milliseconds kRefresh{3000};

    enum class Place { home, diagnostics };

    VpnLogPanelModel(core::ProviderContainer &container, QObject *parent = nullptr);
    VpnLogPanelModel(core::ProviderContainer &container, Place place, QObject *parent = nullptr);

    QString title() const;
    // {text, warn}: warn for lines with "⚠️", "FAIL", "reason=" or "relief".
    QVariantList lines() const;
    QString placeholder() const { return QStringLiteral("\u2014 (connect to start the native log)"); }
    QString text() const { return m_text; }
    int maxListHeight() const { return m_place == Place::home ? 200 : 320; }
    // What COPY puts on the clipboard.
    QString copiedText() const;

    Q_INVOKABLE void copy();
    Q_INVOKABLE void clear();
    QCoro::Task<> read();

signals:
    void changed();
    void toast(const QString &message, const QString &kind, int durationMs);

private:
    QStringList shown() const;

    Place m_place = Place::home;
    std::shared_ptr<V2rayEngine> m_engine;
    std::shared_ptr<VpnLogBuffer> m_log;
    std::shared_ptr<EngineClock> m_clock;
    QString m_text;
    std::unique_ptr<EngineTimer> m_timer;
};

}  // namespace ostrel::vpn
