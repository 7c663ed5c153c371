#pragma once

#include "core/providers/providers.h"
#include "features/auth/application/one_shot_timer.h"
#include "features/auth/presentation/auth_navigation.h"
#include "features/auth/presentation/desktop_qr_sign_in_model.h"
#include "ui/ostrel/primitives/ostrel_tokens.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel::onboarding {

// OstrelOnboardWelcomeScreen: the first screen of a signed-out user. A two-slide carousel in
// the user's copy tone, and the way in: the desktop QR panel first, or the e-mail form that
// asks for a sign-in link, whose pasted link leads to the verification.
class OnboardWelcomeViewModel : public QObject {
    Q_OBJECT
    // The copy tone of the theme preferences (the default while they load).
    Q_PROPERTY(ostrel::ui::OstrelTone tone READ tone NOTIFY toneChanged)
    Q_PROPERTY(int slide READ slide NOTIFY slideChanged)
    Q_PROPERTY(QString emailText READ emailText WRITE setEmailText NOTIFY formChanged)
    Q_PROPERTY(bool emailFocused READ emailFocused WRITE setEmailFocused NOTIFY formChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY formChanged)
    Q_PROPERTY(bool desktopDefault READ desktopDefault CONSTANT)
    Q_PROPERTY(bool sending READ sending NOTIFY formChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY formChanged)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY formChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY formChanged)
    Q_PROPERTY(QString sentTo READ sentTo NOTIFY formChanged)
    // "form", "sent" or "qr": what the panel shows.
    Q_PROPERTY(QString panel READ panel NOTIFY formChanged)
    Q_PROPERTY(ostrel::auth::DesktopQrSignInModel *qr READ qr NOTIFY formChanged)
    // The sent card's body split at the address: [before, address, after], or [body].
    Q_PROPERTY(QStringList sentBodyParts READ sentBodyParts NOTIFY formChanged)
    // The same as styled text with every piece escaped: the address in the mono face.
    Q_PROPERTY(QString sentBodyRich READ sentBodyRich NOTIFY formChanged)
    Q_PROPERTY(QVariantMap hero READ hero NOTIFY textsChanged)
    Q_PROPERTY(QVariantMap trust READ trust NOTIFY textsChanged)
    Q_PROPERTY(QVariantList pillars READ pillars NOTIFY textsChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    using ClipboardReader = std::function<QString()>;

    static constexpr std::chrono::milliseconds kSlideInterval = std::chrono::seconds(5);

    // The container must outlive the model.
    OnboardWelcomeViewModel(core::ProviderContainer &container, auth::AuthNavigation navigation,
                            auth::OneShotTimerFactory carouselTimers = auth::qtOneShotTimers(),
                            auth::OneShotTimerFactory qrTimers = auth::qtOneShotTimers(),
                            ClipboardReader readClipboard = {}, QObject *parent = nullptr);
    ~OnboardWelcomeViewModel() override;

    ui::OstrelTone tone() const { return m_tone; }
    int slide() const { return m_slide; }
    QString emailText() const { return m_emailText; }
    void setEmailText(const QString &text);
    bool emailFocused() const { return m_emailFocused; }
    void setEmailFocused(bool focused);
    bool compact() const { return m_emailFocused || m_showQr; }
    bool desktopDefault() const { return m_desktopDefault; }
    bool sending() const { return m_sending; }
    bool hasAt() const { return m_emailText.contains(QLatin1Char('@')); }
    bool canSend() const { return !m_sending && hasAt(); }
    QString sendLabel() const;
    QString errorText() const;
    QString sentTo() const { return m_sentTo.value_or(QString()); }
    QString panel() const;
    auth::DesktopQrSignInModel *qr() const { return m_qr; }
    QStringList sentBodyParts() const;
    QString sentBodyRich() const;
    QVariantMap hero() const;
    QVariantMap trust() const;
    QVariantList pillars() const;
    QVariantMap texts() const;

    Q_INVOKABLE void sendMagicLink();
    Q_INVOKABLE void pasteLoginLink();
    Q_INVOKABLE void useDifferentEmail();
    // "Sign in with phone" under the form.
    Q_INVOKABLE void usePhone();
    Q_INVOKABLE void selectSlide(int slide);
    // "New here? Create account": new users sign up with the same link, so the field gets focus.
    Q_INVOKABLE void createAccount();
    Q_INVOKABLE void back();
    Q_INVOKABLE void escapePressed();
    Q_INVOKABLE void retranslate() { emit textsChanged(); emit formChanged(); }

signals:
    void toneChanged();
    void slideChanged();
    void formChanged();
    void textsChanged();
    void focusEmailRequested();

private:
    QCoro::Task<> requestLink(QString email);
    void setError(QString key, QVariantMap arguments = {});
    void setShowQr(bool show);
    void restartCarousel();
    void setTone(ui::OstrelTone tone);

    core::ProviderContainer &m_container;
    auth::AuthNavigation m_navigation;
    auth::OneShotTimerFactory m_qrTimers;
    std::unique_ptr<auth::OneShotTimer> m_carousel;
    ClipboardReader m_readClipboard;
    bool m_desktopDefault = true;
    ui::OstrelTone m_tone = ui::OstrelTone::Technical;
    int m_slide = 0;
    QString m_emailText;
    bool m_emailFocused = false;
    bool m_sending = false;
    QString m_errorKey;
    QVariantMap m_errorArguments;
    std::optional<QString> m_sentTo;
    bool m_showQr = false;
    QPointer<auth::DesktopQrSignInModel> m_qr;
    core::Subscription m_prefs;
};

// The panel's text when a link request failed: no status (no answer) gives the unreachable
// text, a status the server's message, anything else the send failure with its text form.
struct LinkRequestError {
    QString key;
    QVariantMap arguments;
};
LinkRequestError linkRequestError(const std::exception_ptr &error);

}  // namespace ostrel::onboarding
