/*
 * Builds a new view model on each call, from the one container and platform held here, and gives
 * the QML document for each mail route. QML reaches the factory methods through the singleton set
 * up by registerMailQmlTypes and passes the object that is to own the model. Nothing is cached, so
 * two calls give two separate models.
 */
#include "features/mail/presentation/mail_screens.h"

#include "features/mail/application/mail_providers.h"

#include <QQmlEngine>

namespace ostrel::mail {

MailScreens::MailScreens(core::ProviderContainer &container, MailPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
}

MailScreenModel *MailScreens::mailModel(QObject *owner) { return new MailScreenModel(m_container, m_platform, owner); }

MailAliasSheetModel *MailScreens::aliasSheetModel(const QString &aliasId, QObject *owner)
{
    // A single read at the moment of the call. While the provider has no value the answer is null,
    // just as for an unknown id, so the caller must expect null in both cases.
    const auto aliases = m_container.read(mailAliasesProvider);
    if (!aliases.hasValue())
        return nullptr;
    for (const api::MailAlias &alias : aliases.value()) {
        if (alias.id == aliasId)
            return new MailAliasSheetModel(m_container, m_platform, alias, owner);
    }
    return nullptr;
}

MailNewAliasModel *MailScreens::newAliasModel(QObject *owner) { return new MailNewAliasModel(m_container, m_platform, owner); }

MailMessagesModel *MailScreens::messagesModel(QObject *owner)
{
    return new MailMessagesModel(m_container, m_platform, {}, owner);
}

MailMessageModel *MailScreens::messageModel(const QString &id, QObject *owner)
{
    return new MailMessageModel(m_container, m_platform, id, owner);
}

MailComposeModel *MailScreens::composeModel(const QVariant &draft, QObject *owner)
{
    return new MailComposeModel(m_container, m_platform, MailComposeDraft::fromVariant(draft), owner);
}

void registerMailQmlTypes(MailScreens *screens)
{
    const char *uri = "Ostrel.Mail";
    // QML uses this very object and does not take ownership, so `screens` must outlive the engine.
    qmlRegisterSingletonInstance(uri, 1, 0, "MailScreens", screens);
}

// Resource paths are case-sensitive, and a wrong one shows only when the page is loaded.
QUrl mailScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/mail/OstrelMailScreen.qml")); }
QUrl mailNewAliasScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/mail/OstrelMailNewAliasScreen.qml")); }
QUrl mailComposeScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/mail/OstrelMailComposeScreen.qml")); }
QUrl mailMessagesScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/mail/OstrelMailMessagesScreen.qml")); }
QUrl mailMessageScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/mail/OstrelMailMessageScreen.qml")); }

}  // namespace ostrel::mail
