#include "problem.h"

#include <limits>

namespace ostrel::api {

namespace {
FieldErrors readFieldErrors(const Json &object)
{
    FieldErrors errors;
    for (const auto &[field, value] : object.items()) {
        QStringList texts;
        if (value.is_array()) {
            for (const auto &element : value)
                texts.append(jsonText(element));
        } else {
            texts.append(jsonText(value));
        }
        errors.emplace_back(QString::fromStdString(field), std::move(texts));
    }
    return errors;
}
}  // namespace

Problem Problem::fromJson(const Json &object)
{
    if (!object.is_object())
        throw JsonReadError(std::string("a problem must be a JSON object, not ") + object.type_name());
    Problem problem;
    problem.type = readText(object, "type").value_or(QStringLiteral("about:blank"));
    problem.message = readText(object, "title").value_or(QStringLiteral("Error"));
    const qint64 status = readInteger(object, "status").value_or(500);
    if (status < std::numeric_limits<int>::min() || status > std::numeric_limits<int>::max())
        throw JsonReadError("\"status\" is out of range");
    problem.status = static_cast<int>(status);
    problem.code = readText(object, "code").value_or(QStringLiteral("internal"));
    problem.detail = readText(object, "detail");
    problem.instance = readText(object, "instance");

    if (const auto it = object.find("sessions"); it != object.end() && it->is_array()) {
        std::vector<Json> sessions;
        for (const auto &element : *it) {
            if (element.is_object())
                sessions.push_back(element);
        }
        problem.sessions = std::move(sessions);
    }

    auto errors = object.find("errors");
    if (errors == object.end() || errors->is_null())
        errors = object.find("fields");
    if (errors != object.end() && errors->is_object())
        problem.fieldErrors = readFieldErrors(*errors);

    problem.raw = object;
    return problem;
}

std::optional<QString> Problem::userMessage() const
{
    if (fieldErrors) {
        for (const auto &[field, texts] : *fieldErrors) {
            if (!texts.isEmpty())
                return texts.first();
        }
    }
    return detail;
}

std::optional<QStringList> Problem::fieldErrorsFor(const QString &field) const
{
    if (fieldErrors) {
        for (const auto &[name, texts] : *fieldErrors) {
            if (name == field)
                return texts;
        }
    }
    return std::nullopt;
}

QString Problem::toString() const
{
    return QStringLiteral("Problem(%1 %2: %3)").arg(code, QString::number(status), message);
}

}  // namespace ostrel::api
