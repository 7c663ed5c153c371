#pragma once

#include "features/call/domain/call_records.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <optional>

namespace ostrel::call {

// The current locale's text at a key path (the key path itself, logged, when it is missing).
QString callText(const QString &keyPath, const QVariantMap &arguments = {});

// "Hm" when the time falls on today's local date, else "MMMd".
QString callWhenText(const QDateTime &time, const QDateTime &now);
// "Today", "Yesterday", else "MMMd" (also for a future date).
QString callDayText(const QDateTime &time, const QDateTime &now);
// The day text, a blank and "Hm".
QString callDayTimeText(const QDateTime &time, const QDateTime &now);

// The text of a refusal reason of the call server; none for a code it does not know.
std::optional<QString> callReasonLine(const std::optional<QString> &code);
// Why a request of the line failed, for a toast or a line under a form.
QString callFailureText(const std::exception_ptr &error);
// Why sending an SMS failed, for the error toast.
QString callSmsErrorText(const std::exception_ptr &error);
QString callRentShortText(const std::optional<qint64> &requiredMicros, const QString &currency);

std::optional<QString> callNumberGraceText(const CallNumber &number, const QDateTime &now);
std::optional<QString> callNumberRentText(const CallNumber &number, const QString &currency, const QDateTime &now);
// The reserve and debt lines under a wallet; empty when not shown.
QString callReserveLine(const std::optional<CallWallet> &wallet);
QString callDebtLine(const std::optional<CallWallet> &wallet);
// "<locality or country>[ · calls only]".
QString callNumberLabel(const CallNumber &number);

// How a failed load shows: a plain text (with or without retry) or the friendly error panel.
struct CallLoadErrorView {
    bool panel = false;
    QString text;       // when not a panel
    QString technical;  // the panel's detail line
    int kind = -1;      // the panel's FriendlyErrorKind
    bool retry = true;
    QVariantMap toVariant() const;
};
CallLoadErrorView callLoadErrorView(const std::exception_ptr &error);
// The sentence that view reads: its text, or the panel's message.
QString callLoadErrorText(const std::exception_ptr &error);

}  // namespace ostrel::call
