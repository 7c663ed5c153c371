#pragma once

#include "util/json_read.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace ostrel::api {

// The help centre's records, read from the web site's "/api/help" answers. Odd values never
// fail a read: texts fall back to "", integers to their defaults, bad entries are skipped.

struct HelpArticleSummary {
    QString slug;
    QString title;
    QString category;  // the slug of its category
    qint64 steps = 0;
    qint64 minutes = 1;

    // `category` given: the enclosing category's slug, whatever the summary says.
    static HelpArticleSummary fromJson(const Json &json, std::optional<QString> category = std::nullopt);
    friend bool operator==(const HelpArticleSummary &, const HelpArticleSummary &) = default;
};

struct HelpCategory {
    QString slug;
    QString name;
    QList<HelpArticleSummary> articles;

    // Throws JsonReadError when "articles" is neither a list nor null.
    static HelpCategory fromJson(const Json &json);
    friend bool operator==(const HelpCategory &, const HelpCategory &) = default;
};

struct HelpArticle {
    QString title;
    QString bodyMarkdown;  // "body_md"
    QString categorySlug;
    QString categoryName;
    qint64 minutes = 1;

    static HelpArticle fromJson(const Json &json);
    friend bool operator==(const HelpArticle &, const HelpArticle &) = default;
};

struct HelpLegalInfo {
    QMap<QString, QDateTime> documents;  // slug -> last updated
    std::optional<QString> transparencyPeriod;

    static HelpLegalInfo fromJson(const Json &json);
    friend bool operator==(const HelpLegalInfo &, const HelpLegalInfo &) = default;
};

// The web site answered 404.
class HelpNotFound : public std::exception {
public:
    const char *what() const noexcept override { return "HelpNotFound"; }
};

// Any other answer the help centre cannot use: "HTTP <status>" or "shape".
class HelpLoadFailed : public std::exception {
public:
    explicit HelpLoadFailed(QString reason);
    const QString &reason() const { return m_reason; }
    QString toString() const { return QString::fromStdString(m_what); }  // "HelpLoadFailed(<reason>)"
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_reason;
    std::string m_what;
};

}  // namespace ostrel::api
