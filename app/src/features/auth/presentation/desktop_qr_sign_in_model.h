#pragma once

#include "core/async/generation.h"
#include "core/providers/providers.h"
#include "features/auth/application/one_shot_timer.h"

#include <models/magic_link_models.h>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ostrel::auth {

// Whether the welcome screen opens with the QR panel; true in the desktop build.
inline const core::Provider<bool> desktopSignInDefaultProvider{"desktopSignInDefaultProvider",
                                                               [](core::Ref &) { return true; }};

// The desktop QR sign-in panel: gets a device-code grant, shows its address as a QR code with
// the user code, and polls until a signed-in phone approves (the session is then signed in),
// declines, or the grant expires (a new one is fetched). Polls never overlap: the next one is
// armed only when the last one has answered. Everything stops when the panel goes or the
// sign-in succeeded.
class DesktopQrSignInModel : public QObject {
    Q_OBJECT
    // startFailed, loading, declined, unreachable, waiting
    Q_PROPERTY(QString view READ view NOTIFY stateChanged)
    Q_PROPERTY(bool hasGrant READ hasGrant NOTIFY stateChanged)
    Q_PROPERTY(QString qrText READ qrText NOTIFY stateChanged)
    Q_PROPERTY(QString userCode READ userCode NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY stateChanged)
    Q_PROPERTY(bool showsTryAgain READ showsTryAgain NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString body READ body NOTIFY textsChanged)
    Q_PROPERTY(QString loadingText READ loadingText NOTIFY textsChanged)
    Q_PROPERTY(QString codeLabel READ codeLabel NOTIFY textsChanged)
    Q_PROPERTY(QString unreachableText READ unreachableText NOTIFY textsChanged)
    Q_PROPERTY(QString tryAgainLabel READ tryAgainLabel NOTIFY textsChanged)
    Q_PROPERTY(QString useEmailLabel READ useEmailLabel NOTIFY textsChanged)

public:
    // The container must outlive the model. `clientKind` is what deviceStart names this client.
    DesktopQrSignInModel(core::ProviderContainer &container, OneShotTimerFactory timers = qtOneShotTimers(),
                         QString clientKind = {}, QObject *parent = nullptr);
    ~DesktopQrSignInModel() override;

    QString view() const;
    bool hasGrant() const { return m_grant.has_value(); }
    QString qrText() const;
    QString userCode() const;
    QString statusText() const;
    bool statusIsError() const;
    bool showsTryAgain() const { return m_grant && m_declined && !m_startFailed; }
    bool isStopped() const { return m_stopped; }
    bool isPolling() const { return m_polling; }
    const std::optional<api::DeviceLoginGrant> &grant() const { return m_grant; }

    QString title() const;
    QString body() const;
    QString loadingText() const;
    QString codeLabel() const;
    QString unreachableText() const;
    QString tryAgainLabel() const;
    QString useEmailLabel() const;

    // Asks for the first grant; the panel calls it when it is first shown.
    Q_INVOKABLE void start();
    // "Try again" of the start-failed view: the loading text, then a new grant.
    Q_INVOKABLE void retryStart();
    // "Try again" under the declined text: a new grant; the text stays until it comes.
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void useEmail() { emit useEmailRequested(); }
    // Ends polling for good, as when the panel goes.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void retranslate() { emit textsChanged(); emit stateChanged(); }

signals:
    void stateChanged();
    void textsChanged();
    void useEmailRequested();

private:
    QCoro::Task<> fetch();
    QCoro::Task<> tick();
    void arm(std::chrono::seconds interval);

    core::ProviderContainer &m_container;
    std::unique_ptr<OneShotTimer> m_timer;
    QString m_clientKind;
    std::optional<api::DeviceLoginGrant> m_grant;
    bool m_declined = false;
    bool m_unreachable = false;
    bool m_startFailed = false;
    bool m_stopped = false;
    bool m_started = false;
    bool m_polling = false;
    // A newer grant request supersedes the answers of older requests and their polls.
    core::Generation m_grants;
};

}  // namespace ostrel::auth
