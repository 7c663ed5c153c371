#pragma once

#include "core/providers/providers.h"
#include "core/router/page_navigation.h"
#include "features/auth/application/one_shot_timer.h"
#include "ui/ostrel/keyed_rows.h"

#include <models/help_models.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::help {

// The subtitle of an article row: "1 step · 4 min", "3 steps · 4 min" or "4 min".
QString helpArticleSubtitle(const api::HelpArticleSummary &article);
// "VPN", "eSIM", "Billing" for the three sections, else the given name.
QString helpSectionLabel(const QString &slug, const QString &name);
// "Updated Mar 2025": the date in the locale's "yMMM" pattern, "en" when the locale is empty
// or cannot format it.
QString helpUpdatedOn(const QDateTime &date, const QString &localeName);
// "OSTREL 0.1.0 (1) · LINUX": the app's name, version and build number and the system's name.
QString helpVersionLine(const QString &version, const QString &buildNumber, const QString &systemName);
// The running system's name as the version line shows it ("windows", "linux", "macos").
QString helpSystemName();
// The help pages' load-error note: what went wrong when that is known (an answer over its cap
// or unreadable, a refusal), else "Couldn't load help. Check your connection and try again."
QString helpLoadErrorText(const std::exception_ptr &error);

// One row of the guides list: a section's caption, or an article of a card with whether it
// is the card's first or last row.
struct HelpListRow {
    enum Role { HeaderRole = Qt::UserRole + 1, LabelRole, SlugRole, TitleRole, SubtitleRole, FirstRole, LastRole };

    QString key;
    bool header = false;
    QString label;
    QString slug;
    QString title;
    QString subtitle;
    bool first = false;
    bool last = false;

    bool operator==(const HelpListRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// "/settings/help": the guides of the three sections, the search over them (400 ms after the
// last change, 2 characters at least), the contact card with its unread dot, the legal rows
// and the version line.
class HelpScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // True while the trimmed search has 2 characters or more: the results stand instead of the sections.
    Q_PROPERTY(bool searching READ searching NOTIFY searchChanged)
    // "loading", "error" or "data".
    Q_PROPERTY(QString sectionsView READ sectionsView NOTIFY sectionsChanged)
    Q_PROPERTY(QString sectionsError READ sectionsError NOTIFY sectionsChanged)
    // "loading", "error", "empty" or "data".
    Q_PROPERTY(QString resultsView READ resultsView NOTIFY resultsChanged)
    Q_PROPERTY(QString resultsError READ resultsError NOTIFY resultsChanged)
    // True when the sections are shown and none is left.
    Q_PROPERTY(bool sectionsEmpty READ sectionsEmpty NOTIFY sectionsChanged)
    // The rows the list shows (HelpListRow): the sections' captions and articles, or the
    // results while searching; changed row by row.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *rows READ rows CONSTANT)
    // Six maps of title and subtitle (empty for none).
    Q_PROPERTY(QVariantList legalRows READ legalRows NOTIFY legalChanged)
    Q_PROPERTY(bool supportBadge READ supportBadge NOTIFY supportBadgeChanged)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)

public:
    static constexpr std::chrono::milliseconds kDebounce{400};
    static constexpr int kMinQuery = 2;

    // The container must outlive the model.
    HelpScreenModel(core::ProviderContainer &container, core::PageNavigation navigation,
                    auth::OneShotTimerFactory timers = auth::qtOneShotTimers(), QObject *parent = nullptr);
    // The pending wait of the search ends with the screen.
    ~HelpScreenModel() override;

    QVariantMap texts() const;
    QString search() const { return m_search; }
    void setSearch(const QString &text);
    bool searching() const { return m_query.size() >= kMinQuery; }
    QString sectionsView() const;
    // Maps of label and rows (maps of slug, title and subtitle).
    QVariantList sections() const;
    bool sectionsEmpty() const;
    QString resultsView() const;
    QVariantList results() const;
    ui::KeyedRows<HelpListRow> *rows() { return &m_rows; }
    QVariantList legalRows() const;
    bool supportBadge() const { return m_unread > 0; }
    QString versionLine() const;
    // The query the results are for; empty until the first wait ended.
    const QString &debouncedQuery() const { return m_debounced; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void openArticle(const QString &slug);
    Q_INVOKABLE void openSupport();
    // The row's page on the web site; the licences row asks the page for the licence page.
    Q_INVOKABLE void openLegal(int row);
    Q_INVOKABLE void retrySections();
    // What the sections' and the results' error notes say.
    QString sectionsError() const;
    QString resultsError() const;
    // Pull to refresh: the categories again; refreshFinished once they settled.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retranslate();

signals:
    void textsChanged();
    void searchChanged();
    void sectionsChanged();
    void resultsChanged();
    void legalChanged();
    void supportBadgeChanged();
    void refreshFinished();
    void licencesRequested();

private:
    void watchResults();
    QVariantList rowsOf(const QList<api::HelpArticleSummary> &articles) const;
    void showRows();

    core::ProviderContainer &m_container;
    core::PageNavigation m_navigation;
    std::unique_ptr<auth::OneShotTimer> m_debounce;
    QString m_search;
    QString m_query;
    QString m_debounced;
    std::optional<QString> m_watchedQuery;
    qint64 m_unread = 0;
    core::Subscription m_categoriesWatch;
    core::Subscription m_resultsWatch;
    core::Subscription m_legalWatch;
    core::Subscription m_licencesWatch;
    core::Subscription m_unreadWatch;
    ui::KeyedRows<HelpListRow> m_rows;
};

}  // namespace ostrel::help
