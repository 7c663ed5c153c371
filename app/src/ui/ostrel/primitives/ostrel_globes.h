#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace ostrel::ui {

// The four globe emoji (🌍 🌎 🌏 🌐) are in neither of the app's faces: they are painted as
// art here. Paints `text` into the square `em` when it is one of them and says whether it did.
bool paintGlobeEmoji(QPainter &painter, const QString &text, const QRectF &em);
bool isGlobeEmoji(const QString &text);

}  // namespace ostrel::ui
