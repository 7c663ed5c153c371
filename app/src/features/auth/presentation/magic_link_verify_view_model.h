#pragma once

#include "core/providers/providers.h"
#include "features/auth/application/verify_controller.h"
#include "features/auth/presentation/auth_navigation.h"

#include <QObject>
#include <QString>

namespace ostrel::auth {

// MagicLinkVerifyScreen: exchanges the link's token for a session. Shows "Signing you in…",
// then "Signed in" and moves to "/home", or moves to "/onboard/register" for a new address,
// or shows the failure with the way back to sign-in. Leaving the screen ends the verification's
// effects.
class MagicLinkVerifyViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stage READ stage NOTIFY stageChanged)  // pending, success, registration, failure
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY stageChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY textsChanged)
    Q_PROPERTY(QString failedTitle READ failedTitle NOTIFY textsChanged)
    Q_PROPERTY(QString failedBody READ failedBody NOTIFY textsChanged)
    Q_PROPERTY(QString backToSignInLabel READ backToSignInLabel NOTIFY textsChanged)

public:
    // The container must outlive the model.
    MagicLinkVerifyViewModel(core::ProviderContainer &container, AuthNavigation navigation, QString token,
                             QObject *parent = nullptr);

    VerifyStage verifyStage() const { return m_stage; }
    QString stage() const;
    bool showsProgress() const { return m_stage == VerifyStage::pending || m_stage == VerifyStage::registration; }
    QString statusText() const;
    QString failedTitle() const;
    QString failedBody() const;
    QString backToSignInLabel() const;

    Q_INVOKABLE void backToSignIn();
    Q_INVOKABLE void retranslate() { emit textsChanged(); }

signals:
    void stageChanged();
    void textsChanged();

private:
    void show(VerifyStage stage);

    AuthNavigation m_navigation;
    VerifyStage m_stage = VerifyStage::pending;
    core::Subscription m_subscription;
};

}  // namespace ostrel::auth
