#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace ostrel::mail {

// How many characters of whole lines the message view lays out as one text.
inline constexpr qsizetype kMailBodyPieceLength = 2000;
// The longest line laid out as one text: a paragraph is cut only past this, so that even a
// body without a single break wraps within a frame.
inline constexpr qsizetype kMailBodyRunLength = 8000;

// Where the view may cut the start of a long line: the length of the run's lines as the view
// wraps them, all but the last (which the run's end may have cut short); 0 for one line.
using MailLineCut = std::function<qsizetype(QStringView run)>;

// A body's plain text in pieces, in order, for a view that lays out only the pieces on screen.
// A piece is the whole lines that fit in `most` characters, or one longer line, whole up to
// `longest`; the cut stands for the line break it replaces, so the pieces show the text as it
// breaks. Only a line longer than `longest` is cut: where `cut` says one of the view's lines
// ends within the bound, else after its last blank that fits, else at the bound, moved back
// so as not to split a surrogate pair. Linear in the length of the text.
QStringList mailBodyPieces(const QString &text, qsizetype most = kMailBodyPieceLength,
                           qsizetype longest = kMailBodyRunLength, const MailLineCut &cut = {});
// Whether the text has a line longer than `longest`, which only a width and a font cut well.
bool mailBodyHasLongLine(const QString &text, qsizetype longest = kMailBodyRunLength);

}  // namespace ostrel::mail
