/*
 * Builds a page's view model on request from the shared container, with the page as its parent,
 * and puts this factory and the QR item into one QML module.
 */
#include "features/auth/presentation/auth_screens.h"

#include "features/auth/presentation/qr_code_item.h"

#include <QQmlEngine>

namespace ostrel::auth {

AuthScreens::AuthScreens(core::ProviderContainer &container, AuthNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
}

MagicLinkVerifyViewModel *AuthScreens::verifyModel(const QString &token, QObject *owner)
{
    // A parent keeps the model under C++ ownership; without one, the QML engine could collect it.
    return new MagicLinkVerifyViewModel(m_container, m_navigation, token, owner);
}

RegistrationViewModel *AuthScreens::registrationModel(QObject *owner)
{
    // The empty arguments select the model's own URL opener and clock.
    return new RegistrationViewModel(m_container, m_navigation, {}, {}, owner);
}

DesktopQrSignInModel *AuthScreens::qrModel(QObject *owner)
{
    return new DesktopQrSignInModel(m_container, qtOneShotTimers(), {}, owner);
}

void registerAuthQmlTypes(AuthScreens *screens)
{
    // The engine does not take ownership, so the instance must outlive every engine that uses it.
    qmlRegisterSingletonInstance("Ostrel.Auth", 1, 0, "AuthScreens", screens);
    qmlRegisterType<QrCodeItem>("Ostrel.Auth", 1, 0, "QrCode");
}

QUrl magicLinkVerifyScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/auth/MagicLinkVerifyScreen.qml")); }

QUrl registrationDeclarationScreenUrl()
{
    return QUrl(QStringLiteral("qrc:/ostrel/auth/RegistrationDeclarationScreen.qml"));
}

}  // namespace ostrel::auth
