#pragma once

#include "features/affiliate/presentation/affiliate_form_model.h"
#include "features/affiliate/presentation/affiliate_page_model.h"
#include "ui/ostrel/widgets/ui_timer.h"

#include <models/affiliate_models.h>

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ostrel::affiliate {

struct AffiliateBankKept;
struct AffiliatePaypalKept;

// The status of a payout method: not usable, else cooling down until a time, else none.
QString payoutMethodStatus(const api::AffiliatePayoutMethod &method);

// "/affiliate/payout-methods": the saved bank account and PayPal, and rows to add a missing one.
class AffiliatePayoutMethodsModel : public AffiliatePageModel {
    Q_OBJECT
    // {type, name, label, status, icon} per saved method, bank first.
    Q_PROPERTY(QVariantList saved READ saved NOTIFY changed)
    // {type, label} per missing type.
    Q_PROPERTY(QVariantList missing READ missing NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AffiliatePayoutMethodsModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent = nullptr);

    QVariantList saved() const;
    QVariantList missing() const;
    QVariantMap texts() const;

    Q_INVOKABLE void openMethod(const QString &type);
    Q_INVOKABLE void add(const QString &type);
};

// "/affiliate/payout-methods/<type>": one method with its state, to change or remove.
class AffiliatePayoutMethodDetailModel : public AffiliatePageModel {
    Q_OBJECT
    Q_PROPERTY(bool hasMethod READ hasMethod NOTIFY changed)
    // {label, value, status, ok} per row.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString changeLabel READ changeLabel NOTIFY changed)
    Q_PROPERTY(bool removing READ removing NOTIFY changed)
    // The confirmation's body (with the in-progress note when a withdrawal runs).
    Q_PROPERTY(QString removeBody READ removeBody NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AffiliatePayoutMethodDetailModel(core::ProviderContainer &container, AffiliateNavigation navigation, QString type,
                                     QObject *parent = nullptr);

    bool hasMethod() const { return method().has_value(); }
    QVariantList rows() const;
    QString changeLabel() const;
    bool removing() const { return m_removing; }
    QString removeBody() const;
    QVariantMap texts() const;

    Q_INVOKABLE void change();
    // After the confirmation said yes: removes the method, then leaves the page. A failure
    // shows the friendly error toast and leaves the page as it was.
    Q_INVOKABLE void remove();

private:
    std::optional<api::AffiliatePayoutMethod> method() const;
    QCoro::Task<> runRemove();

    QString m_type;
    bool m_removing = false;
};

// "/affiliate/payout/paypal": the PayPal address, a code e-mailed to it, and its confirmation,
// with the back end's resend cooldown counted down once a second.
class AffiliatePaypalModel : public AffiliateFormModel {
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(bool codeStep READ codeStep NOTIFY changed)
    Q_PROPERTY(int cooldown READ cooldown NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
    Q_PROPERTY(bool resendEnabled READ resendEnabled NOTIFY changed)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY changed)
    Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY changed)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY changed)
    Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY changed)
    Q_PROPERTY(bool currentConfirmed READ currentConfirmed NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AffiliatePaypalModel(core::ProviderContainer &container, AffiliateNavigation navigation,
                         ui::UiTimerSource *timers = nullptr, QObject *parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString code() const { return m_code; }
    // Digits only, at most six.
    void setCode(const QString &code);
    bool codeStep() const { return m_sentTo.has_value(); }
    int cooldown() const { return m_cooldown; }
    QString emailError() const;
    bool sendEnabled() const;
    QString sendLabel() const;
    bool resendEnabled() const { return m_cooldown < 1 && !busy(); }
    QString resendLabel() const;
    bool confirmEnabled() const;
    bool hasCurrent() const;
    QString currentLabel() const;
    bool currentConfirmed() const;
    QString note() const;
    QVariantMap texts() const;

    Q_INVOKABLE void send();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void changeEmail();
    // In the code step, back returns to the e-mail step.
    Q_INVOKABLE void back() override;

private:
    void setCooldown(int seconds);
    QString payoutErrorText(const std::exception_ptr &error) const;
    QCoro::Task<> runSend();
    QCoro::Task<> runConfirm();

    ui::UiTimerSource *m_timers;
    // Where the address, the step and the code stay for the run until the code is confirmed.
    std::shared_ptr<AffiliatePaypalKept> m_kept;
    QString m_email;
    QString m_code;
    std::optional<QString> m_sentTo;
    int m_cooldown = 0;
    std::unique_ptr<ui::UiTimerHandle> m_tick;
};

// "/affiliate/payout/bank": the US bank account (holder, account, routing number); the back
// end's refusals of a field become a fixed explanation under it.
class AffiliateBankModel : public AffiliateFormModel {
    Q_OBJECT
    Q_PROPERTY(QString holder READ holder WRITE setHolder NOTIFY changed)
    Q_PROPERTY(QString account READ account WRITE setAccount NOTIFY changed)
    Q_PROPERTY(QString routing READ routing WRITE setRouting NOTIFY changed)
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY changed)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY changed)
    Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY changed)
    Q_PROPERTY(QString currentHolder READ currentHolder NOTIFY changed)
    Q_PROPERTY(bool currentUnusable READ currentUnusable NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AffiliateBankModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent = nullptr);

    QString holder() const { return m_holder; }
    void setHolder(const QString &text);
    QString account() const { return m_account; }
    void setAccount(const QString &text);
    QString routing() const { return m_routing; }
    void setRouting(const QString &text);
    QVariantMap fieldErrors() const { return m_fieldErrors; }
    bool saveEnabled() const;
    bool hasCurrent() const;
    QString currentLabel() const;
    QString currentHolder() const;
    bool currentUnusable() const;
    QVariantMap texts() const;

    Q_INVOKABLE void save();

    // The fixed explanation of a refused field, from the text as typed.
    static QString bankFieldText(const QString &field, const QString &typed, const QString &serverText);

private:
    QCoro::Task<> runSave();
    // Marks the refused fields; the line for a refusal that names none of them.
    std::optional<QString> refusalLine(const std::exception_ptr &error);

    // Where the fields stay for the run until they are saved.
    std::shared_ptr<AffiliateBankKept> m_kept;
    QString m_holder;
    QString m_account;
    QString m_routing;
    QVariantMap m_fieldErrors;
};

}  // namespace ostrel::affiliate
