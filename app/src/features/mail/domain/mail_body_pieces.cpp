/*
 * Splits a message body into pieces for lazy layout and tells whether a body has a line that needs
 * cutting. The walk takes the cheapest cut that applies and moves on past it.
 */
#include "features/mail/domain/mail_body_pieces.h"

namespace ostrel::mail {

QStringList mailBodyPieces(const QString &text, qsizetype most, qsizetype longest, const MailLineCut &cut)
{
    QStringList pieces;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype rest = text.size() - at;
        if (rest <= most) {
            pieces.append(text.mid(at));
            break;
        }
        // Within the windows only: a search past them would make the whole walk quadratic.
        qsizetype lineBreak = QStringView(text).mid(at, most + 1).lastIndexOf(QLatin1Char('\n'));
        if (lineBreak < 0)
            lineBreak = QStringView(text).mid(at, longest + 1).indexOf(QLatin1Char('\n'), most + 1);
        if (lineBreak >= 0) {
            pieces.append(text.mid(at, lineBreak));
            at += lineBreak + 1;
            continue;
        }
        if (rest <= longest) {
            pieces.append(text.mid(at));
            break;
        }
        qsizetype end = at + longest;
        if (const qsizetype lines = cut ? cut(QStringView(text).mid(at, longest)) : 0; lines > 0 && lines <= longest) {
            pieces.append(text.mid(at, lines));
            at += lines;
            continue;
        }
        // The blank stays at the end of its piece, so no character is lost at such a cut.
        while (end > at && !text[end - 1].isSpace())
            --end;
        if (end == at) {
            end = at + longest;
            // Stepping back is skipped when it would leave an empty piece, since the walk would
            // then never advance.
            if (text[end - 1].isHighSurrogate() && end - 1 > at)
                --end;
        }
        pieces.append(text.mid(at, end - at));
        at = end;
    }
    return pieces;
}

bool mailBodyHasLongLine(const QString &text, qsizetype longest)
{
    qsizetype lineStart = 0;
    // Runs one step past the text, so that a last line without a break is measured too.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == QLatin1Char('\n')) {
            if (i - lineStart > longest)
                return true;
            lineStart = i + 1;
        }
    }
    return false;
}

}  // namespace ostrel::mail
