#pragma once

#include "core/providers/providers.h"
#include "features/call/presentation/call_home_model.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QUrl>
#include <QVariant>

#include <memory>

namespace ostrel::call {

// Makes the phone-line pages' view models for QML, as the singleton CallScreens of the module
// Ostrel.Call; the page (or sheet) that asks owns its model. It also keeps the live-refresh
// poller of the run alive for the CallLiveRefresh items.
class CallScreens : public QObject {
    Q_OBJECT

public:
    // The container must outlive this object and the models it makes.
    CallScreens(core::ProviderContainer &container, CallPlatform platform, QObject *parent = nullptr);
    ~CallScreens() override;

    Q_INVOKABLE ostrel::call::CallHomeModel *homeModel(const QString &segment, QObject *owner);

    const CallPlatform &platform() const { return m_platform; }

private:
    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    core::Subscription m_poller;
};

// Registers CallScreens (the given instance) and CallLiveRefresh in Ostrel.Call; once, before
// the first QML engine loads a phone-line page.
void registerCallQmlTypes(CallScreens *screens);

QUrl callHomeScreenUrl();  // "/call", argument "segment"

}  // namespace ostrel::call
