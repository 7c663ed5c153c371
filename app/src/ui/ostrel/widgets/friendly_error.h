#pragma once

#include "l10n/translations.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <optional>

namespace ostrel::ui {

namespace friendly_ns {
Q_NAMESPACE
QML_NAMED_ELEMENT(FriendlyErrorKind)
// The user-facing kinds of failure; each has one localised sentence under
// "common.friendlyError.<name>".
enum class FriendlyErrorKind {
    NodeUnreachable,
    InternetUnreachable,
    Network,
    SessionExpired,
    Server,
    Reconnecting,
    Generic,
    Forbidden,
    NotFound,
    Conflict,
    InvalidInput,
    RateLimited,
    RequestFailed,
    UnavailableInCountry,
    VpnServiceUnavailable,
};
Q_ENUM_NS(FriendlyErrorKind)
}  // namespace friendly_ns
using friendly_ns::FriendlyErrorKind;

inline constexpr int kFriendlyErrorKindCount = 15;

QString friendlyErrorKindName(FriendlyErrorKind kind);  // "nodeUnreachable"
QString toString(FriendlyErrorKind kind);               // "FriendlyErrorKind.nodeUnreachable"

// The text form of any failure, as the classification reads it: the type name and message of
// the transport errors, the text of the API exceptions, else what() ("unknown error" for
// something that is no std::exception).
QString errorTextForm(const std::exception_ptr &error);

// The kind of any failure: API answers by status, transport failures as network, anything
// else by its text form (never generic, nodeUnreachable or reconnecting).
FriendlyErrorKind classifyApiError(const std::exception_ptr &error);
// The kind of an answer's HTTP status.
FriendlyErrorKind kindOfStatus(int status);
// A failure that is only a text (thrown as a text, or an engine's error line).
FriendlyErrorKind classifyApiError(const QString &textForm);
// Ordered keyword rules on a text.
FriendlyErrorKind classifyFriendlyError(const QString &text);

QString friendlyErrorMessage(const l10n::Translations &texts, FriendlyErrorKind kind);
// The current locale's sentence for the failure; never fails.
QString friendlyErrorText(const std::exception_ptr &error);
// One line of technical detail: "404 not_found · Not found · No such alias".
QString friendlyErrorRaw(const std::exception_ptr &error);
// What a failed load says when its cause is known: an answer over its cap, an answer that
// could not be read, or the server's refusal; empty for no answer or a server fault, which
// the page words as its own (a retry, a lost connection).
QString loadFailureText(const std::exception_ptr &error);
// What a page whose load failed says: loadFailureText where the cause is known, else that the
// server took too long, that there is no connection, or the server's fault, each in its words.
QString pageLoadFailureText(const std::exception_ptr &error);
// True only for an API answer with status 451.
bool isUnavailableInCountry(const std::exception_ptr &error);

// The error panel's state: the message of the kind (or of the technical text), the details
// link and whether the details are open. A new technical text closes the details.
class OstrelFriendlyErrorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString technicalText READ technicalText WRITE setTechnicalText NOTIFY technicalTextChanged)
    // -1: classify the technical text.
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool detailsOpen READ detailsOpen NOTIFY detailsOpenChanged)
    Q_PROPERTY(QString linkLabel READ linkLabel NOTIFY detailsOpenChanged)

public:
    using QObject::QObject;

    // The form built from a failure: its raw text and its kind.
    void setError(const std::exception_ptr &error);

    QString technicalText() const { return m_technicalText; }
    void setTechnicalText(const QString &text);
    int kind() const { return m_kind; }
    void setKind(int kind);
    FriendlyErrorKind effectiveKind() const;
    QString message() const;
    bool detailsOpen() const { return m_detailsOpen; }
    QString linkLabel() const;

    Q_INVOKABLE void toggleDetails();

signals:
    void technicalTextChanged();
    void kindChanged();
    void messageChanged();
    void detailsOpenChanged();

private:
    QString m_technicalText;
    int m_kind = -1;
    bool m_detailsOpen = false;
};

}  // namespace ostrel::ui
