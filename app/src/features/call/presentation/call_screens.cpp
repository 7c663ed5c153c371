/*
 * Creates the view models that QML pages ask for and gives the addresses of the pages' QML files.
 * One object holds the provider container and the platform and hands both to each model it makes,
 * with the asking page as owner. Query arguments arrive as variants and are turned into optionals
 * or enum values on the way. The same object publishes the live poller for as long as it lives,
 * and is itself registered as a QML singleton.
 */
#include "features/call/presentation/call_screens.h"

#include "features/call/application/call_live_poller.h"
#include "features/call/presentation/call_live_refresh.h"
#include "features/call/presentation/call_painters.h"

#include <QQmlEngine>

namespace ostrel::call {

namespace {
// The file name is joined to a fixed resource folder, so it must match the name in the Qt
// resources exactly, case included.
QUrl page(const char *file) { return QUrl(QStringLiteral("qrc:/ostrel/call/") + QLatin1String(file)); }
// A QML undefined arrives as an invalid variant and null as a null one; both give none. An empty,
// non-null string remains a value, so the receiver has to handle it.
std::optional<QString> textOrNone(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt;
}
}  // namespace

CallScreens::CallScreens(core::ProviderContainer &container, CallPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
    // The empty listener is there for its subscription: holding it keeps the poller's provider in
    // use while this object lives. It comes before the read, so that the pointer taken below
    // belongs to the instance being held.
    m_poller = m_container.listen(callLivePollerProvider, [](const auto &) {});
    // CallLiveRefresh gets a plain pointer and does not share ownership, which is why the
    // destructor has to take it back.
    CallLiveRefresh::setPoller(m_container.read(callLivePollerProvider).get());
}

// The body runs before the members are destroyed, so the pointer is cleared while the subscription
// still stands.
CallScreens::~CallScreens() { CallLiveRefresh::setPoller(nullptr); }

CallHomeModel *CallScreens::homeModel(const QString &segment, QObject *owner)
{
    // Passing the owner as parent matters for QML: a parentless object returned from an invokable
    // method would fall to the JavaScript garbage collector. The other factory methods follow the
    // same pattern.
    return new CallHomeModel(m_container, m_platform, callSegmentFromQuery(segment), owner);
}

CallSmsThreadModel *CallScreens::smsThreadModel(const QString &threadId, const QVariant &to, QObject *owner)
{
    // Only a missing value becomes none here; the thread model itself treats an empty number as
    // none too.
    const std::optional<QString> given = to.isValid() && !to.isNull() ? std::optional<QString>(to.toString()) : std::nullopt;
    return new CallSmsThreadModel(m_container, m_platform, threadId, given, owner);
}

CallVoicemailModel *CallScreens::voicemailModel(const QString &messageId, QObject *owner)
{
    return new CallVoicemailModel(m_container, m_platform, messageId, owner);
}

CallKeypadModel *CallScreens::keypadModel(bool fromSms, QObject *owner)
{
    return new CallKeypadModel(m_container, m_platform, fromSms, owner);
}

CallNumbersModel *CallScreens::numbersModel(QObject *owner) { return new CallNumbersModel(m_container, m_platform, owner); }

CallForwardingModel *CallScreens::forwardingModel(QObject *owner) { return new CallForwardingModel(m_container, m_platform, owner); }

CallGreetingModel *CallScreens::greetingModel(QObject *owner) { return new CallGreetingModel(m_container, m_platform, owner); }
CallAutoTopupModel *CallScreens::autoTopupModel(QObject *owner) { return new CallAutoTopupModel(m_container, m_platform, owner); }
CallAddSheetModel *CallScreens::addSheetModel(QObject *owner) { return new CallAddSheetModel(m_container, m_platform, owner); }
CallVerifyPhoneModel *CallScreens::verifyPhoneModel(QObject *owner)
{
    return new CallVerifyPhoneModel(m_container, m_platform, owner);
}

CallPlanModel *CallScreens::planModel(QObject *owner) { return new CallPlanModel(m_container, m_platform, owner); }

CallBalanceModel *CallScreens::balanceModel(QObject *owner) { return new CallBalanceModel(m_container, m_platform, owner); }


CallPersonModel *CallScreens::callDetailModel(const QString &callId, QObject *owner)
{
    // Call details and contacts share one model class. The kind says which sort of id follows, so
    // the two must be changed together.
    return new CallPersonModel(m_container, m_platform, CallPersonModel::Kind::call, callId, owner);
}

CallPersonModel *CallScreens::contactModel(const QString &contactId, QObject *owner)
{
    return new CallPersonModel(m_container, m_platform, CallPersonModel::Kind::contact, contactId, owner);
}

CallContactNewModel *CallScreens::contactNewModel(const QVariant &number, QObject *owner)
{
    const std::optional<QString> given =
        number.isValid() && !number.isNull() ? std::optional<QString>(number.toString()) : std::nullopt;
    return new CallContactNewModel(m_container, m_platform, given, owner);
}

CallGetNumberModel *CallScreens::getNumberModel(const QVariant &country, const QVariant &numberType, const QVariant &area,
                                                QObject *owner)
{
    // A missing number type is turned into an empty string first, so that absent and empty get the
    // same answer from the parser. Country and area stay optional.
    return new CallGetNumberModel(m_container, m_platform, textOrNone(country),
                                  numberTypeFromQuery(textOrNone(numberType).value_or(QString())), textOrNone(area), owner);
}

CallNumberSearchModel *CallScreens::numberSearchModel(const QString &country, const QString &numberType, QObject *owner)
{
    return new CallNumberSearchModel(m_container, m_platform, country, numberTypeFromQuery(numberType), owner);
}

CallInCallModel *CallScreens::inCallModel(QObject *owner) { return new CallInCallModel(m_container, m_platform, owner); }

void registerCallQmlTypes(CallScreens *screens)
{
    const char *uri = "Ostrel.Call";
    // The engine uses this very instance and does not own it, so it must outlive the QML engine.
    // The types below are different: QML creates its own instances of them.
    qmlRegisterSingletonInstance(uri, 1, 0, "CallScreens", screens);
    qmlRegisterType<CallLiveRefresh>(uri, 1, 0, "CallLiveRefresh");
    qmlRegisterType<CallDirIcon>(uri, 1, 0, "CallDirIcon");
    qmlRegisterType<CallWaveform>(uri, 1, 0, "CallWaveform");
}

// From here on each function names one page file; the route and arguments that go with it are
// listed in the header.
QUrl callHomeScreenUrl() { return page("CallHomeScreen.qml"); }
QUrl callSmsThreadScreenUrl() { return page("CallSmsThreadScreen.qml"); }
QUrl callVoicemailScreenUrl() { return page("CallVoicemailScreen.qml"); }
QUrl callKeypadSheetUrl() { return page("CallKeypadSheet.qml"); }
QUrl callNumbersSheetUrl() { return page("CallNumbersSheet.qml"); }
QUrl callForwardingScreenUrl() { return page("CallForwardingScreen.qml"); }
QUrl callGreetingScreenUrl() { return page("CallGreetingScreen.qml"); }
QUrl callPlanScreenUrl() { return page("CallPlanScreen.qml"); }
QUrl callBalanceScreenUrl() { return page("CallBalanceScreen.qml"); }
QUrl callAutoTopupScreenUrl() { return page("CallAutoTopupScreen.qml"); }
QUrl callVerifyPhoneScreenUrl() { return page("CallVerifyPhoneScreen.qml"); }
QUrl callAddSheetUrl() { return page("CallAddSheet.qml"); }
QUrl callDetailScreenUrl() { return page("CallDetailScreen.qml"); }
QUrl callContactScreenUrl() { return page("CallContactScreen.qml"); }
QUrl callContactNewScreenUrl() { return page("CallContactNewScreen.qml"); }
QUrl callInCallScreenUrl() { return page("CallInCallScreen.qml"); }
QUrl callGetNumberScreenUrl() { return page("CallGetNumberScreen.qml"); }
QUrl callNumberSearchScreenUrl() { return page("CallNumberSearchScreen.qml"); }

}  // namespace ostrel::call
