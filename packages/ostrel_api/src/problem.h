#pragma once

#include "util/json_read.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace ostrel::api {

// Validation errors per input field, in the order the server gave them.
using FieldErrors = std::vector<std::pair<QString, QStringList>>;

// The problem-details record of a back-end error.
struct Problem {
    QString type = QStringLiteral("about:blank");
    QString message;
    int status = 500;
    QString code = QStringLiteral("internal");
    std::optional<QString> detail;
    std::optional<QString> instance;
    std::optional<std::vector<Json>> sessions;
    std::optional<FieldErrors> fieldErrors;
    Json raw = Json::object();  // the error body as received; empty when built in code

    // Reads an error body. Missing or null members take their defaults; a member of the
    // wrong kind throws JsonReadError.
    static Problem fromJson(const Json &object);

    // The first text of the first non-empty field-error list, else the detail.
    std::optional<QString> userMessage() const;
    // The field errors of one field, when there are any.
    std::optional<QStringList> fieldErrorsFor(const QString &field) const;

    // "Problem(code status: message)"
    QString toString() const;
};

}  // namespace ostrel::api
