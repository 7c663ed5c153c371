#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace ostrel::api {

// A regular expression that the server sends (the affiliate share's source rule), evaluated
// without backtracking: a search takes time proportional to the text's length times the
// pattern's size, whatever the pattern. The syntax is the common core of JavaScript patterns,
// read code unit by code unit and case-sensitive: literals and escapes, ".", classes with
// ranges and \d \w \s \D \W \S, groups "(...)" and "(?:...)", "|", the quantifiers * + ?
// {n} {n,} {n,m} (lazy forms accepted; they find the same matches), the anchors ^ and $
// (whole text only) and \b \B. Back-references and look-arounds are refused.
class SafePattern {
public:
    // Nothing when the pattern is malformed, uses syntax we do not evaluate, or would grow
    // beyond a few thousand steps.
    static std::optional<SafePattern> compile(const QString &pattern);

    // Whether the pattern matches anywhere in the text.
    bool search(QStringView text) const;

    struct Program;

private:
    explicit SafePattern(std::shared_ptr<const Program> program) : program_(std::move(program)) {}
    std::shared_ptr<const Program> program_;
};

}  // namespace ostrel::api
