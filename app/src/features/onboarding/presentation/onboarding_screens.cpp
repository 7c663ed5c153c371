#include "features/onboarding/presentation/onboarding_screens.h"

#include <QQmlEngine>

namespace ostrel::onboarding {

OnboardingScreens::OnboardingScreens(core::ProviderContainer &container, auth::AuthNavigation navigation,
                                     QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
}

OnboardWelcomeViewModel *OnboardingScreens::welcomeModel(QObject *owner)
{
    return new OnboardWelcomeViewModel(m_container, m_navigation, auth::qtOneShotTimers(), auth::qtOneShotTimers(), {},
                                       owner);
}

void registerOnboardingQmlTypes(OnboardingScreens *screens)
{
    qmlRegisterSingletonInstance("Ostrel.Onboarding", 1, 0, "OnboardingScreens", screens);
}

QUrl onboardWelcomeScreenUrl()
{
    return QUrl(QStringLiteral("qrc:/ostrel/onboarding/OstrelOnboardWelcomeScreen.qml"));
}

}  // namespace ostrel::onboarding
