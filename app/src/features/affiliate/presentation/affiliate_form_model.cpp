/*
 * Runs a payout form's request as a coroutine, turning its outcome into the busy flag, the error
 * line and a bool for the caller.
 */
#include "features/affiliate/presentation/affiliate_form_model.h"

#include "features/affiliate/presentation/affiliate_ui.h"

#include <exceptions.h>

#include <QPointer>

namespace ostrel::affiliate {

QCoro::Task<bool> AffiliateFormModel::submit(std::function<QCoro::Task<void>()> request,
                                             std::function<std::optional<QString>(const std::exception_ptr &)> refused)
{
    m_busy = true;
    m_error.reset();
    emit changed();
    QPointer<AffiliateFormModel> self(this);
    bool done = false;
    try {
        QCoro::Task<void> running = request();
        co_await std::move(running);
        done = true;
    } catch (const api::OstrelApiException &) {
        // When `refused` returns nullopt, the error line stays empty.
        if (self)
            m_error = refused(std::current_exception());
    } catch (...) {
        if (self)
            m_error = affText(QStringLiteral("affiliate.payoutMethod.failed"));
    }
    // The page can be destroyed during the await, so no member may be touched before this check.
    if (!self)
        co_return false;
    m_busy = false;
    emit changed();
    co_return done;
}

}  // namespace ostrel::affiliate
