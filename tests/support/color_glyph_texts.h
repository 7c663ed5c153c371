#pragma once

#include "ui/ostrel/primitives/ostrel_emoji.h"

#include <QQuickItem>
#include <QStringList>

namespace ostrel::testing {

// The texts of the visible text controls under `root` that hold a character only a colour font
// draws (each shows a blank or an empty box): flags and emoji belong in the painted components.
inline QStringList colorGlyphTexts(QQuickItem *root)
{
    QStringList found;
    if (!root || !root->isVisible())
        return found;
    if (root->inherits("QQuickText") || root->inherits("QQuickTextEdit") || root->inherits("QQuickTextInput")) {
        const QString text = root->property("text").toString();
        if (ui::containsColorGlyph(text))
            found.append(root->objectName() + QStringLiteral(": ") + text);
    }
    for (QQuickItem *child : root->childItems())
        found += colorGlyphTexts(child);
    return found;
}

}  // namespace ostrel::testing
