#pragma once

#include <QStringList>

#include <functional>

class QQuickWindow;

namespace ostrel::ui {

// The faces that a window's text is laid out in, each as QFont::toString() without letter or
// word spacing, sorted and without repeats: those of its text items and those its painted
// widgets draw with.
QStringList shownFaces(QQuickWindow &window);

// Builds the font engine of each face listed (as above, at most 32), so that the first text
// laid out in it finds the engine ready; `between` runs after each one. The shipped fonts
// must be registered first: a face built before would keep the stand-in family. Entries that
// are no face description are skipped. Gives the number of faces built.
int prepareFaces(const QStringList &faces, const std::function<void()> &between = {});

}  // namespace ostrel::ui
