/*
 * Turns the body of a failed drive answer into a Problem. The text is brought to UTF-8, parsed if
 * possible and tried against one JSON shape after another; the first match returns, so the order
 * of the checks decides which code and message the caller sees. A body that fits neither shape
 * still gives a Problem built from the HTTP status.
 */
#include "drive_problem.h"

#include "api_request_core.h"
#include "util/json_parse.h"

namespace ostrel::api {

Problem problemFromResponse(int status, const QString &bodyText) { return problemFromUtf8Body(status, bodyText.toUtf8()); }

Problem problemFromUtf8Body(int status, const QByteArray &bodyText)
{
    std::optional<Json> body;
    if (!bodyText.isEmpty())
        body = parseJsonOrNone(bodyText);

    if (body && body->is_object()) {
        const auto code = body->find("code");
        if (code != body->end() && code->is_string()) {
            Json copy = *body;
            // A non-null status in the body wins over the HTTP one: with HTTP 500, {"code": "x"}
            // is read as 500, while {"code": "x", "status": 409} keeps 409.
            if (!copy.contains("status") || copy["status"].is_null())
                copy["status"] = status;
            return Problem::fromJson(copy);
        }
        const auto error = body->find("error");
        if (error != body->end() && error->is_object()) {
            Problem problem = fallbackProblem(status);
            const auto message = error->find("message");
            if (message != error->end() && !message->is_null()) {
                problem.detail = jsonText(*message);
                // A value of another kind reaches detail as text but leaves message at its
                // fallback: "message": 5 with status 400 keeps "HTTP 400".
                if (message->is_string())
                    problem.message = *problem.detail;
            }
            const auto errorCode = error->find("code");
            if (errorCode != error->end() && errorCode->is_string())
                problem.code = jsonText(*errorCode);
            const auto details = error->find("details");
            if (details != error->end() && details->is_object()) {
                FieldErrors fields;
                for (const auto &[key, value] : details->items()) {
                    QStringList texts;
                    // {"name": ["a", "b"], "size": "c"} gives name two texts and size one.
                    if (value.is_array()) {
                        for (const auto &item : value)
                            texts.append(jsonText(item));
                    } else {
                        texts.append(jsonText(value));
                    }
                    fields.emplace_back(QString::fromStdString(key), std::move(texts));
                }
                problem.fieldErrors = std::move(fields);
            }
            return problem;
        }
    }

    Problem problem = fallbackProblem(status);
    // An "error" object has already returned above, so a 413 that carries one does not get this
    // code.
    if (status == 413)
        problem.code = QStringLiteral("drive.too_large");
    return problem;
}

}  // namespace ostrel::api
