/*
 * Turns call, message, voicemail, contact and wallet records into flat maps of ready-made strings
 * and flags for QML. The functions hold no state: the result depends on the arguments and the
 * translated texts, and the current time is passed in so that relative times and the grace line
 * can be worked out from it. Values that are absent become empty strings or false, so that a row
 * finds its keys in every case.
 */
#include "features/call/presentation/call_rows.h"

#include "features/call/application/call_dialling.h"
#include "features/call/domain/call_contact_list.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_texts.h"

namespace ostrel::call {

QString callKindWord(CallKind kind)
{
    switch (kind) {
    case CallKind::ostrel: return callText(QStringLiteral("call.kind.ostrel"));
    case CallKind::mobile: return callText(QStringLiteral("call.kind.mobile"));
    case CallKind::landline: return callText(QStringLiteral("call.kind.landline"));
    }
    return {};
}

QString callDirectionName(const RecentCall &call)
{
    // Spam is tested before the direction, so a missed spam call gives "blocked" and not "missed".
    if (call.spam)
        return QStringLiteral("blocked");
    switch (call.direction) {
    case CallDirection::incoming: return QStringLiteral("incoming");
    case CallDirection::outgoing: return QStringLiteral("outgoing");
    case CallDirection::missed: return QStringLiteral("missed");
    }
    return {};
}

QVariantMap callRecentRow(const RecentCall &call, const QDateTime &now)
{
    // The title falls back from the contact's name to the other side's number, then to an empty
    // string.
    const QString title = formatCallNumber(call.contactName.value_or(call.counterpart.value_or(QString())));
    QString kindText;
    QString durationText;
    if (call.spam) {
        kindText = callText(QStringLiteral("call.kind.spam"));
    } else {
        // Spam skips this branch, so its row has neither a country tag nor a duration. For another
        // call the parts carry their own separator: a mobile call with country "DE" gives the
        // mobile word, " · " and the tag for "DE".
        kindText = callKindWord(call.kind);
        if (call.counterpartCountry && !call.counterpartCountry->isEmpty())
            kindText += QStringLiteral(" · ") + callTagCode(*call.counterpartCountry);
        // A call of zero length leaves the text empty, separator included, so that no stray dot is
        // drawn.
        if (call.duration.count() > 0)
            durationText = QStringLiteral(" · ") + callDurationText(call.duration);
    }
    const std::optional<QString> via = callNumberCountry(call.ownNumber);
    // Spam also sets "danger" and turns "screened" off, whatever the record says. "screenedText"
    // is filled in either way, so the row has to go by the "screened" flag.
    return {
        {QStringLiteral("id"), call.id},
        {QStringLiteral("title"), title},
        {QStringLiteral("danger"), call.spam || call.direction == CallDirection::missed},
        {QStringLiteral("initials"), callInitials(call.contactName, call.spam)},
        {QStringLiteral("blocked"), call.spam},
        {QStringLiteral("kindText"), kindText},
        {QStringLiteral("durationText"), durationText},
        {QStringLiteral("screened"), !call.spam && call.screened},
        {QStringLiteral("screenedText"), QStringLiteral(" · ") + callText(QStringLiteral("call.kind.screened"))},
        {QStringLiteral("direction"), callDirectionName(call)},
        {QStringLiteral("when"), callWhenText(call.startedAt, now)},
        {QStringLiteral("viaCountry"), via.value_or(QString())},
        {QStringLiteral("viaTag"), via ? callTagCode(*via) : QString()},
    };
}

QVariantMap callThreadRow(const SmsThread &thread, const QDateTime &now)
{
    return {
        {QStringLiteral("id"), thread.id},
        {QStringLiteral("title"), formatCallNumber(thread.displayName)},
        {QStringLiteral("initials"), callInitials(thread.displayName)},
        {QStringLiteral("preview"), thread.preview},
        {QStringLiteral("when"), callWhenText(thread.lastMessageAt, now)},
        {QStringLiteral("unread"), thread.unreadCount},
    };
}

QVariantMap callVoicemailRow(const Voicemail &voicemail, const QDateTime &now)
{
    // Same fallback as for a recent call, but the initials below use only the contact's name,
    // never the number.
    const QString name = voicemail.contactName.value_or(voicemail.callerNumber.value_or(QString()));
    return {
        {QStringLiteral("id"), voicemail.id},
        {QStringLiteral("title"), formatCallNumber(name)},
        {QStringLiteral("initials"), callInitials(voicemail.contactName)},
        {QStringLiteral("transcript"), QStringLiteral("\u201C") + voicemail.transcript + QStringLiteral("\u201D")},
        {QStringLiteral("when"), callWhenText(voicemail.createdAt, now)},
        {QStringLiteral("duration"), callDurationText(voicemail.duration)},
        {QStringLiteral("unread"), voicemail.unread},
    };
}

QVariantMap callContactsView(const CallContactListing &listing, qsizetype total)
{
    QVariantList favourites;
    for (qsizetype index : listing.favourites) {
        // The favourites are positions in the sorted list, not ids, so both must come from the
        // same listing.
        const CallContact &contact = listing.sorted.at(index);
        // The caption is the name up to its first space: "Ana Maria Silva" gives "Ana".
        favourites.append(QVariantMap{
            {QStringLiteral("id"), contact.id},
            {QStringLiteral("initials"), callInitials(contact.name)},
            {QStringLiteral("caption"), contact.name.split(QLatin1Char(' ')).value(0)},
        });
    }
    // The two empty cases exclude each other. With a total of 0 only "empty" is true; with a total
    // of 12 and nothing left in the sorted list only "noMatches" is.
    return {
        {QStringLiteral("favourites"), favourites},
        {QStringLiteral("empty"), total == 0},
        {QStringLiteral("noMatches"), total > 0 && listing.sorted.isEmpty()},
    };
}

bool callBalanceKnown(const std::optional<CallWallet> &wallet)
{
    // The order matters, since the wallet is read only after it is known to exist. Callers rely on
    // a true result to dereference both the wallet and its balance.
    return wallet && wallet->loaded && wallet->balanceMicros.has_value();
}

QVariantMap callNumberCard(const CallNumber *number, const std::optional<CallWallet> &wallet, const QDateTime &now)
{
    QString line;
    QString lineText = callDebtLine(wallet);
    // A debt takes the single line of the card before a number's grace period does. Grace is
    // looked up only when there is no debt text and a number exists; with neither, both the line's
    // kind and its text stay empty.
    if (!lineText.isEmpty()) {
        line = QStringLiteral("debt");
    } else if (number) {
        if (const auto grace = callNumberGraceText(*number, now)) {
            line = QStringLiteral("grace");
            lineText = *grace;
        }
    }
    // The balance does not depend on having a number, so a loaded wallet shows its money beside
    // the no-number text. The flag also guards the two wallet reads below.
    const bool known = callBalanceKnown(wallet);
    return {
        {QStringLiteral("hasNumber"), number != nullptr},
        {QStringLiteral("country"), number ? number->country : QString()},
        {QStringLiteral("number"), number ? formatCallNumber(number->phoneNumber) : callText(QStringLiteral("call.noNumber"))},
        {QStringLiteral("line"), line},
        {QStringLiteral("lineText"), lineText},
        {QStringLiteral("balanceShown"), known},
        {QStringLiteral("balance"), known ? formatCallMoney(*wallet->balanceMicros, wallet->currency) : QString()},
        {QStringLiteral("low"), known && wallet->lowBalance},
    };
}

}  // namespace ostrel::call
