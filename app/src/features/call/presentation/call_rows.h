#pragma once

#include "features/call/domain/call_contact_list.h"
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

// The contacts tab above its section list, for a listing of `total` loaded contacts:
// favourites (id, initials, caption), empty and noMatches. The rows are CallContactRows.
QVariantMap callContactsView(const CallContactListing &listing, qsizetype total);

// Whether the wallet is loaded with a known balance.
bool callBalanceKnown(const std::optional<CallWallet> &wallet);

}  // namespace ostrel::call
