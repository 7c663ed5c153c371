/*
 * Runs one save as a coroutine: it raises busy, awaits the work, shows the outcome as a toast and
 * lowers busy again. A thrown failure is kept as a value, so that success, failure and a stopped
 * save share one ending.
 */
#include "features/call/presentation/call_page_save.h"

#include "features/call/data/call_api_exception.h"
#include "features/call/presentation/call_texts.h"

#include <QPointer>

namespace ostrel::call {

QCoro::Task<> runCallPageSave(QObject *page, bool &busy, std::function<void()> changed, CallToast toast,
                              std::function<QCoro::Task<bool>()> work, CallSaveTexts texts)
{
    QPointer<QObject> alive(page);
    busy = true;
    changed();
    std::exception_ptr failure;
    bool finished = false;
    try {
        QCoro::Task<bool> running = work();
        finished = co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // busy is a reference and may point into the page, so this test has to come before anything
    // below the await touches it.
    if (!alive)
        co_return;
    if (toast) {
        if (failure) {
            const auto *refusal = api::failureAs<CallApiException>(failure);
            // A 422 without a refused text, or a refusal with another status such as 500, falls
            // through to the general failure text.
            const bool worded = refusal && refusal->status() == 422 && texts.refused;
            toast(worded ? callText(*texts.refused) : callFailureText(failure), QStringLiteral("error"));
        } else if (finished) {
            toast(callText(texts.saved), QStringLiteral("success"));
        }
    }
    // Reached after a failure and a stopped save too; otherwise the page would stay locked.
    busy = false;
    changed();
}

}  // namespace ostrel::call
