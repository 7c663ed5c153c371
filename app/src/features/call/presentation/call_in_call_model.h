#pragma once

#include "core/providers/providers.h"
#include "features/call/domain/call_records.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ostrel::call {

// The state line of a call: "Calling…", "Ringing…", "Reconnecting…" or the running time.
QString callInCallStateLine(const ActiveCall &call, const QDateTime &now);
// Whole seconds until the call is cut off, when that is at most 30 s away (0 when past).
std::optional<qint64> callEndsInSeconds(const ActiveCall &call, const QDateTime &now);

// "/call/active": the call in progress with its controls and tone pad; "No call in progress."
// without one. It closes itself when the live call ends.
class CallInCallModel : public QObject {
    Q_OBJECT
    // "loading", "none" or "call".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(bool live READ live NOTIFY changed)
    // name, initials, stateLine, minutesLeft, endsSoon.
    Q_PROPERTY(QVariantMap call READ call NOTIFY changed)
    // Maps of key, label, icon, enabled and on.
    Q_PROPERTY(QVariantList controls READ controls NOTIFY changed)
    Q_PROPERTY(bool padOpen READ padOpen NOTIFY changed)
    Q_PROPERTY(bool addOpen READ addOpen NOTIFY changed)
    Q_PROPERTY(QString tones READ tones NOTIFY changed)
    Q_PROPERTY(QVariantList keys READ keys CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallInCallModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent = nullptr);
    ~CallInCallModel() override;

    QString state() const;
    bool live() const { return m_voice.has_value(); }
    QVariantMap call() const;
    QVariantList controls() const;
    bool padOpen() const { return m_padOpen; }
    bool addOpen() const { return m_addOpen; }
    QString tones() const { return m_tones; }
    QVariantList keys() const;
    QVariantMap texts() const;

    Q_INVOKABLE void control(const QString &key);
    Q_INVOKABLE void tone(const QString &key);
    Q_INVOKABLE void hidePad();
    Q_INVOKABLE void closeAdd();
    Q_INVOKABLE void end();
    Q_INVOKABLE void close();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();
    // The add-to-call sheet is to open; closeAdd() says it closed.
    void addRequested();

private:
    void reload();
    void voiceChanged(const std::optional<ActiveCall> &next);
    void tick();
    std::optional<ActiveCall> shown() const;

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    std::vector<core::Subscription> m_watches;
    core::AsyncValue<std::optional<ActiveCall>> m_active;
    std::optional<ActiveCall> m_voice;
    std::optional<ActiveCall> m_kept;
    std::unique_ptr<ui::UiTimerHandle> m_timer;
    bool m_padOpen = false;
    bool m_addOpen = false;
    QString m_tones;
};

}  // namespace ostrel::call
