#pragma once

#include <QString>
#include <QStringList>

namespace ostrel::mail {

// The longest piece of a body that the message view lays out as one text: a run this long
// without a break opportunity still wraps within a frame.
inline constexpr qsizetype kMailBodyPieceLength = 2000;

// A body's plain text in pieces of at most `most` characters, in order, for a view that lays
// out only the pieces on screen. A piece ends before the last line break that fits (the cut
// stands for that break), else after the last blank that fits, else at the bound, moved back
// so as not to split a surrogate pair. Linear in the length of the text.
QStringList mailBodyPieces(const QString &text, qsizetype most = kMailBodyPieceLength);

}  // namespace ostrel::mail
