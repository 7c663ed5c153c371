/*
 * Forwards the signed-in eSIM calls to the client with a fresh access token. Each operation is a
 * coroutine with the same order: copy the client pointer, fetch the token, start the call, then
 * await it. The token comes from a getter, which tokenOf builds on a session, so the repository
 * itself holds no token. Nothing is caught here, so a failure of the getter or the client reaches
 * whoever awaits the task.
 */
#include "features/esim/data/esim_repository.h"

#include "features/auth/application/magic_link_session.h"

namespace ostrel::esim {

// Every operation copies what it needs before its first suspension: the repository may be
// rebuilt (a new session) while a call is under way.

EsimRepository::EsimRepository(std::shared_ptr<api::EsimClient> client, TokenGetter token)
    : m_client(std::move(client)), m_token(std::move(token))
{
}

EsimRepository::TokenGetter EsimRepository::tokenOf(std::shared_ptr<auth::MagicLinkSession> session)
{
    // The closure shares ownership of the session, which therefore lives at least as long as the
    // getter. It captures the session and not the token, because the bundle is looked up again on
    // each call.
    return [session = std::move(session)]() -> QString {
        const auth::BundleRef bundle = session ? session->bundle() : nullptr;
        // A null session, a session without a bundle and an empty token all count as signed out.
        if (!bundle || bundle->tokens.accessToken.isEmpty())
            throw auth::SessionStateError("eSIM API called while signed out");
        return bundle->tokens.accessToken;
    };
}

QCoro::Task<api::OstrelEsimCheckout> EsimRepository::createEsimOrder(QString planCode, std::optional<QString> coupon,
                                                                     QString idempotencyKey, int quantity) const
{
    // The local copy lives in the coroutine frame and keeps the client alive across the await,
    // even if the repository is destroyed meanwhile.
    auto client = m_client;
    // A getter that throws ends the operation here, before the client is called; the exception
    // surfaces when the task is awaited.
    const QString token = m_token();
    // The caller supplies the idempotency key and none is made here, so a retry of the same order
    // has to bring the same key. Note the order of arguments: the client takes the quantity before
    // the coupon.
    auto call = client->createEsimOrder(token, std::move(planCode), quantity, std::move(coupon),
                                               std::move(idempotencyKey));
    // From here on only locals are used; touching a member after the suspension could reach a
    // destroyed repository.
    co_return co_await std::move(call);
}

QCoro::Task<api::OstrelEsimQuote> EsimRepository::quoteEsimOrder(QString planCode, std::optional<QString> coupon,
                                                                 int quantity) const
{
    auto client = m_client;
    const QString token = m_token();
    auto call = client->quoteEsimOrder(token, std::move(planCode), quantity, std::move(coupon));
    co_return co_await std::move(call);
}

QCoro::Task<api::OstrelEsimOrder> EsimRepository::getEsimOrder(qint64 orderId) const
{
    auto client = m_client;
    const QString token = m_token();
    auto call = client->getEsimOrder(token, orderId);
    co_return co_await std::move(call);
}

QCoro::Task<api::OstrelEsim> EsimRepository::renameEsim(QString iccid, std::optional<QString> nickname) const
{
    auto client = m_client;
    const QString token = m_token();
    // A missing nickname is passed on as missing and not turned into an empty string.
    auto call = client->renameEsim(token, std::move(iccid), std::move(nickname));
    co_return co_await std::move(call);
}

QCoro::Task<api::OstrelEsimQuote> EsimRepository::quoteTopup(QString iccid, QString planCode,
                                                             std::optional<QString> coupon) const
{
    auto client = m_client;
    const QString token = m_token();
    auto call = client->quoteEsimTopup(token, std::move(iccid), std::move(planCode), std::move(coupon));
    co_return co_await std::move(call);
}

QCoro::Task<api::OstrelEsimCheckout> EsimRepository::purchaseTopup(QString iccid, QString planCode,
                                                                   std::optional<QString> coupon) const
{
    auto client = m_client;
    const QString token = m_token();
    auto call = client->purchaseEsimTopup(token, std::move(iccid), std::move(planCode), std::move(coupon));
    co_return co_await std::move(call);
}

QCoro::Task<api::OstrelEsimTopupStatus> EsimRepository::getTopupStatus(QString iccid, QString topupId) const
{
    auto client = m_client;
    const QString token = m_token();
    auto call = client->getEsimTopupStatus(token, std::move(iccid), std::move(topupId));
    co_return co_await std::move(call);
}

QCoro::Task<api::OstrelEsimRefundCheck> EsimRepository::checkEsimRefund(QString iccid) const
{
    auto client = m_client;
    const QString token = m_token();
    auto call = client->checkEsimRefund(token, std::move(iccid));
    co_return co_await std::move(call);
}

// Does not run checkEsimRefund first; a caller that wants the check has to make that call itself.
// An empty result is returned as it came and is not an error.
QCoro::Task<std::optional<qint64>> EsimRepository::requestEsimRefund(QString iccid) const
{
    auto client = m_client;
    const QString token = m_token();
    auto call = client->requestEsimRefund(token, std::move(iccid));
    co_return co_await std::move(call);
}

}  // namespace ostrel::esim
