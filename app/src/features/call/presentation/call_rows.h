#pragma once

#include "features/call/domain/call_records.h"

#include <QDateTime>
#include <QVariantMap>

#include <optional>

namespace ostrel::call {

// The maps the phone-line pages draw their rows from; the QML rows only bind to them.

// The word for the kind of line a call went over.
QString callKindWord(CallKind kind);
// How a recent call's row is marked: "incoming", "outgoing", "missed", or "blocked" for spam.
QString callDirectionName(const RecentCall &call);

// A recent call: id, title, danger, initials, blocked, kindText, durationText, screened,
// direction ("incoming", "outgoing", "missed" or "blocked"), when, viaCountry, viaTag.
QVariantMap callRecentRow(const RecentCall &call, const QDateTime &now);
// A conversation: id, title, initials, preview, when, unread, bold.
QVariantMap callThreadRow(const SmsThread &thread, const QDateTime &now);
// A voicemail: id, title, initials, transcript, when, duration, unread.
QVariantMap callVoicemailRow(const Voicemail &voicemail, const QDateTime &now);
// The number card: hasNumber, country, number, line ("debt" or "grace" or ""), lineText,
// balanceShown, balance, low.
QVariantMap callNumberCard(const CallNumber *number, const std::optional<CallWallet> &wallet, const QDateTime &now);

// The contacts tab for a query: favourites (id, initials, caption), entries (a section label,
// or id, title, subtitle, initials and last), empty and noMatches.
QVariantMap callContactsView(const QList<CallContact> &contacts, const QString &query);

// Whether the wallet is loaded with a known balance.
bool callBalanceKnown(const std::optional<CallWallet> &wallet);

}  // namespace ostrel::call
