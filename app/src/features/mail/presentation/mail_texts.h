#pragma once

#include <models/mail_models.h>

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <exception>

namespace ostrel::mail {

// The current locale's text at a key path (the key path itself, logged, when it is missing).
QString mailText(const QString &keyPath, const QVariantMap &arguments = {});

// The message of a rule's code (or the server's reason, "taken" too); the limits in the
// length texts come from `rules`. Any other code reads "Couldn't create the alias. Try again.".
QString customAliasReasonText(const QString &code, const api::MailCustomNameRules &rules);

// How a failed write shows under a form: nothing, a fixed text, or the friendly error panel
// (its technical line and kind).
struct MailErrorView {
    bool panel = false;
    QString text;       // a fixed text, when not a panel
    QString technical;  // the panel's detail line
    int kind = -1;      // the panel's FriendlyErrorKind

    bool shown() const { return panel || !text.isEmpty(); }
    static MailErrorView fixed(QString text) { return MailErrorView{false, std::move(text), {}, -1}; }
    // The panel of a back-end refusal or a transport failure.
    static MailErrorView friendly(const std::exception_ptr &error);
    // The panel for a refusal or a transport failure, else the fixed text.
    static MailErrorView of(const std::exception_ptr &error, QString otherwise);
    // For QML: shown, panel, text, technical and kind.
    QVariantMap toVariant() const;
};

// A message's time in a list: hours and minutes when it falls on today's local date, else the
// abbreviated month and day; empty without a time.
QString mailListTime(const std::optional<QDateTime> &when, const QDateTime &now);
// "yMMMd Hm" in local time, or "—" without a time.
QString mailReceivedTime(const std::optional<QDateTime> &when);

// Upper case as the captions show it.
QString mailUpper(const QString &text);

}  // namespace ostrel::mail
