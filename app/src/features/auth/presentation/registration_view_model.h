#pragma once

#include "core/providers/providers.h"
#include "features/auth/presentation/auth_navigation.h"

#include <models/magic_link_models.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace ostrel::auth {

// RegistrationDeclarationScreen: the user confirms being 18 or older and creates the account
// of the pending registration, which signs the user in.
class RegistrationViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ageConfirmed READ ageConfirmed NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY stateChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY stateChanged)
    Q_PROPERTY(bool showsError READ showsError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString lead READ lead NOTIFY stateChanged)  // empty without an address
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString ageLabel READ ageLabel NOTIFY textsChanged)
    Q_PROPERTY(QString ageNote READ ageNote NOTIFY textsChanged)
    Q_PROPERTY(QString termsLabel READ termsLabel NOTIFY textsChanged)
    Q_PROPERTY(QString privacyLabel READ privacyLabel NOTIFY textsChanged)
    Q_PROPERTY(QString createLabel READ createLabel NOTIFY textsChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)

public:
    using Clock = std::function<QDateTime()>;
    using UrlOpener = std::function<void(const QUrl &)>;

    // The container must outlive the model. `openUrl` opens the web pages in the external
    // browser; `clock` gives the local time against which the registration lapses.
    RegistrationViewModel(core::ProviderContainer &container, AuthNavigation navigation, UrlOpener openUrl = {},
                          Clock clock = {}, QObject *parent = nullptr);

    bool ageConfirmed() const { return m_ageConfirmed; }
    bool busy() const { return m_busy; }
    bool hasPending() const { return m_pending.has_value(); }
    bool canCreate() const { return !m_busy && hasPending(); }
    bool showsError() const { return !m_errorKey.isEmpty() || !hasPending(); }
    QString errorText() const;
    QString errorKey() const { return m_errorKey; }
    QString lead() const;
    QString title() const;
    QString ageLabel() const;
    QString ageNote() const;
    QString termsLabel() const;
    QString privacyLabel() const;
    QString createLabel() const;
    QString cancelLabel() const;

    Q_INVOKABLE void toggleAge();
    Q_INVOKABLE void create();
    Q_INVOKABLE void leave();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void openPrivacy();
    Q_INVOKABLE void retranslate() { emit textsChanged(); emit stateChanged(); }

signals:
    void stateChanged();
    void textsChanged();

private:
    QCoro::Task<> runCreate(api::PendingRegistration pending);
    void setError(const QString &key);

    core::ProviderContainer &m_container;
    AuthNavigation m_navigation;
    UrlOpener m_openUrl;
    Clock m_clock;
    std::optional<api::PendingRegistration> m_pending;
    bool m_ageConfirmed = false;
    bool m_busy = false;
    QString m_errorKey;
    core::Subscription m_subscription;
};

// The error text of a failed registration, chosen by the problem's code.
QString registrationErrorKey(const std::optional<QString> &code);

}  // namespace ostrel::auth
