/*
 * Cuts the help answers down to the sections in kHelpSectionSlugs, for the category list and for
 * search hits.
 */
#include "features/help/domain/help_sections.h"

namespace ostrel::help {

QList<api::HelpCategory> visibleHelpSections(const QList<api::HelpCategory> &categories)
{
    QList<api::HelpCategory> out;
    // The slugs drive the outer loop, so their order wins over the answer's.
    for (const QString &slug : kHelpSectionSlugs) {
        for (const api::HelpCategory &category : categories) {
            if (category.slug == slug && !category.articles.isEmpty())
                out.append(category);
        }
    }
    return out;
}

QList<api::HelpArticleSummary> visibleHelpHits(const QList<api::HelpArticleSummary> &hits)
{
    QList<api::HelpArticleSummary> out;
    for (const api::HelpArticleSummary &hit : hits) {
        // Only the category is tested, so the hits keep the answer's order.
        if (kHelpSectionSlugs.contains(hit.category))
            out.append(hit);
    }
    return out;
}

}  // namespace ostrel::help
