#pragma once

#include "core/providers/providers.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ostrel::platform {

// Opens a web address in the system browser (or mail client) and answers whether that worked.
using OpenUrl = std::function<QCoro::Task<bool>(QUrl)>;
OpenUrl systemOpenUrl();
// The system's, for the screens that open outside addresses; tests put a recorder in its place.
extern const core::Provider<OpenUrl> openUrlProvider;

// The system clipboard; tests put a fake in its place.
class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
};
std::shared_ptr<ClipboardAccess> systemClipboard();
extern const core::Provider<std::shared_ptr<ClipboardAccess>> clipboardProvider;

}  // namespace ostrel::platform
