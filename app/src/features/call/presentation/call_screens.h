#pragma once

#include "core/providers/providers.h"
#include "features/call/presentation/call_add_sheet_model.h"
#include "features/call/presentation/call_auto_topup_model.h"
#include "features/call/presentation/call_forwarding_model.h"
#include "features/call/presentation/call_get_number_model.h"
#include "features/call/presentation/call_greeting_model.h"
#include "features/call/presentation/call_home_model.h"
#include "features/call/presentation/call_in_call_model.h"
#include "features/call/presentation/call_keypad_model.h"
#include "features/call/presentation/call_number_search_model.h"
#include "features/call/presentation/call_numbers_model.h"
#include "features/call/presentation/call_person_model.h"
#include "features/call/presentation/call_plan_model.h"
#include "features/call/presentation/call_platform.h"
#include "features/call/presentation/call_settings_group_model.h"
#include "features/call/presentation/call_sms_thread_model.h"
#include "features/call/presentation/call_verify_phone_model.h"
#include "features/call/presentation/call_voicemail_model.h"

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
    // `to` is the query value, or nothing.
    Q_INVOKABLE ostrel::call::CallSmsThreadModel *smsThreadModel(const QString &threadId, const QVariant &to, QObject *owner);
    Q_INVOKABLE ostrel::call::CallVoicemailModel *voicemailModel(const QString &messageId, QObject *owner);
    Q_INVOKABLE ostrel::call::CallKeypadModel *keypadModel(bool fromSms, QObject *owner);
    Q_INVOKABLE ostrel::call::CallNumbersModel *numbersModel(QObject *owner);
    Q_INVOKABLE ostrel::call::CallForwardingModel *forwardingModel(QObject *owner);
    Q_INVOKABLE ostrel::call::CallGreetingModel *greetingModel(QObject *owner);
    Q_INVOKABLE ostrel::call::CallPlanModel *planModel(QObject *owner);
    Q_INVOKABLE ostrel::call::CallBalanceModel *balanceModel(QObject *owner);
    Q_INVOKABLE ostrel::call::CallAutoTopupModel *autoTopupModel(QObject *owner);
    Q_INVOKABLE ostrel::call::CallVerifyPhoneModel *verifyPhoneModel(QObject *owner);
    Q_INVOKABLE ostrel::call::CallPersonModel *callDetailModel(const QString &callId, QObject *owner);
    Q_INVOKABLE ostrel::call::CallPersonModel *contactModel(const QString &contactId, QObject *owner);
    // `number` is the query value, or nothing.
    Q_INVOKABLE ostrel::call::CallContactNewModel *contactNewModel(const QVariant &number, QObject *owner);
    Q_INVOKABLE ostrel::call::CallInCallModel *inCallModel(QObject *owner);
    Q_INVOKABLE ostrel::call::CallAddSheetModel *addSheetModel(QObject *owner);
    // `country` and `area` are the query values, or nothing; `numberType` the route's, or nothing.
    Q_INVOKABLE ostrel::call::CallGetNumberModel *getNumberModel(const QVariant &country, const QVariant &numberType,
                                                                 const QVariant &area, QObject *owner);
    Q_INVOKABLE ostrel::call::CallNumberSearchModel *numberSearchModel(const QString &country, const QString &numberType,
                                                                       QObject *owner);

    const CallPlatform &platform() const { return m_platform; }

private:
    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    core::Subscription m_poller;
};

// Registers CallScreens (the given instance) and CallLiveRefresh in Ostrel.Call; once, before
// the first QML engine loads a phone-line page.
void registerCallQmlTypes(CallScreens *screens);

QUrl callHomeScreenUrl();       // "/call", argument "segment"
QUrl callSmsThreadScreenUrl();  // "/call/sms/:threadId", arguments "threadId" and "to"
QUrl callVoicemailScreenUrl();  // "/call/voicemail/:messageId", argument "messageId"
QUrl callKeypadSheetUrl();      // "/call/keypad", argument "fromSms"
QUrl callNumbersSheetUrl();     // "/call/numbers"
QUrl callForwardingScreenUrl(); // "/call/forwarding"
QUrl callGreetingScreenUrl();   // "/call/voicemail-greeting"
QUrl callPlanScreenUrl();       // "/call/plan"
QUrl callBalanceScreenUrl();    // "/call/balance"
QUrl callAutoTopupScreenUrl();  // "/call/auto-top-up"
QUrl callVerifyPhoneScreenUrl(); // "/call/verify-phone"
// The in-call page's add-to-call sheet, argument "partyName" (not a page of its own).
QUrl callAddSheetUrl();
QUrl callDetailScreenUrl();     // "/call/calls/:callId", argument "callId"
QUrl callContactScreenUrl();    // "/call/contacts/:contactId", argument "contactId"
QUrl callContactNewScreenUrl(); // "/call/contacts/new", argument "number"
QUrl callInCallScreenUrl();     // "/call/active"
QUrl callGetNumberScreenUrl();  // "/call/get-number", arguments "country", "numberType" and "area"
QUrl callNumberSearchScreenUrl(); // "/call/get-number/search", arguments "country" and "numberType"

}  // namespace ostrel::call
