/*
 * Checks how failures become one of a fixed set of kinds, and how a kind becomes the sentence a
 * user reads. Errors arrive as exception pointers or as plain text: an API answer is judged by its
 * status, a transport failure by its type, and the rest by keywords in the text. The later tests
 * cover the raw technical line, the messages themselves and the panel model that joins kind,
 * message and details.
 */
#include "qt_print.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include "exceptions.h"
#include "http_client.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ostrel::ui;
using ostrel::api::OstrelApiException;
using ostrel::api::OstrelTransportException;
using ostrel::api::Problem;

namespace {

// Wraps the problem in an exception pointer without throwing, the form the classifiers take. The
// defaults matter to the raw text test: apiError(500) alone reads as "500 internal · Error".
std::exception_ptr apiError(int status, QString code = QStringLiteral("internal"), QString message = QStringLiteral("Error"),
                            std::optional<QString> detail = std::nullopt)
{
    Problem p;
    p.status = status;
    p.code = std::move(code);
    p.message = std::move(message);
    p.detail = std::move(detail);
    return std::make_exception_ptr(OstrelApiException(p));
}

TEST(FriendlyError, ApiAnswersByStatus)
{
    // The server range is pinned at both ends: 500 and 599 are inside, 600 is not. A status with
    // no rule of its own, even 200, falls back to RequestFailed rather than Generic.
    const std::pair<int, FriendlyErrorKind> cases[] = {
        {400, FriendlyErrorKind::InvalidInput},   {422, FriendlyErrorKind::InvalidInput},
        {401, FriendlyErrorKind::SessionExpired}, {403, FriendlyErrorKind::Forbidden},
        {404, FriendlyErrorKind::NotFound},       {410, FriendlyErrorKind::NotFound},
        {409, FriendlyErrorKind::Conflict},       {429, FriendlyErrorKind::RateLimited},
        {451, FriendlyErrorKind::UnavailableInCountry}, {500, FriendlyErrorKind::Server},
        {599, FriendlyErrorKind::Server},         {600, FriendlyErrorKind::RequestFailed},
        {418, FriendlyErrorKind::RequestFailed},  {200, FriendlyErrorKind::RequestFailed},
    };
    for (const auto &[status, kind] : cases)
        EXPECT_EQ(classifyApiError(apiError(status)), kind) << status;
    EXPECT_TRUE(isUnavailableInCountry(apiError(451)));
    EXPECT_FALSE(isUnavailableInCountry(apiError(450)));
    // Only the status of an API answer counts here. The same digits in the text of a transport
    // failure or another exception must not pass for a country block.
    EXPECT_FALSE(isUnavailableInCountry(std::make_exception_ptr(OstrelTransportException(QStringLiteral("451")))));
    EXPECT_FALSE(isUnavailableInCountry(std::make_exception_ptr(std::runtime_error("451"))));
}

TEST(FriendlyError, TransportFailuresAreNetworkWhateverTheySay)
{
    // Read as plain text, both "401" and "unauthorized" would mean an expired session, so this
    // passes only if the exception's type is looked at before its words.
    const auto e = std::make_exception_ptr(OstrelTransportException(QStringLiteral("server said 401 unauthorized")));
    EXPECT_EQ(classifyApiError(e), FriendlyErrorKind::Network);
}

TEST(FriendlyError, KeywordRulesInOrder)
{
    // Several texts fit more than one rule, so order decides: the first also says "timeout", yet
    // must come out as InternetUnreachable, not NodeUnreachable. Status numbers count only when
    // they stand alone: "code=401;" matches, while "abc401def" and "got 5031" do not. Letter case
    // is ignored, as "Signed Out" shows. Text that fits no rule, the empty one included, is
    // Generic.
    const std::pair<const char *, FriendlyErrorKind> cases[] = {
        {"connect_probe_failed: the internet isn't reachable through this server (timeout)", FriendlyErrorKind::InternetUnreachable},
        {"Reconnecting after a network change", FriendlyErrorKind::Reconnecting},
        {"status 401 from host", FriendlyErrorKind::SessionExpired},
        {"code=401;", FriendlyErrorKind::SessionExpired},
        {"abc401def", FriendlyErrorKind::Generic},
        {"You were Signed Out", FriendlyErrorKind::SessionExpired},
        {"Unauthorized", FriendlyErrorKind::SessionExpired},
        {"SocketException: Failed host lookup: 'api.example'", FriendlyErrorKind::Network},
        {"device is offline", FriendlyErrorKind::Network},
        {"got 503 from upstream", FriendlyErrorKind::Server},
        {"got 5031 from upstream", FriendlyErrorKind::Generic},
        {"Malformed subscription", FriendlyErrorKind::Server},
        {"TimeoutException after 10s", FriendlyErrorKind::NodeUnreachable},
        {"Connection refused", FriendlyErrorKind::NodeUnreachable},
        {"TLS handshake aborted", FriendlyErrorKind::NodeUnreachable},
        {"something odd", FriendlyErrorKind::Generic},
        {"", FriendlyErrorKind::Generic},
    };
    for (const auto &[text, kind] : cases)
        EXPECT_EQ(classifyFriendlyError(QString::fromUtf8(text)), kind) << text;
}

// A tunnel that cannot reach the VPN service, or refuses who serves its pipe, names the VPN
// service, never the user's network: these are the engine's texts of both.
TEST(FriendlyError, AMissingOrUntrustedVpnServiceNamesTheService)
{
    // Three texts, each joined from two adjacent literals. They carry words such as "Connection
    // failed" and "timeout" that could pull them towards a network or node message.
    const char *texts[] = {
        "Connection failed \u00b7 VPN service unavailable (vpn.internal: pipe server is not the service): Ostrel needs its "
        "VPN helper service to create the network ad...",
        "Connection failed \u00b7 VPN service unavailable (vpn.internal: pipe open failed (2)): Ostrel needs its VPN "
        "helper service to create the network ad...",
        "Connection failed \u00b7 VPN service unavailable (vpn.ipc.timeout: the VPN service did not answer in time): Ostrel "
        "needs its VPN helper",
    };
    for (const char *text : texts) {
        OstrelFriendlyErrorModel panel;  // as the VPN home shows the engine's error
        panel.setTechnicalText(QString::fromUtf8(text));
        EXPECT_TRUE(panel.message().contains(QStringLiteral("VPN service"))) << text << " -> " << panel.message().toStdString();
    }
    // Wrapped in an exception, the text must keep its kind and not be turned into RequestFailed,
    // as some text kinds are in the next test.
    EXPECT_EQ(classifyApiError(std::make_exception_ptr(std::runtime_error(texts[0]))),
              classifyFriendlyError(QString::fromUtf8(texts[0])));
}

TEST(FriendlyError, OtherFailuresNeverComeOutGenericOrNodeOrReconnecting)
{
    // A time-out is nodeUnreachable as a text, but requestFailed as an error of another kind.
    const auto timeout = std::make_exception_ptr(
        ostrel::api::HttpTimeoutError("no answer head within 15000 ms", std::chrono::milliseconds(15000)));
    EXPECT_EQ(classifyFriendlyError(errorTextForm(timeout)), FriendlyErrorKind::NodeUnreachable);
    EXPECT_EQ(classifyApiError(timeout), FriendlyErrorKind::RequestFailed);
    // Unlike the time-out, a failed host lookup keeps the same kind on both paths.
    const auto lookup = std::make_exception_ptr(ostrel::api::HttpNetworkError(
        ostrel::api::HttpNetworkError::Kind::HostNotFound, "host lookup failed for api.example"));
    EXPECT_EQ(classifyFriendlyError(errorTextForm(lookup)), FriendlyErrorKind::Network);
    EXPECT_EQ(classifyApiError(lookup), FriendlyErrorKind::Network);
    // The text alone would give Reconnecting, which makes no sense for a failed request, so it
    // becomes RequestFailed. Session and server wording below still keeps its meaning.
    EXPECT_EQ(classifyApiError(std::make_exception_ptr(std::runtime_error("reconnecting"))), FriendlyErrorKind::RequestFailed);
    EXPECT_EQ(classifyApiError(std::make_exception_ptr(std::runtime_error("signed out"))), FriendlyErrorKind::SessionExpired);
    EXPECT_EQ(classifyApiError(std::make_exception_ptr(std::runtime_error("server error"))), FriendlyErrorKind::Server);
    // Something thrown that is not a std::exception has no text to read, and must still be given a
    // kind.
    EXPECT_EQ(classifyApiError(std::make_exception_ptr(42)), FriendlyErrorKind::RequestFailed);
    EXPECT_EQ(classifyApiError(QStringLiteral("connect_probe_failed")), FriendlyErrorKind::InternetUnreachable);
}

TEST(FriendlyError, RawText)
{
    EXPECT_EQ(friendlyErrorRaw(apiError(404, "not_found", "Not found", QStringLiteral("No such alias"))),
              QString::fromUtf8("404 not_found · Not found · No such alias"));
    // The detail is compared after trimming, so one that only repeats the message is left out
    // instead of being shown twice.
    EXPECT_EQ(friendlyErrorRaw(apiError(404, "not_found", "Not found", QStringLiteral("  Not found "))),
              QString::fromUtf8("404 not_found · Not found"));
    // A detail of nothing but white space counts as none, and leaves no trailing separator.
    EXPECT_EQ(friendlyErrorRaw(apiError(404, "not_found", "Not found", QStringLiteral(" \t "))),
              QString::fromUtf8("404 not_found · Not found"));
    EXPECT_EQ(friendlyErrorRaw(apiError(500)), QString::fromUtf8("500 internal · Error"));
    // Without an API problem there is no status or code to put in front, so the exception's own
    // text stands alone.
    EXPECT_EQ(friendlyErrorRaw(std::make_exception_ptr(OstrelTransportException(QStringLiteral("timeout contacting x")))),
              QStringLiteral("timeout contacting x"));
    EXPECT_EQ(friendlyErrorRaw(std::make_exception_ptr(std::runtime_error("boom"))), QStringLiteral("boom"));
}

TEST(FriendlyError, MessagesOfEveryKind)
{
    EXPECT_EQ(friendlyErrorText(apiError(429)), QStringLiteral("Too many attempts. Please wait a moment and try again."));
    EXPECT_EQ(friendlyErrorText(std::make_exception_ptr(OstrelTransportException(QStringLiteral("x")))),
              QStringLiteral("No internet connection. Check your network and try again."));
    const auto &texts = ostrel::l10n::tr();
    QSet<QString> seen;
    // The cast relies on the kinds being numbered from 0 without gaps up to the count.
    for (int i = 0; i < kFriendlyErrorKindCount; ++i) {
        const QString message = friendlyErrorMessage(texts, static_cast<FriendlyErrorKind>(i));
        EXPECT_FALSE(message.isEmpty());
        seen.insert(message);
    }
    // The set drops duplicates, so equal sizes prove that no two kinds share a message. A new kind
    // needs its own wording to pass.
    EXPECT_EQ(seen.size(), kFriendlyErrorKindCount);
    EXPECT_EQ(toString(FriendlyErrorKind::UnavailableInCountry), QStringLiteral("FriendlyErrorKind.unavailableInCountry"));
}

TEST(FriendlyError, PanelModel)
{
    OstrelFriendlyErrorModel panel;
    // With no kind given, the panel works it out from the text: 503 leads to the server message.
    panel.setTechnicalText(QStringLiteral("status 503"));
    EXPECT_EQ(panel.message(), QStringLiteral("Something went wrong on our side. Please try again later."));
    EXPECT_EQ(panel.linkLabel(), QStringLiteral("Show details"));
    panel.toggleDetails();
    EXPECT_TRUE(panel.detailsOpen());
    EXPECT_EQ(panel.linkLabel(), QStringLiteral("Hide details"));
    // A given kind wins over the text; the same text keeps the details open.
    panel.setKind(static_cast<int>(FriendlyErrorKind::Forbidden));
    EXPECT_EQ(panel.message(), QStringLiteral("You don't have access to this. Check your plan or account."));
    // Views may set the same text again, and that must not close details the user has opened.
    panel.setTechnicalText(QStringLiteral("status 503"));
    EXPECT_TRUE(panel.detailsOpen());
    // A new failure opens closed.
    panel.setTechnicalText(QStringLiteral("status 504"));
    EXPECT_FALSE(panel.detailsOpen());

    // A fresh model, so the kind forced on the first panel plays no part. One setError call fills
    // both the kind, from status 404, and the technical text, in the same form as friendlyErrorRaw
    // gives.
    OstrelFriendlyErrorModel fromError;
    fromError.setError(apiError(404, "not_found", "Not found", QStringLiteral("No such alias")));
    EXPECT_EQ(fromError.effectiveKind(), FriendlyErrorKind::NotFound);
    EXPECT_EQ(fromError.technicalText(), QString::fromUtf8("404 not_found · Not found · No such alias"));
}

}  // namespace
