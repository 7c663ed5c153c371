/*
 * Sorts failures into a fixed set of kinds and words each kind in the current language. An
 * exception is classified by its type and status where these tell enough, else by keyword rules on
 * its text form. loadFailureText() speaks only for causes it knows, and pageLoadFailureText()
 * fills in the rest. The panel model holds an explicit kind or a text to classify, next to the raw
 * technical line behind its details link.
 */
#include "ui/ostrel/widgets/friendly_error.h"

#include "bounded_send.h"
#include "exceptions.h"
#include "http_client.h"

#include <QMetaEnum>
#include <QRegularExpression>

#include <array>

namespace ostrel::ui {

namespace {

using api::OstrelApiException;
using api::OstrelTransportException;

// The match is case-sensitive, so callers pass lower-cased text and lower-case words.
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (text.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// Calls f with the failure when it is an E; the object is only touched inside the handler.
template <typename E, typename F>
bool visit(const std::exception_ptr &error, F &&f)
{
    if (!error)
        return false;
    // An exception_ptr gives no direct access to its object, so it is thrown again and caught by
    // type; classes derived from E match too. An exception thrown by f itself is not caught by the
    // handler below and reaches the caller.
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        f(e);
        return true;
    } catch (...) {
    }
    return false;
}

}  // namespace

QString friendlyErrorKindName(FriendlyErrorKind kind)
{
    // valueToKey() returns null for a number outside the enum, which becomes an empty string; the
    // check below then keeps key[0] in range.
    QString key = QString::fromLatin1(QMetaEnum::fromType<FriendlyErrorKind>().valueToKey(static_cast<int>(kind)));
    if (!key.isEmpty())
        key[0] = key[0].toLower();
    return key;
}

QString toString(FriendlyErrorKind kind) { return QStringLiteral("FriendlyErrorKind.") + friendlyErrorKindName(kind); }

QString errorTextForm(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("unknown error");
    // Handlers are tried from the top, so the general std::exception comes after the specific
    // types. The name put before the HTTP errors also feeds the keyword rules: "HttpNetworkError:
    // reset" contains "network" and so becomes Network, whatever language the message is in.
    try {
        std::rethrow_exception(error);
    } catch (const OstrelApiException &e) {
        return e.toString();
    } catch (const OstrelTransportException &e) {
        return e.toString();
    } catch (const api::HttpTimeoutError &e) {
        return QStringLiteral("HttpTimeoutError: ") + QString::fromUtf8(e.what());
    } catch (const api::HttpNetworkError &e) {
        return QStringLiteral("HttpNetworkError: ") + QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (const QString &text) {
        return text;
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

FriendlyErrorKind classifyFriendlyError(const QString &text)
{
    // The word boundaries keep longer numbers out: "status 503" matches the server pattern,
    // "15030" does not.
    static const QRegularExpression unauthorized(QStringLiteral("\\b401\\b"));
    static const QRegularExpression serverStatus(QStringLiteral("\\b5\\d\\d\\b"));
    const QString t = text.toLower();
    // The tunnel's own service is missing or not trusted: its texts also speak of the network.
    if (t.contains(QLatin1String("vpn service unavailable")))
        return FriendlyErrorKind::VpnServiceUnavailable;
    // The first matching rule wins, so the order carries meaning: "connect_probe_failed: timeout"
    // is InternetUnreachable, although "timeout" alone would make it NodeUnreachable.
    if (t.contains(QLatin1String("connect_probe_failed")))
        return FriendlyErrorKind::InternetUnreachable;
    if (t.contains(QLatin1String("reconnecting")))
        return FriendlyErrorKind::Reconnecting;
    if (unauthorized.match(t).hasMatch())
        return FriendlyErrorKind::SessionExpired;
    if (containsAny(t, {"unauthor", "unauthenticated", "signed out", "sign in"}))
        return FriendlyErrorKind::SessionExpired;
    // Stands before the timeout words, so "network timeout" is a Network failure.
    if (containsAny(t, {"network", "socket", "host lookup", "no internet", "offline"}))
        return FriendlyErrorKind::Network;
    // A status outranks the connection words below: "502 connection refused" is a Server failure.
    if (serverStatus.match(t).hasMatch())
        return FriendlyErrorKind::Server;
    if (containsAny(t, {"server error", "malformed", "sublink"}))
        return FriendlyErrorKind::Server;
    if (containsAny(t, {"timed out", "timeout", "did not respond", "connection failed", "server link", "refused",
                        "unreachable", "handshake", "tunnel"}))
        return FriendlyErrorKind::NodeUnreachable;
    return FriendlyErrorKind::Generic;
}

FriendlyErrorKind classifyApiError(const QString &textForm)
{
    const FriendlyErrorKind kind = classifyFriendlyError(textForm);
    switch (kind) {
    // These three describe the tunnel, or nothing in particular, and do not fit a failed request:
    // "timed out" is first NodeUnreachable and leaves here as RequestFailed. Kinds such as Network
    // or SessionExpired pass unchanged.
    case FriendlyErrorKind::Generic:
    case FriendlyErrorKind::NodeUnreachable:
    case FriendlyErrorKind::Reconnecting:
        return FriendlyErrorKind::RequestFailed;
    default:
        return kind;
    }
}

FriendlyErrorKind kindOfStatus(int status)
{
        switch (status) {
        case 400:
        case 422:
            return FriendlyErrorKind::InvalidInput;
        case 401:
            return FriendlyErrorKind::SessionExpired;
        case 403:
            return FriendlyErrorKind::Forbidden;
        case 404:
        case 410:
            return FriendlyErrorKind::NotFound;
        case 409:
            return FriendlyErrorKind::Conflict;
        case 429:
            return FriendlyErrorKind::RateLimited;
        case 451:
            return FriendlyErrorKind::UnavailableInCountry;
        default:
            // 503 is Server; 418 and 600 are both RequestFailed.
            return status >= 500 && status <= 599 ? FriendlyErrorKind::Server : FriendlyErrorKind::RequestFailed;
        }
}

FriendlyErrorKind classifyApiError(const std::exception_ptr &error)
{
    FriendlyErrorKind kind = FriendlyErrorKind::RequestFailed;
    if (visit<OstrelApiException>(error, [&](const OstrelApiException &e) { kind = kindOfStatus(e.status()); }))
        return kind;
    // Only the type matters here, so the callback is empty.
    if (visit<OstrelTransportException>(error, [](const OstrelTransportException &) {}))
        return FriendlyErrorKind::Network;
    // A null error also ends here: its text "unknown error" matches no keyword, is Generic and
    // becomes RequestFailed.
    return classifyApiError(errorTextForm(error));
}

QString friendlyErrorMessage(const l10n::Translations &texts, FriendlyErrorKind kind)
{
    const auto t = texts.common().friendlyError();
    switch (kind) {
    case FriendlyErrorKind::NodeUnreachable:
        return t.nodeUnreachable();
    case FriendlyErrorKind::InternetUnreachable:
        return t.internetUnreachable();
    case FriendlyErrorKind::Network:
        return t.network();
    case FriendlyErrorKind::SessionExpired:
        return t.sessionExpired();
    case FriendlyErrorKind::Server:
        return t.server();
    case FriendlyErrorKind::Reconnecting:
        return t.reconnecting();
    case FriendlyErrorKind::Generic:
        return t.generic();
    case FriendlyErrorKind::Forbidden:
        return t.forbidden();
    case FriendlyErrorKind::NotFound:
        return t.notFound();
    case FriendlyErrorKind::Conflict:
        return t.conflict();
    case FriendlyErrorKind::InvalidInput:
        return t.invalidInput();
    case FriendlyErrorKind::RateLimited:
        return t.rateLimited();
    case FriendlyErrorKind::RequestFailed:
        return t.requestFailed();
    case FriendlyErrorKind::VpnServiceUnavailable:
        return t.vpnServiceUnavailable();
    // Leaves the switch for the return below, which also serves a number outside the enum, so a
    // sentence always comes back.
    case FriendlyErrorKind::UnavailableInCountry:
        break;
    }
    return t.unavailableInCountry();
}

QString friendlyErrorText(const std::exception_ptr &error)
{
    return friendlyErrorMessage(l10n::tr(), classifyApiError(error));
}

QString loadFailureText(const std::exception_ptr &error)
{
    const auto texts = l10n::tr().common().loadFailure();
    if (api::failureAs<api::ResponseTooLargeException>(error))
        return texts.tooLarge();
    // Looks inside the transport failure, since an oversized answer would otherwise count as no
    // answer and give an empty text.
    if (const auto *transport = api::failureAs<OstrelTransportException>(error);
        transport && api::failureAs<api::ResponseTooLargeException>(transport->cause()))
        return texts.tooLarge();
    if (api::isUnreadableAnswer(error))
        return texts.unreadable();
    // A 404 is worded by its kind; a 503 falls through to the empty result, which callers read as
    // "no known cause".
    if (const auto *refusal = api::failureAs<OstrelApiException>(error); refusal && refusal->status() < 500)
        return friendlyErrorText(error);
    return {};
}

QString pageLoadFailureText(const std::exception_ptr &error)
{
    if (const QString said = loadFailureText(error); !said.isEmpty())
        return said;
    const auto *transport = api::failureAs<OstrelTransportException>(error);
    // The timeout can arrive bare or as the cause of a transport failure. It is asked for before
    // friendlyErrorText(), which would word the wrapped one as a plain network failure.
    if (api::failureAs<api::HttpTimeoutError>(transport ? transport->cause() : error))
        return l10n::tr().common().loadFailure().timedOut();
    return friendlyErrorText(error);
}

QString friendlyErrorRaw(const std::exception_ptr &error)
{
    QString raw;
    if (visit<OstrelApiException>(error, [&](const OstrelApiException &e) {
            const api::Problem &p = e.problem();
            QStringList items{QString::number(p.status) + QLatin1Char(' ') + p.code, p.message};
            const QString detail = p.detail.value_or(QString()).trimmed();
            // A detail that only repeats the message is left out, so the line does not say the
            // same thing twice.
            if (!detail.isEmpty() && detail != p.message)
                items.append(detail);
            raw = items.join(QStringLiteral(" \u00B7 "));
        }))
        return raw;
    if (visit<OstrelTransportException>(error, [&](const OstrelTransportException &e) { raw = e.message(); }))
        return raw;
    return errorTextForm(error);
}

bool isUnavailableInCountry(const std::exception_ptr &error)
{
    bool unavailable = false;
    // The result of visit() can be ignored: for null or another type the callback does not run and
    // the flag stays false.
    visit<OstrelApiException>(error, [&](const OstrelApiException &e) { unavailable = e.status() == 451; });
    return unavailable;
}

void OstrelFriendlyErrorModel::setError(const std::exception_ptr &error)
{
    // Classified from the exception itself, which knows more than the raw line. The kind goes
    // first, so when the text changes the message no longer depends on keywords in it.
    setKind(static_cast<int>(classifyApiError(error)));
    setTechnicalText(friendlyErrorRaw(error));
}

void OstrelFriendlyErrorModel::setTechnicalText(const QString &text)
{
    if (text == m_technicalText)
        return;
    m_technicalText = text;
    emit technicalTextChanged();
    // With kind -1 the message is derived from this text, so it may have changed too.
    emit messageChanged();
    if (m_detailsOpen) {
        m_detailsOpen = false;
        emit detailsOpenChanged();
    }
}

void OstrelFriendlyErrorModel::setKind(int kind)
{
    // Valid kinds are 0 to 14; 15 or -7 becomes -1. This comes before the comparison, so a second
    // invalid number emits nothing. A kind added to the enum needs a higher
    // kFriendlyErrorKindCount, or it is turned into -1 here.
    if (kind < 0 || kind >= kFriendlyErrorKindCount)
        kind = -1;
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindChanged();
    emit messageChanged();
}

FriendlyErrorKind OstrelFriendlyErrorModel::effectiveKind() const
{
    return m_kind >= 0 ? static_cast<FriendlyErrorKind>(m_kind) : classifyFriendlyError(m_technicalText);
}

// Looked up on each read, so the sentence follows the language in force at that moment.
QString OstrelFriendlyErrorModel::message() const { return friendlyErrorMessage(l10n::tr(), effectiveKind()); }

QString OstrelFriendlyErrorModel::linkLabel() const
{
    const auto t = l10n::tr().common().friendlyError();
    return m_detailsOpen ? t.hideDetails() : t.showDetails();
}

void OstrelFriendlyErrorModel::toggleDetails()
{
    m_detailsOpen = !m_detailsOpen;
    emit detailsOpenChanged();
}

}  // namespace ostrel::ui
