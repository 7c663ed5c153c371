#include "features/call/presentation/call_screens.h"

#include "features/call/application/call_live_poller.h"
#include "features/call/presentation/call_live_refresh.h"
#include "features/call/presentation/call_painters.h"

#include <QQmlEngine>

namespace ostrel::call {

namespace {
QUrl page(const char *file) { return QUrl(QStringLiteral("qrc:/ostrel/call/") + QLatin1String(file)); }
}  // namespace

CallScreens::CallScreens(core::ProviderContainer &container, CallPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
    m_poller = m_container.listen(callLivePollerProvider, [](const auto &) {});
    CallLiveRefresh::setPoller(m_container.read(callLivePollerProvider).get());
}

CallScreens::~CallScreens() { CallLiveRefresh::setPoller(nullptr); }

CallHomeModel *CallScreens::homeModel(const QString &segment, QObject *owner)
{
    return new CallHomeModel(m_container, m_platform, callSegmentFromQuery(segment), owner);
}

void registerCallQmlTypes(CallScreens *screens)
{
    const char *uri = "Ostrel.Call";
    const QString reason = QStringLiteral("made by CallScreens");
    qmlRegisterSingletonInstance(uri, 1, 0, "CallScreens", screens);
    qmlRegisterType<CallLiveRefresh>(uri, 1, 0, "CallLiveRefresh");
    qmlRegisterType<CallDirIcon>(uri, 1, 0, "CallDirIcon");
    qmlRegisterType<CallWaveform>(uri, 1, 0, "CallWaveform");
    qmlRegisterUncreatableType<CallHomeModel>(uri, 1, 0, "CallHomeModel", reason);
}

QUrl callHomeScreenUrl() { return page("CallHomeScreen.qml"); }

}  // namespace ostrel::call
