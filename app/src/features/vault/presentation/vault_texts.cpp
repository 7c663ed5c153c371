/*
 * Looks up the vault's texts and turns a caught exception into the title, body and forbidden mark
 * of the error view, choosing the most specific body it can find.
 */
#include "features/vault/presentation/vault_texts.h"

#include "l10n/translations.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <exceptions.h>

#include <QDebug>

namespace ostrel::vault {

QString vaultText(const QString &keyPath, const QVariantMap &arguments)
{
    if (std::optional<QString> text = l10n::tr().text(keyPath, arguments))
        return *std::move(text);
    // A missing text shows its key path, so the page never stays blank for it.
    qWarning().noquote() << "[vault] no text at" << keyPath;
    return keyPath;
}

bool isApiRefusal(const std::exception_ptr &error) { return api::failureAs<api::OstrelApiException>(error) != nullptr; }

bool isTransportFailure(const std::exception_ptr &error)
{
    return api::failureAs<api::OstrelTransportException>(error) != nullptr;
}

VaultErrorView vaultErrorView(const std::exception_ptr &error)
{
    bool forbidden = false;
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, hence the test. Anything but an
        // API refusal is swallowed and leaves forbidden false.
        if (error)
            std::rethrow_exception(error);
    } catch (const api::OstrelApiException &refusal) {
        forbidden = refusal.status() == 403;
    } catch (...) {
    }
    VaultErrorView view;
    view.forbidden = forbidden;
    view.title = vaultText(QStringLiteral("vault.loadFailed"));
    // What happened, as far as it is known: the answer over its cap or unreadable, the
    // server's refusal or fault, or no connection.
    view.body = ui::loadFailureText(error);
    // Asked only for these two kinds of failure; others fall through to the general text below.
    if (view.body.isEmpty() && (isApiRefusal(error) || isTransportFailure(error)))
        view.body = ui::friendlyErrorText(error);
    if (view.body.isEmpty())
        view.body = vaultText(QStringLiteral("vault.loadFailedBody"));
    return view;
}

}  // namespace ostrel::vault
