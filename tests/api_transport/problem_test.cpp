/*
 * Checks how answers of the server turn into values and errors: reading a Problem from JSON, the
 * printed forms of the exceptions, and the api_call helpers for bodies, addresses and headers.
 * Larger groups of inputs sit in tables, with SCOPED_TRACE naming the failing input. The two body
 * helpers treat bad input differently: problemFromAnswer falls back to a generic "HTTP <status>"
 * problem, while jsonObjectFromAnswer throws an OstrelTransportException. An empty body is no
 * error for the latter and gives an empty object.
 */
#include "api_call.h"
#include "exceptions.h"
#include "problem.h"

#include <gtest/gtest.h>

using namespace ostrel::api;

namespace {
// The text must be valid JSON, since parsing comes first; the tests that expect JsonReadError are
// about wrong kinds of values, not broken syntax.
Problem read(const char *json) { return Problem::fromJson(Json::parse(json)); }

QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out.append(QString::fromUtf8(item));
    return out;
}
}  // namespace

TEST(ProblemTest, EmptyObjectTakesEveryDefault)
{
    const Problem p = read("{}");
    EXPECT_EQ(p.type, "about:blank");
    EXPECT_EQ(p.message, "Error");
    EXPECT_EQ(p.status, 500);
    EXPECT_EQ(p.code, "internal");
    // Optional members stay unset when missing, while type, message, status and code have a
    // default.
    EXPECT_FALSE(p.detail);
    EXPECT_FALSE(p.instance);
    EXPECT_FALSE(p.sessions);
    EXPECT_FALSE(p.fieldErrors);
    EXPECT_FALSE(p.userMessage());
    EXPECT_EQ(p.toString(), "Problem(internal 500: Error)");
}

TEST(ProblemTest, ReadsEveryMemberAndKeepsTheBody)
{
    // The title member ends up in message. The additional members reason, zeta and alpha are
    // looked for in raw.
    const Problem p = read(R"({"type":"urn:t","title":"Nope","status":403,"code":"access.denied",
        "detail":"d","instance":"/x/1","reason":"frozen","zeta":1,"alpha":2.0})");
    EXPECT_EQ(p.type, "urn:t");
    EXPECT_EQ(p.message, "Nope");
    EXPECT_EQ(p.status, 403);
    EXPECT_EQ(p.code, "access.denied");
    EXPECT_EQ(p.detail, "d");
    EXPECT_EQ(p.instance, "/x/1");
    EXPECT_EQ(p.raw["reason"], "frozen");
    // Member order and integer against real survive in the raw body.
    EXPECT_EQ(p.raw.dump(), R"({"type":"urn:t","title":"Nope","status":403,"code":"access.denied","detail":"d","instance":"/x/1","reason":"frozen","zeta":1,"alpha":2.0})");
    EXPECT_EQ(p.toString(), "Problem(access.denied 403: Nope)");
}

// The fraction is cut off, not rounded, so 404.9 gives 404. A null counts as missing and gives the
// default 500. Digits in quotes are not converted, and 1e300, which no integer type can hold, is
// an error too.
TEST(ProblemTest, StatusIsTheIntegerPartOfAnyNumber)
{
    EXPECT_EQ(read(R"({"status":404.9})").status, 404);
    EXPECT_EQ(read(R"({"status":null})").status, 500);
    EXPECT_THROW(read(R"({"status":"404"})"), JsonReadError);
    EXPECT_THROW(read(R"({"status":1e300})"), JsonReadError);
}

TEST(ProblemTest, WrongKindsOfTextMembersFail)
{
    for (const char *json : {R"({"type":1})", R"({"title":true})", R"({"code":[]})", R"({"detail":{}})",
                             R"({"instance":2})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(read(json), JsonReadError);
    }
    // Null is the one wrong kind that is accepted: it acts like a missing member, so the default
    // title appears.
    EXPECT_EQ(read(R"({"title":null,"detail":null})").message, "Error");
}

TEST(ProblemTest, FieldErrors)
{
    struct Case {
        const char *json;
        // No value means that no map of fields was found, which is different from a map whose
        // lists are empty.
        std::optional<FieldErrors> fields;
        // The first message in entry order. A field with an empty list is passed over, so "a":[]
        // followed by "b":["x"] gives "x" although a detail exists; detail is used only when no
        // field has a message.
        std::optional<QString> userMessage;
    };
    // A single value is treated as a list of one, and entries that are not text appear as their
    // JSON text, such as 1.5 or null. The fields member is used when errors is missing or null,
    // but an errors member of the wrong kind, such as an array, does not fall back to it.
    const Case cases[] = {
        {R"({"errors":{"email":["taken","too short"]}})", FieldErrors{{"email", list({"taken", "too short"})}}, "taken"},
        {R"({"errors":{"email":"taken"}})", FieldErrors{{"email", list({"taken"})}}, "taken"},
        {R"({"errors":{"a":null}})", FieldErrors{{"a", list({"null"})}}, "null"},
        {R"({"errors":{"a":[1,true,null,1.5]}})", FieldErrors{{"a", list({"1", "true", "null", "1.5"})}}, "1"},
        {R"({"errors":{"a":[],"b":["x"]},"detail":"d"})", FieldErrors{{"a", {}}, {"b", list({"x"})}}, "x"},
        {R"({"errors":{"a":[]},"detail":"d"})", FieldErrors{{"a", {}}}, "d"},
        {R"({"errors":null,"fields":{"name":["required"]}})", FieldErrors{{"name", list({"required"})}}, "required"},
        {R"({"fields":{"name":["required"]}})", FieldErrors{{"name", list({"required"})}}, "required"},
        {R"({"errors":["x"],"fields":{"name":["required"]},"detail":"d"})", std::nullopt, "d"},
        {R"({"errors":"bad"})", std::nullopt, std::nullopt},
        // Entry order is the server's, not alphabetical.
        {R"({"errors":{"z":["last"],"a":["first"]}})", FieldErrors{{"z", list({"last"})}, {"a", list({"first"})}}, "last"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const Problem p = read(c.json);
        EXPECT_EQ(p.fieldErrors, c.fields);
        EXPECT_EQ(p.userMessage(), c.userMessage);
    }
}

// Entries that are not objects are dropped without an error, leaving two of the four here in their
// order. An object in place of the array leaves sessions unset.
TEST(ProblemTest, SessionsKeepOnlyObjects)
{
    const Problem p = read(R"({"sessions":[{"id":1},3,"x",{"id":2}]})");
    ASSERT_TRUE(p.sessions);
    ASSERT_EQ(p.sessions->size(), 2u);
    EXPECT_EQ((*p.sessions)[0]["id"], 1);
    EXPECT_FALSE(read(R"({"sessions":{"id":1}})").sessions);
}

TEST(ProblemTest, BuiltInCodeHasAnEmptyBody)
{
    // Designated initialisers must follow the order in which the members are declared. Members not
    // named keep their defaults, and for raw that is an empty object, not null.
    Problem p{.message = "Unauthorized", .status = 401, .code = "unauthorized"};
    EXPECT_EQ(p.type, "about:blank");
    EXPECT_TRUE(p.raw.is_object());
    EXPECT_TRUE(p.raw.empty());
}

TEST(ExceptionsTest, PrintedForms)
{
    const OstrelApiException api(Problem{.message = "Unauthorized", .status = 401, .code = "unauthorized"});
    EXPECT_EQ(api.toString(), "OstrelApiException(unauthorized: Unauthorized)");
    EXPECT_STREQ(api.what(), "OstrelApiException(unauthorized: Unauthorized)");
    EXPECT_EQ(api.status(), 401);

    // The cause stays available through cause(), but its text must not show up in either printed
    // form.
    const OstrelTransportException transport(QStringLiteral("timeout contacting Call"),
                                             std::make_exception_ptr(std::runtime_error("secret cause")));
    EXPECT_EQ(transport.toString(), "OstrelTransportException(timeout contacting Call)");
    EXPECT_STREQ(transport.what(), "OstrelTransportException(timeout contacting Call)");
    EXPECT_TRUE(transport.cause());

    // Texts that look like placeholders stay as they are.
    const OstrelApiException odd(Problem{.message = "%2 and %1", .status = 400, .code = "%1"});
    // Chained QString::arg calls would replace the %1 brought in by the code with the message.
    // Both texts have to be inserted without being searched for markers again.
    EXPECT_EQ(odd.toString(), "OstrelApiException(%1: %2 and %1)");
    EXPECT_EQ(odd.problem().toString(), "Problem(%1 400: %2 and %1)");
}

TEST(ApiCallTest, ProblemFromAnswer)
{
    struct Case {
        int status;
        QByteArray body;
        QString message;
        QString code;
        // Filled with the body text only when the body is valid JSON but not an object, such as
        // [1,2]. For HTML, an empty body or an object with members of the wrong kind it stays
        // unset.
        std::optional<QString> detail;
    };
    const Case cases[] = {
        {401, R"({"title":"Unauthorized","status":401,"code":"unauthorized"})", "Unauthorized", "unauthorized", {}},
        {502, "<html><body>Bad gateway</body></html>", "HTTP 502", "internal", {}},
        {400, R"("oops")", "HTTP 400", "internal", QStringLiteral("\"oops\"")},
        {400, "[1,2]", "HTTP 400", "internal", QStringLiteral("[1,2]")},
        {503, "", "HTTP 503", "internal", {}},
        {422, R"({"status":"422"})", "HTTP 422", "internal", {}},  // a problem of the wrong shape
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        const Problem p = problemFromAnswer(c.status, c.body);
        EXPECT_EQ(p.message, c.message);
        EXPECT_EQ(p.code, c.code);
        EXPECT_EQ(p.detail, c.detail);
        EXPECT_EQ(p.type, "about:blank");
    }
    // Without a usable problem body, the status of the answer is taken over.
    EXPECT_EQ(problemFromAnswer(502, "nope").status, 502);
    EXPECT_TRUE(problemFromAnswer(502, "nope").raw.empty());
    // The status of a problem body is its own, whatever the answer's.
    EXPECT_EQ(problemFromAnswer(400, R"({"status":409})").status, 409);
}

TEST(ApiCallTest, JsonObjectFromAnswer)
{
    // The address carries a user and password so that the expected messages below prove they are
    // left out.
    const QUrl url(QStringLiteral("https://user:pw@api.ostrel.app/api/auth/whoami"));
    EXPECT_EQ(jsonObjectFromAnswer(url, ""), Json::object());
    EXPECT_EQ(jsonObjectFromAnswer(url, R"({"b":1,"a":2})").dump(), R"({"b":1,"a":2})");

    struct Case {
        QByteArray body;
        QString message;
    };
    const Case cases[] = {
        {"not json", "malformed response body from https://api.ostrel.app/api/auth/whoami"},
        {"[1]", "unexpected response shape from https://api.ostrel.app/api/auth/whoami: array"},
        {R"("text")", "unexpected response shape from https://api.ostrel.app/api/auth/whoami: string"},
        {"null", "unexpected response shape from https://api.ostrel.app/api/auth/whoami: null"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        // Caught by hand because the message is compared too. ADD_FAILURE reports a call that
        // returns normally.
        try {
            jsonObjectFromAnswer(url, c.body);
            ADD_FAILURE() << "no exception";
        } catch (const OstrelTransportException &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(ApiCallTest, AddressAndHeaders)
{
    // The path is appended to that of the base, so /api survives; resolving "/auth/whoami" as a
    // relative reference would replace it. Slashes at the end of the base are dropped, however
    // many, so the joint has exactly one.
    EXPECT_EQ(apiUrl(QUrl("https://api.ostrel.app/api"), "/auth/whoami").toString(), "https://api.ostrel.app/api/auth/whoami");
    EXPECT_EQ(apiUrl(QUrl("https://api.ostrel.app/api//"), "/auth/whoami").toString(), "https://api.ostrel.app/api/auth/whoami");
    EXPECT_EQ(apiUrl(QUrl("http://127.0.0.1:8080/"), "/auth/x").toString(), "http://127.0.0.1:8080/auth/x");

    const HttpHeaders plain = jsonHeaders();
    EXPECT_EQ(plain, (HttpHeaders{{"Content-Type", "application/json"}, {"Accept", "application/json"}}));
    const HttpHeaders bearer = jsonHeaders(QStringLiteral("tok"));
    // A token adds one Authorization header behind the two fixed ones; without a token there is
    // none.
    EXPECT_EQ(bearer.size(), 3);
    EXPECT_EQ(bearer.last(), (QPair<QByteArray, QByteArray>{"Authorization", "Bearer tok"}));
}
