#pragma once

#include "core/providers/providers.h"
#include "features/vpn/application/engine_clock.h"
#include "features/vpn/application/v2ray_engine.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

namespace ostrel::vpn {

// The home screen's native log panel (developer mode): the engine's desktop log read at once
// and every 3 s, its non-blank lines newest last, COPY and CLEAR.
class VpnLogPanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)

public:
    static constexpr std::chrono::milliseconds kRefresh{3000};

    VpnLogPanelModel(core::ProviderContainer &container, QObject *parent = nullptr);

    QString title() const;
    // {text, warn}: warn for lines with "⚠️", "FAIL", "reason=" or "relief".
    QVariantList lines() const;
    QString placeholder() const { return QStringLiteral("\u2014 (connect to start the native log)"); }
    QString text() const { return m_text; }

    Q_INVOKABLE void copy();
    Q_INVOKABLE void clear();
    QCoro::Task<> read();

signals:
    void changed();
    void toast(const QString &message, const QString &kind, int durationMs);

private:
    QStringList shown() const;

    std::shared_ptr<V2rayEngine> m_engine;
    std::shared_ptr<EngineClock> m_clock;
    QString m_text;
    std::unique_ptr<EngineTimer> m_timer;
};

}  // namespace ostrel::vpn
