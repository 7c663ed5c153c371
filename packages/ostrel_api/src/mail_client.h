#pragma once

#include "api_request_core.h"
#include "models/mail_models.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::api {

// The e-mail alias service: overview, aliases, received and sent messages, sending. Answers
// use the "ok" envelope and are read whatever the status, so a body that is not JSON is a
// transport failure ("malformed body from <url>"); a refusal's problem comes from a numeric
// "status" body, else from the envelope's "error". Record readers throw FormatError. Alias and
// message ids travel as one path segment each.
class MailClient {
public:
    MailClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    const QUrl &base() const { return core_.base(); }

    QCoro::Task<MailOverview> overview(QString accessToken) const;        // GET /me/mail
    QCoro::Task<QList<MailAlias>> aliases(QString accessToken) const;     // GET /me/mail/aliases
    // POST /me/mail/aliases with "type", "local_part" and "label" when given, "forward_to"
    // when given and not empty.
    QCoro::Task<MailAlias> createAlias(QString accessToken, QString type, std::optional<QString> localPart,
                                       std::optional<QString> label, std::optional<QString> forwardTo) const;
    // PATCH /me/mail/aliases/<id> with "active", and "label" and "forward_to" when given.
    QCoro::Task<MailAlias> updateAlias(QString accessToken, QString aliasId, bool active, std::optional<QString> label,
                                       std::optional<QString> forwardTo) const;
    QCoro::Task<> deleteAlias(QString accessToken, QString aliasId) const;
    // GET /me/mail/messages?page=1&per_page=20, with "direction" when given.
    QCoro::Task<MailMessagesPage> messages(QString accessToken, std::optional<QString> direction) const;
    QCoro::Task<MailMessageDetail> message(QString accessToken, QString messageId) const;
    // POST /me/mail/send with {"from_alias", "to", "subject", "body"}; the alias by its local part.
    QCoro::Task<MailSendResult> send(QString accessToken, QString fromAlias, QString to, QString subject,
                                     QString body) const;

    static const RequestRules &rules();

private:
    ApiRequestCore core_;
};

}  // namespace ostrel::api
