#pragma once

#include "auth_test_support.h"

#include "features/billing/application/billing_providers.h"
#include "features/call/application/call_providers.h"

#include <billing_client.h>

#include <QUrl>

namespace ostrel::call::test {

using namespace ostrel::auth::test;
using ostrel::testing::waitOrThrow;
using auth::magicLinkSessionProvider;

inline const std::string kCallApi = "/call/api/call/v1";

// A signed-in user of the test back end with the app's providers around the phone line.
class CallBackendTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(backend->callPort(), 0) << "the call server did not report its port";
        billing = std::make_shared<api::BillingClient>(
            backend->baseUrl(), std::shared_ptr<api::HttpClient>(api::createOstrelHttpClient()), 30s);
    }

    std::unique_ptr<core::ProviderContainer> makeCallContainer(std::vector<core::Override> extra = {})
    {
        extra.push_back(billing::billingClientProvider.overrideWithValue(billing));
        return makeContainer(std::move(extra));
    }

    // Signs a new back-end account in; gives its bundle.
    api::MobileAuthBundle signIn(core::ProviderContainer &container, const std::string &name = "caller")
    {
        api::MobileAuthBundle bundle = signedInBundle(name);
        waitOrThrow(container.read(magicLinkSessionProvider)->signIn(bundle));
        return bundle;
    }

    QUrl callUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/call").arg(backend->callPort())); }

    // Requests the call server received for a path under its API.
    json callRequests(const std::string &path) const { return requestsTo(kCallApi + path); }

    // Replaces lists of a user's line on the call server.
    void replaceLine(const QString &email, json data)
    {
        const auto reply = control("PUT", QStringLiteral("/__control/call/data"),
                                   json{{"email", email.toStdString()}, {"data", std::move(data)}});
        ASSERT_EQ(reply.status, 204) << reply.body.toStdString();
    }

    void callFault(const std::string &path, json spec) { fault(kCallApi + path, std::move(spec)); }
    void callAnswer(const std::string &path, int status, const std::string &body, json extra = json::object())
    {
        answer(kCallApi + path, status, body, std::move(extra));
    }

    std::shared_ptr<api::BillingClient> billing;
};

// The code of a CallApiException an outcome failed with, or "" for anything else.
template <typename T>
std::string callCode(const core::detail::Outcome<T> &outcome)
{
    try {
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    } catch (const CallApiException &error) {
        return error.code().toStdString();
    } catch (...) {
    }
    return {};
}

template <typename T>
int callStatus(const core::detail::Outcome<T> &outcome)
{
    try {
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    } catch (const CallApiException &error) {
        return error.status();
    } catch (...) {
    }
    return 0;
}

}  // namespace ostrel::call::test
