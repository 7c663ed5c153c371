#pragma once

#include "problem.h"

#include <QByteArray>
#include <QString>

namespace ostrel::api {

// The drive's reading of an error answer, shared by the drive and drive-peer clients; the
// first rule that matches wins:
// 1. a non-empty text is parsed as JSON (a parse failure, or nesting deeper than
//    kMaxJsonDepth, counts as no JSON);
// 2. an object whose "code" is a text is read by Problem::fromJson from a copy whose missing
//    (or null) "status" is set to the HTTP status; the copy is the raw map. A member of the
//    wrong kind throws JsonReadError;
// 3. an object whose "error" is an object: "about:blank", error."message" (else "HTTP <status>"),
//    the status, error."code" (else "internal"), detail error."message", field errors from
//    error."details";
// 4. otherwise "HTTP <status>" with code "drive.too_large" for 413 and "internal" else.
Problem problemFromResponse(int status, const QString &bodyText);
// The same of a body in UTF-8.
Problem problemFromUtf8Body(int status, const QByteArray &body);

}  // namespace ostrel::api
