#include "features/call/presentation/call_claim.h"

#include "features/call/presentation/call_texts.h"

namespace ostrel::call {

QCoro::Task<bool> runCallClaim(core::ProviderContainer &, CallPlatform platform, QPointer<QObject> screen, QString,
                               NumberOffer, NumberType)
{
    // Claims are not offered yet.
    if (screen) {
        if (const CallToast toast = platform.toastFor(screen->parent()))
            toast(callText(QStringLiteral("call.claim.unavailable")), QStringLiteral("error"));
    }
    co_return false;
}

}  // namespace ostrel::call
