#pragma once

#include "core/providers/providers.h"
#include "features/auth/presentation/auth_navigation.h"
#include "features/onboarding/presentation/onboard_welcome_view_model.h"

#include <QObject>
#include <QUrl>

namespace ostrel::onboarding {

// Makes the welcome screen's view model for QML, as the singleton OnboardingScreens of the
// module Ostrel.Onboarding; the page that asks owns the model.
class OnboardingScreens : public QObject {
    Q_OBJECT

public:
    // The container must outlive this object and the models it makes.
    OnboardingScreens(core::ProviderContainer &container, auth::AuthNavigation navigation, QObject *parent = nullptr);

    Q_INVOKABLE ostrel::onboarding::OnboardWelcomeViewModel *welcomeModel(QObject *owner);

private:
    core::ProviderContainer &m_container;
    auth::AuthNavigation m_navigation;
};

// Registers OnboardingScreens (the given instance) in Ostrel.Onboarding; once, before the
// first QML engine loads the page.
void registerOnboardingQmlTypes(OnboardingScreens *screens);

// "/onboard/welcome", no arguments.
QUrl onboardWelcomeScreenUrl();

}  // namespace ostrel::onboarding
