#include "features/mail/domain/mail_body_pieces.h"

namespace ostrel::mail {

QStringList mailBodyPieces(const QString &text, qsizetype most)
{
    QStringList pieces;
    qsizetype at = 0;
    while (at < text.size()) {
        if (text.size() - at <= most) {
            pieces.append(text.mid(at));
            break;
        }
        // Within the window only: a search back past it would make the whole walk quadratic.
        const qsizetype lineBreak = QStringView(text).mid(at, most + 1).lastIndexOf(QLatin1Char('\n'));
        if (lineBreak >= 0) {
            pieces.append(text.mid(at, lineBreak));
            at += lineBreak + 1;
            continue;
        }
        qsizetype end = at + most;
        while (end > at && !text[end - 1].isSpace())
            --end;
        if (end == at) {
            end = at + most;
            if (text[end - 1].isHighSurrogate() && end - 1 > at)
                --end;
        }
        pieces.append(text.mid(at, end - at));
        at = end;
    }
    return pieces;
}

}  // namespace ostrel::mail
