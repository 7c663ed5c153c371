/*
 * Declares a Qt model whose properties share the one changed() signal, so a single emission makes
 * bound views read them again. The optional fields keep "nothing there yet" apart from a real
 * value, and settings() fills that gap with defaults. Two flags, m_hasActions and m_busy, decide
 * whether saving is offered.
 */
#pragma once

#include "core/providers/providers.h"
#include "features/call/domain/call_records.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::call {

// "/call/voicemail-greeting": what callers hear and how many rings pass before voicemail,
// saved for every number at once.
class CallGreetingModel : public QObject {
    Q_OBJECT
    // Maps of key, title, subtitle and selected: standard, nameOnly, custom.
    Q_PROPERTY(QVariantList choices READ choices NOTIFY changed)
    Q_PROPERTY(bool recordingShown READ recordingShown NOTIFY changed)
    // Maps of count, label and selected: 2, 4, 6, 8.
    Q_PROPERTY(QVariantList rings READ rings NOTIFY changed)
    Q_PROPERTY(QString about READ about NOTIFY changed)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
    Q_PROPERTY(bool notYet READ notYet NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallGreetingModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent = nullptr);
    ~CallGreetingModel() override;

    GreetingKind kind() const;
    qint64 ringCount() const;
    QVariantList choices() const;
    bool recordingShown() const { return kind() == GreetingKind::custom; }
    QVariantList rings() const;
    QString about() const;
    // Before actions exist, notYet is true and saving is off; during a save both are false, so a
    // view can tell "not available" from "wait".
    bool saveEnabled() const { return m_hasActions && !m_busy; }
    bool notYet() const { return !m_hasActions; }
    QVariantMap texts() const;

    Q_INVOKABLE void choose(const QString &kind);
    Q_INVOKABLE void chooseRings(int count);
    Q_INVOKABLE void save();
    Q_INVOKABLE void back();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    // Returns a copy, default-constructed while m_settings is empty, so callers need no check for
    // a missing value.
    GreetingSettings settings() const { return m_settings.value_or(GreetingSettings{}); }
    void reload();
    void runSave(GreetingKind kind, qint64 rings);

    // Held by reference: the container must outlive this model.
    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    std::vector<core::Subscription> m_watches;
    std::optional<GreetingSettings> m_settings;
    std::optional<CallStatus> m_status;
    std::optional<GreetingKind> m_chosenKind;
    std::optional<qint64> m_chosenRings;
    bool m_hasActions = false;
    bool m_busy = false;
};

}  // namespace ostrel::call
