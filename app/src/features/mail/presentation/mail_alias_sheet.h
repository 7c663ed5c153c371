#pragma once

#include "core/providers/providers.h"
#include "features/mail/presentation/mail_platform.h"
#include "features/mail/presentation/mail_texts.h"

#include <models/mail_models.h>

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

namespace ostrel::mail {

// "Delete this alias?" over `context`, destructive: true only when confirmed.
QCoro::Task<bool> confirmDeleteAlias(MailPlatform platform, QObject *context, api::MailAlias alias);

// The alias sheet: label, forwarding and the active switch, taken from the alias once, then
// saved together; or the alias deleted after the confirmation. One action at a time; success
// closes the sheet (closeRequested), a failure keeps it open with the edits and shows the
// error under the switch: a refusal or a transport failure as the friendly panel, anything
// else as "Something went wrong.".
class MailAliasSheetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString address READ address CONSTANT)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY fieldsChanged)
    Q_PROPERTY(QString forwardTo READ forwardTo WRITE setForwardTo NOTIFY fieldsChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The failure under the form (MailErrorView's map).
    Q_PROPERTY(QVariantMap error READ error NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    MailAliasSheetModel(core::ProviderContainer &container, MailPlatform platform, api::MailAlias alias,
                        QObject *parent = nullptr);

    QString address() const { return m_alias.address; }
    QString label() const { return m_label; }
    void setLabel(const QString &text);
    QString forwardTo() const { return m_forwardTo; }
    void setForwardTo(const QString &text);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool busy() const { return m_busy; }
    QVariantMap error() const { return m_error.toVariant(); }
    const MailErrorView &errorView() const { return m_error; }
    QVariantMap texts() const;

    Q_INVOKABLE void save();
    // Asks over `context` (the sheet), then deletes.
    Q_INVOKABLE void remove(QObject *context);
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();
    void fieldsChanged();
    void closeRequested();

private:
    QCoro::Task<> runSave();
    QCoro::Task<> runRemove(QObject *context);
    // Busy on, the action, then close or show its failure.
    QCoro::Task<> run(std::function<QCoro::Task<>()> action);

    core::ProviderContainer &m_container;
    MailPlatform m_platform;
    api::MailAlias m_alias;
    QString m_label;
    QString m_forwardTo;
    bool m_active = false;
    bool m_busy = false;
    MailErrorView m_error;
};

}  // namespace ostrel::mail
