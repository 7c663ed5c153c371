/*
 * Reaches the desktop's browser and clipboard through Qt, behind a function type and an interface
 * that can be replaced; each provider hands out the system version.
 */
#include "core/platform/external_apps.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace ostrel::platform {

namespace {

class SystemClipboard final : public ClipboardAccess {
public:
    QString text() const override
    {
        // Without a clipboard, text reads as empty and setText does nothing.
        const QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->text() : QString();
    }
    void setText(const QString &text) override
    {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    }
};

}  // namespace

OpenUrl systemOpenUrl()
{
    // Nothing is awaited inside; the coroutine form only matches OpenUrl.
    return [](QUrl url) -> QCoro::Task<bool> { co_return QDesktopServices::openUrl(url); };
}

const core::Provider<OpenUrl> openUrlProvider{"openUrlProvider", [](core::Ref &) { return systemOpenUrl(); }};

std::shared_ptr<ClipboardAccess> systemClipboard() { return std::make_shared<SystemClipboard>(); }

const core::Provider<std::shared_ptr<ClipboardAccess>> clipboardProvider{
    "clipboardProvider", [](core::Ref &) { return systemClipboard(); }};

}  // namespace ostrel::platform
