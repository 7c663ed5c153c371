/*
 * Lets one page open another and await its answer in a coroutine. callPushForResult files a slot
 * under the location's path, pushes the location and suspends until the slot emits done; the
 * opened side finds the slot with take and calls answer on it. The registry holds slots weakly, so
 * a slot lives as long as the waiting coroutine or the page that took it.
 */
#include "features/call/presentation/call_page_result.h"

#include <QPointer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace ostrel::call {

void CallPageResult::answer(QVariant value)
{
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<CallPageResult>(this), value = std::move(value)] {
            // Tested when the queued call runs, not when it is posted: two answers given in one
            // turn are both queued, and the second stops here.
            if (!self || self->m_answered)
                return;
            self->m_answered = true;
            self->m_value = value;
            emit self->done();
        },
        Qt::QueuedConnection);
}

std::shared_ptr<CallPageResult> CallPageResults::open(const QString &path)
{
    // Entries are not erased by take, so the ones whose slot is gone are cleared on the next open.
    std::erase_if(m_waiting, [](const Waiting &waiting) { return waiting.slot.expired(); });
    auto slot = std::make_shared<CallPageResult>();
    m_waiting.push_back({path, slot, false});
    return slot;
}

std::shared_ptr<CallPageResult> CallPageResults::take(const QString &path)
{
    for (auto it = m_waiting.rbegin(); it != m_waiting.rend(); ++it) {
        if (it->path != path || it->taken)
            continue;
        it->taken = true;
        return it->slot.lock();
    }
    return nullptr;
}

QCoro::Task<QVariant> callPushForResult(std::shared_ptr<CallPageResults> results,
                                        std::function<void(const QString &)> push, QString location)
{
    if (!results || !push)
        co_return QVariant();
    // Filed before the push, so that a page made during the push already finds it. The query is
    // left out: "/a/b?c=1" waits under "/a/b".
    const std::shared_ptr<CallPageResult> slot = results->open(QUrl(location).path());
    push(location);
    if (!slot->answered())
        co_await qCoro(slot.get(), &CallPageResult::done);
    co_return slot->value();
}

}  // namespace ostrel::call
