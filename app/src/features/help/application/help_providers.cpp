/*
 * Defines the help screens' data sources: the client, which has to be supplied by an override, and
 * the providers that fetch through it or count licence packages. Each fetch reads the client,
 * awaits one call and returns the result. Those that keep their answer ask for it after the await,
 * so a call that throws never reaches keepAliveFor.
 */
#include "features/help/application/help_providers.h"

#include "core/providers/timed_keep_alive.h"
#include "features/help/domain/help_sections.h"
#include "ui/ostrel/primitives/ostrel_licenses.h"

#include <QSet>

namespace ostrel::help {

namespace {
constexpr core::ProviderOptions kDisposed{.autoDispose = true};
}  // namespace

const core::Provider<std::shared_ptr<api::HelpClient>> helpClientProvider =
    core::Provider<std::shared_ptr<api::HelpClient>>::overrideOnly("helpClientProvider");

const core::AsyncProvider<QList<api::HelpCategory>> helpCategoriesProvider{
    "helpCategoriesProvider",
    [](core::Ref &ref) -> QCoro::Task<QList<api::HelpCategory>> {
        // The coroutine's own shared_ptr keeps the client alive while the request is suspended.
        const auto client = ref.read(helpClientProvider);
        QList<api::HelpCategory> categories = co_await client->categories();
        core::keepAliveFor(ref, kHelpKeep);
        co_return categories;
    },
    kDisposed};

const core::AsyncFamily<QList<api::HelpArticleSummary>, QString> helpSearchProvider{
    "helpSearchProvider",
    [](core::Ref &ref, const QString &query) -> QCoro::Task<QList<api::HelpArticleSummary>> {
        const auto client = ref.read(helpClientProvider);
        // There is no keepAliveFor here: each query text is an entry of its own, and typing would
        // otherwise pile up answers for kHelpKeep.
        co_return visibleHelpHits(co_await client->search(query));
    },
    kDisposed};

const core::AsyncFamily<api::HelpArticle, QString> helpArticleProvider{
    "helpArticleProvider",
    [](core::Ref &ref, const QString &slug) -> QCoro::Task<api::HelpArticle> {
        const auto client = ref.read(helpClientProvider);
        api::HelpArticle article = co_await client->article(slug);
        core::keepAliveFor(ref, kHelpKeep);
        co_return article;
    },
    kDisposed};

const core::AsyncProvider<api::HelpLegalInfo> helpLegalProvider{
    "helpLegalProvider",
    [](core::Ref &ref) -> QCoro::Task<api::HelpLegalInfo> {
        const auto client = ref.read(helpClientProvider);
        api::HelpLegalInfo legal = co_await client->legal();
        core::keepAliveFor(ref, kHelpKeep);
        co_return legal;
    },
    kDisposed};

const core::AsyncProvider<int> helpLicenceCountProvider{
    "helpLicenceCountProvider",
    [](core::Ref &ref) -> QCoro::Task<int> {
        // The set drops repeats: entries naming {a, b} and {b} count as 2 packages, not 3.
        QSet<QString> packages;
        for (const ui::LicenseEntry &entry : ui::LicenseRegistry::entries()) {
            for (const QString &name : entry.packages)
                packages.insert(name);
        }
        // Nothing is fetched, but keeping the count saves walking the registry again when the page
        // is soon reopened.
        core::keepAliveFor(ref, kHelpKeep);
        co_return int(packages.size());
    },
    kDisposed};

}  // namespace ostrel::help
