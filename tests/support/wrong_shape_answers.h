#pragma once

#include "test_backend.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ostrel::testing {

// A back-end fault (the JSON of POST /__control/faults, without "path") and what the page that
// loads through it says.
struct SaidFailure {
    std::string name;
    nlohmann::json fault;
    QString said;
};

inline const QString kUnreadableAnswerText =
    QStringLiteral("The server sent an answer the app couldn't read. Try again later.");

// A 200 answer with this JSON body.
inline nlohmann::json answerOf(const std::string &body)
{
    return {{"mode", "status"}, {"status", 200}, {"body", body}, {"contentType", "application/json"}};
}

// The answers of the wrong shape a list page must call unreadable rather than show as no
// rows: its list as an object, an item without its id, a number member sent as a text, and an
// empty 200.
inline std::vector<SaidFailure> wrongShapeFailures(const std::string &listAsObject, const std::string &missingId,
                                                   const std::string &numberAsString)
{
    return {
        {"a list as an object", answerOf(listAsObject), kUnreadableAnswerText},
        {"a missing id", answerOf(missingId), kUnreadableAnswerText},
        {"a number as a string", answerOf(numberAsString), kUnreadableAnswerText},
        {"an empty 200", answerOf(""), kUnreadableAnswerText},
    };
}

// The refusals and faults a list page must word as what they are.
inline std::vector<SaidFailure> refusedAnswerFailures()
{
    return {
        {"404", {{"mode", "status"}, {"status", 404}, {"body", "{}"}}, QStringLiteral("We couldn't find that. It may have been removed.")},
        {"503", {{"mode", "status"}, {"status", 503}, {"body", "{}"}},
         QStringLiteral("Something went wrong on our side. Please try again later.")},
        {"a 9 MiB answer", {{"mode", "big_body"}, {"bytes", 9 << 20}, {"contentType", "application/json"}},
         QStringLiteral("The answer was too large to show. Try again later.")},
    };
}

// Both, for one list.
inline std::vector<SaidFailure> listLoadFailures(const std::string &listAsObject, const std::string &missingId,
                                                 const std::string &numberAsString)
{
    std::vector<SaidFailure> all = wrongShapeFailures(listAsObject, missingId, numberAsString);
    for (SaidFailure &refused : refusedAnswerFailures())
        all.push_back(std::move(refused));
    return all;
}

// Clears the back end's faults and arms the failure's on GET `path` alone.
inline bool armOnGet(TestBackend &backend, const SaidFailure &failure, const std::string &path)
{
    backend.clearFaults();
    nlohmann::json fault = failure.fault;
    fault["path"] = path;
    fault["method"] = "GET";
    return backend.addFault(fault) >= 0;
}

}  // namespace ostrel::testing
