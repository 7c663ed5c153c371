/*
 * Reads a typed dollar amount digit by digit, settling sign and length first so that the loop
 * cannot overflow.
 */
#include "features/agents/domain/agent_cap.h"

namespace ostrel::agents {

std::optional<qint64> agentCapCents(const QString &typed)
{
    const QString text = typed.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    const qsizetype digits = text.size() - at;
    // Leading zeros count as digits, so "0000000025" is refused.
    if (digits < 1 || digits > kMaxCapDigits)
        return std::nullopt;
    qint64 dollars = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        dollars = dollars * 10 + (c - u'0');
    }
    // "-0" passes as 0, while "-5" gives nothing.
    if (negative && dollars > 0)
        return std::nullopt;
    return dollars * 100;
}

}  // namespace ostrel::agents
