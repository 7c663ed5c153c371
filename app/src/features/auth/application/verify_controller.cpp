/*
 * Turns a sign-in link's token into a stage by awaiting the store country, verifying the token and
 * signing the session in. build starts run, which executes at once up to its first suspension, and
 * finish routes the result: into m_settledInBuild while build is still on the stack, through
 * setState afterwards.
 */
#include "features/auth/application/verify_controller.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/pending_registration.h"
#include "features/auth/application/store_country.h"

namespace ostrel::auth {

QString toString(VerifyStage stage)
{
    switch (stage) {
    case VerifyStage::pending:
        return QStringLiteral("_VerifyStage.pending");
    case VerifyStage::success:
        return QStringLiteral("_VerifyStage.success");
    case VerifyStage::registration:
        return QStringLiteral("_VerifyStage.registration");
    case VerifyStage::failure:
        return QStringLiteral("_VerifyStage.failure");
    }
    return {};
}

VerifyStage VerifyController::build(core::Ref &ref)
{
    if (m_token.isEmpty())
        return VerifyStage::failure;
    if (ref.read(magicLinkSessionProvider)->isSignedIn())
        return VerifyStage::success;  // no request for a link opened while signed in
    m_inBuild = true;
    m_settledInBuild.reset();
    // The shared pointer keeps the controller alive while run is suspended; nobody awaits the
    // task.
    run(std::static_pointer_cast<VerifyController>(shared_from_this()), ref);
    m_inBuild = false;
    // Holds a value only if run got to its end without suspending.
    return m_settledInBuild.value_or(VerifyStage::pending);
}

void VerifyController::finish(VerifyStage stage)
{
    if (m_inBuild)
        m_settledInBuild = stage;
    else if (mounted())
        setState(stage);
}

QCoro::Task<> VerifyController::run(std::shared_ptr<VerifyController> self, core::Ref ref)
{
    try {
        auto client = ref.read(magicLinkClientProvider);
        auto session = ref.read(magicLinkSessionProvider);
        auto reader = ref.read(storeCountryReaderProvider);
        QCoro::Task<std::optional<QString>> reading = reader->read();
        const std::optional<QString> country = co_await awaitStoreCountry(std::move(reading));
        // A controller disposed during the wait sends no verification request.
        if (!self->mounted())
            co_return;
        const MobileAuthBundle bundle = co_await client->verifyLink(country, self->m_token);
        if (!self->mounted())
            co_return;
        co_await session->signIn(bundle);
        self->finish(VerifyStage::success);
    } catch (const api::RegistrationRequiredException &required) {
        if (self->mounted()) {
            // Set before the stage changes, so that whoever reacts to the registration stage finds
            // it in place.
            ref.set(pendingRegistrationProvider, std::optional<api::PendingRegistration>(required.pending()));
            self->finish(VerifyStage::registration);
        }
    } catch (...) {
        self->finish(VerifyStage::failure);
    }
}

}  // namespace ostrel::auth
