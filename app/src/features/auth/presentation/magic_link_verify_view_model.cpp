/*
 * Turns the stages of the token's verify controller into texts and navigation for the screen. The
 * constructor subscribes to the controller and then feeds its current stage through show(), the
 * one place where the stage changes. From there success and registration lead to another location,
 * while failure stays on the screen until the user goes back.
 */
#include "features/auth/presentation/magic_link_verify_view_model.h"

#include "features/auth/presentation/auth_texts.h"

#include <QTimer>

namespace ostrel::auth {

MagicLinkVerifyViewModel::MagicLinkVerifyViewModel(core::ProviderContainer &container, AuthNavigation navigation,
                                                   QString token, QObject *parent)
    : QObject(parent), m_navigation(std::move(navigation))
{
    const auto controller = verifyControllerProvider(std::move(token));
    // Listening keeps the controller alive for as long as this screen is shown.
    m_subscription = container.listen(controller, [this](VerifyStage stage) { show(stage); });
    // Read after listening, so that no change falls between the two. A stage reported twice is
    // harmless, as show() ignores a repeat, and an initial pending equals the member's default and
    // emits nothing.
    show(container.read(controller));
}

QString MagicLinkVerifyViewModel::stage() const
{
    // Cuts the enum's prefix by length: "_VerifyStage.success" becomes "success", the form QML
    // compares with.
    return toString(m_stage).mid(QStringLiteral("_VerifyStage.").size());
}

QString MagicLinkVerifyViewModel::statusText() const
{
    switch (m_stage) {
    case VerifyStage::pending:
        return authText(QStringLiteral("auth.verify.signingIn"));
    case VerifyStage::success:
        return authText(QStringLiteral("auth.verify.signedIn"));
    // Registration has no text of its own, as the screen is about to move on; failure uses
    // failedTitle() and failedBody() instead.
    case VerifyStage::registration:
    case VerifyStage::failure:
        break;
    }
    return {};
}

QString MagicLinkVerifyViewModel::failedTitle() const { return authText(QStringLiteral("auth.verify.failedTitle")); }

QString MagicLinkVerifyViewModel::failedBody() const { return authText(QStringLiteral("auth.verify.failedBody")); }

QString MagicLinkVerifyViewModel::backToSignInLabel() const
{
    return authText(QStringLiteral("auth.verify.backToSignIn"));
}

void MagicLinkVerifyViewModel::backToSignIn()
{
    // Calling an empty std::function would throw, so an unset callback leaves the screen where it
    // is.
    if (m_navigation.go)
        m_navigation.go(QStringLiteral("/onboard/welcome"));
}

void MagicLinkVerifyViewModel::show(VerifyStage stage)
{
    if (stage == m_stage)
        return;
    m_stage = stage;
    emit stageChanged();
    emit textsChanged();
    QString target;
    if (stage == VerifyStage::success)
        target = QStringLiteral("/home");
    else if (stage == VerifyStage::registration)
        target = QStringLiteral("/onboard/register");
    // Pending and failure have no target and end here.
    if (target.isEmpty() || !m_navigation.go)
        return;
    // Once the view has shown the stage, and only while the screen is still there.
    QTimer::singleShot(0, this, [this, target] { m_navigation.go(target); });
}

}  // namespace ostrel::auth
