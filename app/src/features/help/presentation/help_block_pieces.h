#pragma once

#include "features/help/domain/help_markdown.h"

#include <QFont>
#include <QList>

namespace ostrel::help {

// Text of a block longer than this is drawn in pieces: one rich text item over the whole of a
// long paragraph is made and laid out on the window's thread at once.
inline constexpr qsizetype kHelpPieceFromChars = 3000;
inline constexpr int kHelpPieceLines = 24;

// The spans of a block cut into pieces of at most `lines` lines as `font` wraps them at `width`
// (words kept whole, as the page's text wraps them). Each piece ends where one of those lines
// ends and holds a line break where each of its own lines ends, so that pieces stacked without
// a gap read as the one text: no line of a piece is shorter than the author's text made it.
// Bold spans are laid out in the semibold the page draws them in. One piece, the spans as
// they are, for a text that fits in `lines` lines or for no width.
QList<HelpSpans> helpBlockPieces(const HelpSpans &spans, const QFont &font, qreal width, int lines = kHelpPieceLines);

}  // namespace ostrel::help
