#pragma once

#include "core/providers/providers.h"

#include <help_client.h>
#include <http_client.h>

#include <QList>
#include <QString>

#include <chrono>
#include <memory>

namespace ostrel::help {

// How long a successful help answer stays loaded after its last watcher left.
inline constexpr std::chrono::seconds kHelpKeep{600};

// The one help client: start-up builds it on the web site's origin (helpWebOrigin) over the
// app's shared HTTP client.
extern const core::Provider<std::shared_ptr<api::HelpClient>> helpClientProvider;

// Each disposed once unwatched, successful answers kept kHelpKeep first; failures are never kept.
extern const core::AsyncProvider<QList<api::HelpCategory>> helpCategoriesProvider;
// The hits of the three sections for a query; dropped as soon as no screen shows that query.
extern const core::AsyncFamily<QList<api::HelpArticleSummary>, QString> helpSearchProvider;
extern const core::AsyncFamily<api::HelpArticle, QString> helpArticleProvider;
extern const core::AsyncProvider<api::HelpLegalInfo> helpLegalProvider;
// The number of distinct package names among the registered licence notices.
extern const core::AsyncProvider<int> helpLicenceCountProvider;

}  // namespace ostrel::help
