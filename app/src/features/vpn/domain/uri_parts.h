#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace ostrel::vpn {

// A server link split the way share links are written, not the way QUrl reads them: the
// user info stays percent-encoded, the host is lower-cased and loses the brackets of an IPv6
// literal, query values are form values ("+" is a blank) and of a key given twice the first
// counts. Pure; no state.
struct UriParts {
    QString scheme;
    std::optional<QString> userInfo;  // as written; none without "@"
    QString host;
    std::optional<int> port;          // none when the link gives none
    QList<QPair<QString, QString>> query;  // decoded, in order
    QString fragment;                 // as written, without "#"

    // The decoded value of the first occurrence of `key`; none when the key is absent.
    std::optional<QString> queryValue(const QString &key) const;
    // The value of the first of `keys` that occurs in the query, even when its value is empty.
    std::optional<QString> firstPresent(std::initializer_list<QString> keys) const;
};

// Splits "scheme://[userinfo@]host[:port][/path][?query][#fragment]". None for text that is
// not of that shape: no "://", blanks or control characters, an unclosed "[", a port that is
// not a decimal number up to 65535.
std::optional<UriParts> splitUri(const QString &link);

// Percent escapes decoded as UTF-8; none when an escape is malformed or the bytes are not
// UTF-8.
std::optional<QString> percentDecode(const QString &text);

// A query component: "+" as a blank, then percent escapes; a malformed escape stays as written.
QString formDecode(const QString &text);

}  // namespace ostrel::vpn
