#pragma once

#include "core/providers/providers.h"
#include "features/mail/presentation/mail_alias_sheet.h"
#include "features/mail/presentation/mail_compose_model.h"
#include "features/mail/presentation/mail_message_model.h"
#include "features/mail/presentation/mail_messages_model.h"
#include "features/mail/presentation/mail_new_alias_model.h"
#include "features/mail/presentation/mail_platform.h"
#include "features/mail/presentation/mail_screen_model.h"

#include <QObject>
#include <QUrl>
#include <QVariant>

namespace ostrel::mail {

// Makes the mail pages' view models for QML, as the singleton MailScreens of the module
// Ostrel.Mail; the page (or sheet) that asks owns its model.
class MailScreens : public QObject {
    Q_OBJECT

public:
    // The container must outlive this object and the models it makes.
    MailScreens(core::ProviderContainer &container, MailPlatform platform, QObject *parent = nullptr);

    Q_INVOKABLE ostrel::mail::MailScreenModel *mailModel(QObject *owner);
    // The alias of that id as the list shows it now; null when it is no longer there.
    Q_INVOKABLE ostrel::mail::MailAliasSheetModel *aliasSheetModel(const QString &aliasId, QObject *owner);
    Q_INVOKABLE ostrel::mail::MailNewAliasModel *newAliasModel(QObject *owner);
    Q_INVOKABLE ostrel::mail::MailMessagesModel *messagesModel(QObject *owner);
    Q_INVOKABLE ostrel::mail::MailMessageModel *messageModel(const QString &id, QObject *owner);
    // `draft` is the route's extra object: a compose draft map, or nothing.
    Q_INVOKABLE ostrel::mail::MailComposeModel *composeModel(const QVariant &draft, QObject *owner);

private:
    core::ProviderContainer &m_container;
    MailPlatform m_platform;
};

// Registers MailScreens (the given instance) in Ostrel.Mail; once, before the first QML
// engine loads a mail page.
void registerMailQmlTypes(MailScreens *screens);

QUrl mailScreenUrl();          // "/mail"
QUrl mailNewAliasScreenUrl();  // "/mail/new"
QUrl mailComposeScreenUrl();   // "/mail/compose", argument "draft"
QUrl mailMessagesScreenUrl();  // "/mail/messages"
QUrl mailMessageScreenUrl();   // "/mail/messages/:id", argument "id"

}  // namespace ostrel::mail
