#pragma once

#include "http_client.h"
#include "models/help_models.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace ostrel::api {

// The help centre on the product web site: JSON under "/api/help" on the site's origin, not on
// the API base. It sends only "Accept: application/json" (no token: the guides are public) and
// waits at most 15 s for a whole answer. 404 throws HelpNotFound, any other status but 200
// HelpLoadFailed("HTTP <status>"), a body that is not an object HelpLoadFailed("shape");
// time-outs, transport failures, undecodable bodies and ResponseTooLargeException (an answer
// of 200 over kMaxAnswerBytes, an article over kMaxArticleBytes) pass on unwrapped. An error
// page is skipped unread; one over kMaxErrorBytes is cut short and still read by its status.
class HelpClient {
public:
    static constexpr std::chrono::milliseconds kTimeout{15000};
    static constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;
    // An article's markdown costs far more to lay out than its bytes; no guide comes near this.
    static constexpr qint64 kMaxArticleBytes = 512 * 1024;
    // Error pages are skipped unread, up to this.
    static constexpr qint64 kMaxErrorBytes = 1024 * 1024;

    HelpClient(QUrl origin, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout = kTimeout);

    const QUrl &origin() const { return m_origin; }

    QCoro::Task<QList<HelpCategory>> categories() const;            // GET /api/help/categories
    QCoro::Task<QList<HelpArticleSummary>> search(QString query) const;  // GET /api/help/search?q=
    QCoro::Task<HelpArticle> article(QString slug) const;           // GET /api/help/articles/<slug>
    QCoro::Task<HelpLegalInfo> legal() const;                       // GET /api/help/legal

    // The origin's text without its trailing "/" characters, then `path` (already encoded)
    // and the query when given, encoded as an HTML form encodes it (a blank as "+").
    QUrl address(const QString &path, const QList<QPair<QString, QString>> &query = {}) const;

private:
    QCoro::Task<Json> fetchData(QUrl url, qint64 answerCap = kMaxAnswerBytes) const;

    QUrl m_origin;
    std::shared_ptr<HttpClient> m_client;
    std::chrono::milliseconds m_timeout;
};

// A text as one form-encoded query value: a blank as "+", reserved characters percent-encoded.
QByteArray formEncoded(const QString &value);

}  // namespace ostrel::api
