// libFuzzer over the plain text of bodies and the custom alias rules: no crash, no hang, and
// what they give keeps its promises: text trimmed, no run of three line breaks, and an accepted
// name only of the allowed characters and lengths.
#include "features/mail/application/custom_alias_rules.h"
#include "features/mail/domain/mail_body_text.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString plain = ostrel::mail::mailBodyText(text);
    if (plain != plain.trimmed())
        std::abort();
    if (plain.contains(QStringLiteral("\n\n\n")))
        std::abort();

    const QString name = ostrel::mail::normalizeCustomAlias(text);
    ostrel::api::MailCustomNameRules rules;
    rules.reservedNames = {QStringLiteral("admin")};
    rules.reservedSubstrings = {QStringLiteral("ostrel")};
    const auto problem = ostrel::mail::customAliasProblem(name, rules);
    if (!problem) {
        // An accepted name is of the character set, within the lengths, and not a random shape.
        for (const QChar c : name) {
            if (!(c.isDigit() || (c >= u'a' && c <= u'z') || c == u'.' || c == u'_' || c == u'-'))
                std::abort();
        }
        if (name.size() < 3 || name.size() > 32 || ostrel::mail::looksGeneratedAlias(name))
            std::abort();
    }
    return 0;
}
