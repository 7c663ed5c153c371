#pragma once

#include "util/json_read.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace ostrel::api {

// The e-mail alias service. Every member that is read is type-checked: a value of the wrong
// kind throws FormatError; a missing one takes its default. Times that do not parse are
// left out.

// The rules for a custom alias name.
struct MailCustomNameRules {
    qint64 minLength = 3;
    qint64 maxLength = 32;
    QStringList reservedNames;
    QStringList reservedSubstrings;

    static MailCustomNameRules fromJson(const Json &object);
};

// The service overview with its limits and naming rules.
struct MailOverview {
    QString domain;
    qint64 aliasCount = 0;
    qint64 aliasLimit = 0;
    qint64 sentToday = 0;
    qint64 dailySendLimit = 0;
    qint64 storageUsedBytes = 0;
    MailCustomNameRules customName;  // the default rules unless "custom_name" is an object

    static MailOverview fromJson(const Json &object);
};

struct MailAlias {
    QString id;
    QString address;
    QString localPart;
    std::optional<QString> label;
    QString forwardTo;
    bool active = false;

    static MailAlias fromJson(const Json &object);
};

// One message in a list.
struct MailMessageSummary {
    QString id;
    std::optional<QString> aliasId;
    std::optional<QString> aliasAddress;
    QString direction = QStringLiteral("inbound");
    QString fromAddr;
    QString toAddr;
    QString subject;
    bool hasBody = false;
    std::optional<QDateTime> receivedAt;

    static MailMessageSummary fromJson(const Json &object);
    bool isInbound() const { return direction == QStringLiteral("inbound"); }
    friend bool operator==(const MailMessageSummary &, const MailMessageSummary &) = default;
};

struct MailMessagesPage {
    QList<MailMessageSummary> messages;

    // From the answer: the "data" list and the checked "meta".
    static MailMessagesPage fromJson(const Json &answer);
};

// One message with its body. The HTML body is the sender's: show it as plain text or
// through a renderer that loads nothing on its own.
struct MailMessageDetail {
    QString direction = QStringLiteral("inbound");
    QString fromAddr;
    QString toAddr;
    QString subject;
    std::optional<QString> bodyHtml;
    bool hasBody = false;
    std::optional<QDateTime> receivedAt;

    static MailMessageDetail fromJson(const Json &object);
    bool isInbound() const { return direction == QStringLiteral("inbound"); }
};

struct MailSendResult {
    qint64 sentToday = 0;
    qint64 dailySendLimit = 0;

    static MailSendResult fromJson(const Json &object);
};

// Rows, opening and edits go by the id: a listed alias or message without one is an answer of
// the wrong shape (JsonReadError naming `what`).
template <typename Record>
void requireIds(const QList<Record> &records, const char *what)
{
    for (const Record &record : records) {
        if (record.id.isEmpty())
            throw JsonReadError(std::string(what) + " without an id");
    }
}

}  // namespace ostrel::api
