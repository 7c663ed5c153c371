/*
 * Paints a fixed 300 x 60 picture in the theme's colours and paints it again when the tokens
 * change. Once QML has completed the item, it looks up its attached theme and ties the token
 * signal to update(). paint() reads the tokens afresh, so no colour is kept between paints. Later
 * shapes lie over earlier ones, which puts the end mark on top of the strands' ends.
 */
#include "ui/ostrel/widgets/ostrel_ribbon.h"

#include "ui/ostrel/primitives/ostrel_theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ostrel::ui {

namespace {
QColor at(QRgb rgba, qreal opacity)
{
    QColor c = QColor::fromRgba(rgba);
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}
}  // namespace

OstrelRibbon::OstrelRibbon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(300, 60);
    setWidth(300);
    setHeight(60);
}

void OstrelRibbon::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    m_theme = qobject_cast<OstrelTheme *>(qmlAttachedPropertiesObject<OstrelTheme>(this, true));
    if (m_theme)
        connect(m_theme, &OstrelTheme::tokensChanged, this, [this] { update(); });
}

void OstrelRibbon::paint(QPainter *painter)
{
    QPainter &p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    // Before completion, or once the theme is gone, the pointer is null and the toolkit's current
    // tokens serve instead.
    const OstrelTokens &tk = m_theme ? m_theme->tokens() : OstrelToolkitTheme::instance()->current();
    const qreal w = 300;
    const qreal h = 60;

    // 1. The start dot and its ring.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(tk.ink));
    p.drawEllipse(QPointF(16, h / 2), 5, 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(at(tk.ink, 0.3), 1));
    p.drawEllipse(QPointF(16, h / 2), 11, 11);

    // The two curves meet at (165, 30). The main strand's control points, (99, 10.8) and (231,
    // 49.2), mirror each other about that point, so the slopes agree there and the join has no
    // kink.
    auto strand = [&](QPointF c1, QPointF c2) {
        QPainterPath path(QPointF(26, h / 2));
        path.quadTo(c1, QPointF(0.55 * w, h / 2));
        path.quadTo(c2, QPointF(w - 24, h / 2));
        return path;
    };
    // 2. The main strand.
    QLinearGradient main(QPointF(0, 0), QPointF(w, 0));
    // The stops span the full width, not the strand: it starts at x = 26, about 9 % along, where
    // the accent has already faded in to about 0.39.
    main.setColorAt(0.0, at(kAccent, 0));
    main.setColorAt(0.2, at(kAccent, 0.9));
    main.setColorAt(0.7, QColor::fromRgba(kAccent2));
    main.setColorAt(1.0, QColor::fromRgba(tk.ok));
    p.strokePath(strand(QPointF(0.33 * w, 0.18 * h), QPointF(0.77 * w, 0.82 * h)),
                 QPen(QBrush(main), 2.4, Qt::SolidLine, Qt::RoundCap));
    // 3. The echo strand, its control points mirrored.
    QLinearGradient echo(QPointF(0, 0), QPointF(w, 0));
    echo.setColorAt(0.0, at(kAccent, 0));
    echo.setColorAt(0.5, at(kAccent, 0.35));
    echo.setColorAt(1.0, at(tk.ok, 0.15));
    p.strokePath(strand(QPointF(0.33 * w, 0.82 * h), QPointF(0.77 * w, 0.18 * h)),
                 QPen(QBrush(echo), 1.2, Qt::SolidLine, Qt::RoundCap));
    // 4. The nodes.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kAccent2));
    p.drawEllipse(QPointF(0.33 * w, 0.32 * h), 1.5, 1.5);
    p.setBrush(QColor::fromRgba(kAccent));
    p.drawEllipse(QPointF(0.55 * w, h / 2), 1.5, 1.5);
    p.setBrush(QColor::fromRgba(kAccent2));
    p.drawEllipse(QPointF(0.73 * w, 0.38 * h), 1.5, 1.5);
    // 5. The end mark.
    const QRectF mark(w - 32, h / 2 - 8, 16, 16);
    p.fillRect(mark, at(tk.ok, 0.18));
    p.setPen(QPen(QColor::fromRgba(tk.ok), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(tk.ok));
    p.drawEllipse(QPointF(w - 24, h / 2), 2.5, 2.5);
}

}  // namespace ostrel::ui
