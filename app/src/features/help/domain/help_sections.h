#pragma once

#include <models/help_models.h>

#include <QList>
#include <QString>

namespace ostrel::help {

// The three help sections the app shows, in this order.
inline const QStringList kHelpSectionSlugs{QStringLiteral("vpn"), QStringLiteral("esim"), QStringLiteral("billing")};

// The categories of the three sections that have articles, section by section, the answer's
// order kept among categories of the same slug; every other category is left out.
QList<api::HelpCategory> visibleHelpSections(const QList<api::HelpCategory> &categories);
// The search hits of the three sections, in order.
QList<api::HelpArticleSummary> visibleHelpHits(const QList<api::HelpArticleSummary> &hits);

}  // namespace ostrel::help
