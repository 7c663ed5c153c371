/*
 * Turns help centre JSON into records and defines the text of one load error. The readers go
 * through the small helpers below, which replace a missing or odd value with a default, so a
 * record is filled even from a poor answer. A category hands its own slug down to the articles it
 * lists. One list is strict: a category's "articles".
 */
#include "models/help_models.h"

#include "util/record_read.h"

#include <QDate>

namespace ostrel::api {

namespace {

QString textOrEmpty(const Json &json, std::string_view key) { return textIfText(json, key).value_or(QString()); }

qint64 integerOr(const Json &json, std::string_view key, qint64 fallback)
{
    return integerIfNumber(json, key).value_or(fallback);
}

// An ISO 8601 date or date and time; nothing when it is not text or does not parse.
std::optional<QDateTime> dateOf(const Json &json, std::string_view key)
{
    // Two attempts: the full date-time parse first, then a plain day. If the first rejects
    // "2025-03-01", the result is 2025-03-01 00:00 UTC, the same instant on every machine.
    const std::optional<QString> text = textIfText(json, key);
    if (!text)
        return std::nullopt;
    QDateTime parsed = parseIsoDateTime(*text);
    if (!parsed.isValid()) {
        const QDate day = QDate::fromString(*text, Qt::ISODate);
        if (day.isValid())
            parsed = day.startOfDay(Qt::UTC);
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

}  // namespace

HelpArticleSummary HelpArticleSummary::fromJson(const Json &json, std::optional<QString> category)
{
    HelpArticleSummary summary;
    summary.slug = textOrEmpty(json, "slug");
    summary.title = textOrEmpty(json, "title");
    // A given category wins even when it is empty; the summary's own "category" counts only when
    // no argument was passed.
    summary.category = category ? *category : textOrEmpty(json, "category");
    summary.steps = integerOr(json, "steps", 0);
    summary.minutes = integerOr(json, "minutes", 1);
    return summary;
}

HelpCategory HelpCategory::fromJson(const Json &json)
{
    HelpCategory category;
    category.slug = textOrEmpty(json, "slug");
    category.name = textOrEmpty(json, "name");
    // Must run before the loop: iterating a JSON object would walk its member values as if they
    // were articles.
    checkListOrNull(json, "articles");
    if (const Json *articles = presentMember(json, "articles")) {
        for (const Json &item : *articles) {
            if (item.is_object())
                category.articles.append(HelpArticleSummary::fromJson(item, category.slug));
        }
    }
    return category;
}

HelpArticle HelpArticle::fromJson(const Json &json)
{
    HelpArticle article;
    article.title = textOrEmpty(json, "title");
    article.bodyMarkdown = textOrEmpty(json, "body_md");
    article.minutes = integerOr(json, "minutes", 1);
    if (const Json *category = presentMember(json, "category"); category && category->is_object()) {
        article.categorySlug = textOrEmpty(*category, "slug");
        article.categoryName = textOrEmpty(*category, "name");
    }
    return article;
}

HelpLegalInfo HelpLegalInfo::fromJson(const Json &json)
{
    HelpLegalInfo info;
    if (const Json *documents = presentMember(json, "documents"); documents && documents->is_array()) {
        for (const Json &item : *documents) {
            if (!item.is_object())
                continue;
            // An entry needs both a slug and a readable date. When a slug repeats, the later entry
            // replaces the earlier one.
            const std::optional<QString> slug = textIfText(item, "slug");
            const std::optional<QDateTime> updated = dateOf(item, "updated_on");
            if (slug && updated)
                info.documents.insert(*slug, *updated);
        }
    }
    if (const Json *transparency = presentMember(json, "transparency"); transparency && transparency->is_object())
        info.transparencyPeriod = nonEmptyText(*transparency, "period");
    return info;
}

HelpLoadFailed::HelpLoadFailed(QString reason)
    : m_reason(std::move(reason)), m_what(QStringLiteral("HelpLoadFailed(%1)").arg(m_reason).toStdString())
{
}

}  // namespace ostrel::api
