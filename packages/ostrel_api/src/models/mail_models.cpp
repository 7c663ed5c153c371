/*
 * Builds the mail records from JSON with strict reads: a default stands in for a missing member,
 * never for one of the wrong kind. Several reads discard their result; they are there for the type
 * check, so that a malformed answer fails even in members the records do not keep. A page adds a
 * second check after its messages are read, since a missing id would otherwise pass as empty text.
 */
#include "models/mail_models.h"

#include "util/format_read.h"
#include "util/reading_modes.h"

namespace ostrel::api {

namespace {
// The fallback covers only a missing member; a wrong kind throws inside format::text before
// value_or is reached.
QString textOr(const Json &object, std::string_view key, const QString &fallback = {})
{
    return format::text(object, key).value_or(fallback);
}

qint64 integerOr(const Json &object, std::string_view key, qint64 fallback = 0)
{
    return format::integer(object, key).value_or(fallback);
}
}  // namespace

MailCustomNameRules MailCustomNameRules::fromJson(const Json &object)
{
    // The values are matched by position, so their order must follow the field order in the
    // struct. An empty object gives lengths 3 to 32 and no reserved names.
    return MailCustomNameRules{integerOr(object, "min_length", 3), integerOr(object, "max_length", 32),
                               format::textList(object, "reserved_names"),
                               format::textList(object, "reserved_substrings")};
}

MailOverview MailOverview::fromJson(const Json &object)
{
    MailOverview overview;
    overview.domain = textOr(object, "domain");
    overview.aliasCount = integerOr(object, "alias_count");
    // Read for the type check alone, like the keys in the loop below; removing such a call would
    // let a wrong kind through.
    format::number(object, "alias_active_count");
    overview.aliasLimit = integerOr(object, "alias_limit");
    overview.sentToday = integerOr(object, "sent_today");
    overview.dailySendLimit = integerOr(object, "daily_send_limit");
    overview.storageUsedBytes = integerOr(object, "storage_used_bytes");
    for (const char *key : {"storage_limit_bytes", "week_inbound", "week_outbound", "retained_count"})
        format::number(object, key);
    format::textList(object, "alias_types");
    // A "custom_name" that is not an object is ignored and the default rules stay, but a wrong
    // kind inside the object still throws.
    if (const auto custom = object.find("custom_name"); custom != object.end() && custom->is_object())
        overview.customName = MailCustomNameRules::fromJson(*custom);
    return overview;
}

MailAlias MailAlias::fromJson(const Json &object)
{
    MailAlias alias;
    alias.id = textOr(object, "id");
    alias.address = textOr(object, "address");
    alias.localPart = textOr(object, "local_part");
    format::text(object, "type");
    // Stays optional, so a missing label can be told from an empty one; a missing "forward_to"
    // simply becomes empty text.
    alias.label = format::text(object, "label");
    alias.forwardTo = textOr(object, "forward_to");
    alias.active = format::boolean(object, "active").value_or(false);
    format::number(object, "inbound_count");
    format::dateTime(object, "created_at");
    return alias;
}

MailMessageSummary MailMessageSummary::fromJson(const Json &object)
{
    MailMessageSummary summary;
    summary.id = textOr(object, "id");
    summary.aliasId = format::text(object, "alias_id");
    summary.aliasAddress = format::text(object, "alias_address");
    // Passes the field's own default as the fallback, so a message without a direction counts as
    // inbound.
    summary.direction = textOr(object, "direction", summary.direction);
    summary.fromAddr = textOr(object, "from_addr");
    summary.toAddr = textOr(object, "to_addr");
    summary.subject = textOr(object, "subject");
    format::number(object, "size_bytes");
    summary.hasBody = format::boolean(object, "has_body").value_or(false);
    summary.receivedAt = format::dateTime(object, "received_at");
    return summary;
}

MailMessagesPage MailMessagesPage::fromJson(const Json &answer)
{
    MailMessagesPage page;
    page.messages = requiredObjectItems<MailMessageSummary>(answer, "data");
    // One message without an id rejects the whole page, not just that message.
    requireIds(page.messages, "a message");
    if (const Json *meta = format::object(answer, "meta")) {
        for (const char *key : {"total", "page", "per_page"})
            format::number(*meta, key);
    }
    return page;
}

MailMessageDetail MailMessageDetail::fromJson(const Json &object)
{
    MailMessageDetail detail;
    // Checked but not kept: the detail carries no id, so a caller that needs it must hold on to
    // the one it asked with.
    format::text(object, "id");
    detail.direction = textOr(object, "direction", detail.direction);
    detail.fromAddr = textOr(object, "from_addr");
    detail.toAddr = textOr(object, "to_addr");
    detail.subject = textOr(object, "subject");
    // The body and "has_body" are read independently, so hasBody can be true while bodyHtml is
    // empty.
    detail.bodyHtml = format::text(object, "body_html");
    detail.hasBody = format::boolean(object, "has_body").value_or(false);
    format::number(object, "size_bytes");
    detail.receivedAt = format::dateTime(object, "received_at");
    return detail;
}

MailSendResult MailSendResult::fromJson(const Json &object)
{
    // Runs before the counters are read, so a "message_id" of the wrong kind fails the whole
    // result.
    format::text(object, "message_id");
    return MailSendResult{integerOr(object, "sent_today"), integerOr(object, "daily_send_limit")};
}

}  // namespace ostrel::api
