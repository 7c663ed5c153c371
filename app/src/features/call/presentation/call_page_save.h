#pragma once

#include "features/call/presentation/call_platform.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel::call {

// The text keys of a page's save toasts: success, and the page's own word for a refusal with
// status 422 (without one, the friendly error shows).
struct CallSaveTexts {
    QString saved;
    std::optional<QString> refused;
};

// One save of a settings page: `busy` is true while `work` runs, so the page offers no second
// save, and `changed` is called when it starts and ends. The outcome is a toast, none when `work`
// answers false (the user stopped it). Nothing is touched once `page` is gone.
QCoro::Task<> runCallPageSave(QObject *page, bool &busy, std::function<void()> changed, CallToast toast,
                              std::function<QCoro::Task<bool>()> work, CallSaveTexts texts);

}  // namespace ostrel::call
