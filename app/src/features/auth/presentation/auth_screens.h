#pragma once

#include "core/providers/providers.h"
#include "features/auth/presentation/auth_navigation.h"
#include "features/auth/presentation/desktop_qr_sign_in_model.h"
#include "features/auth/presentation/magic_link_verify_view_model.h"
#include "features/auth/presentation/registration_view_model.h"

#include <QObject>
#include <QUrl>

namespace ostrel::auth {

// Makes the view models of the sign-in pages for QML, as the singleton AuthScreens of the
// module Ostrel.Auth: a page asks for its model with itself as the owner, so the model goes
// with the page.
//     readonly property var vm: AuthScreens.verifyModel(token, page)
class AuthScreens : public QObject {
    Q_OBJECT

public:
    // The container must outlive this object and the models it makes.
    AuthScreens(core::ProviderContainer &container, AuthNavigation navigation, QObject *parent = nullptr);

    Q_INVOKABLE ostrel::auth::MagicLinkVerifyViewModel *verifyModel(const QString &token, QObject *owner);
    Q_INVOKABLE ostrel::auth::RegistrationViewModel *registrationModel(QObject *owner);
    Q_INVOKABLE ostrel::auth::DesktopQrSignInModel *qrModel(QObject *owner);

    core::ProviderContainer &container() const { return m_container; }
    const AuthNavigation &navigation() const { return m_navigation; }

private:
    core::ProviderContainer &m_container;
    AuthNavigation m_navigation;
};

// Registers AuthScreens (the given instance) and the QrCode item in Ostrel.Auth. Call once
// before the first QML engine loads a sign-in page.
void registerAuthQmlTypes(AuthScreens *screens);

// The pages, for the route table.
QUrl magicLinkVerifyScreenUrl();           // "/login/verify", argument "token"
QUrl registrationDeclarationScreenUrl();   // "/onboard/register"

}  // namespace ostrel::auth
