#pragma once

#include "core/providers/providers.h"

#include <QString>

namespace ostrel::auth {

enum class VerifyStage { pending, success, registration, failure };

// "_VerifyStage.success"
QString toString(VerifyStage stage);

// The verification of one sign-in link's token: pending, then success (signed in),
// registration (the address has no account yet; the pending registration is set) or failure.
// It starts as soon as it is made; once disposed it changes nothing more.
class VerifyController : public core::Notifier<VerifyStage> {
public:
    explicit VerifyController(QString token) : m_token(std::move(token)) {}

    const QString &token() const { return m_token; }

protected:
    VerifyStage build(core::Ref &ref) override;

private:
    static QCoro::Task<> run(std::shared_ptr<VerifyController> self, core::Ref ref);
    void finish(VerifyStage stage);

    QString m_token;
    bool m_inBuild = false;
    std::optional<VerifyStage> m_settledInBuild;
};

// One controller per token, disposed when no screen watches it.
inline const core::NotifierFamily<VerifyController, QString> verifyControllerProvider{"verifyControllerProvider",
                                                                                      {.autoDispose = true}};

}  // namespace ostrel::auth
