#pragma once

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QTransform>
#include <QVariantList>

namespace ostrel::esim {

// The painters of the eSIM screens: a destination's landmark scene, a dashed outline and the
// usage sparkline. Each is a function on a QPainter (tested against golden images) and a
// QQuickPaintedItem that QML places.

enum class EsimArtKind { rect, poly, circle, ring, line, oval, quad, curve };
enum class EsimArtInk { main, hole, accent, dim };

struct EsimArtShape {
    EsimArtKind kind = EsimArtKind::rect;
    double x = 0, y = 0, w = 0, h = 0, r = 0;
    QList<double> points;  // x and y alternating
    EsimArtInk ink = EsimArtInk::main;
};

struct EsimLandmark {
    QList<EsimArtShape> shapes;
    bool accent = false;
    double skew = 0;  // 0: upright
};

struct EsimSceneColors {
    QColor surface, surface2, ink, muted, accent, success;
};

// The horizontal skew by minus `skew` around the middle of the horizon (167, 118).
QTransform esimSceneSkew(double skew);
// On a 334 by 150 design canvas scaled to `size`: sky, sun, clouds, ground, landmark, horizon.
void paintEsimScene(QPainter &painter, const QSizeF &size, const EsimSceneColors &colors, const EsimLandmark &landmark);

// Dashes of 4 every 7 along an edge of `length`, the last one cut at the end.
QList<QPair<double, double>> esimDashes(double length);
void paintEsimDashedBox(QPainter &painter, const QSizeF &size, const QColor &color);

// The sparkline's points on `size`: the lowest value 1 above the bottom, the highest 1 below
// the top; a lone value in the middle.
QList<QPointF> esimSparklinePoints(const QList<double> &values, const QSizeF &size);
void paintEsimSparkline(QPainter &painter, const QSizeF &size, const QList<double> &values, const QColor &line,
                        const QColor &fill, const QColor &baseline);

// A landmark given from QML as a list of shape maps {kind, x, y, w, h, r, points, ink}.
EsimLandmark esimLandmarkFromVariant(const QVariantList &shapes, bool accent, double skew);

class EsimScenePainterItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QVariantList shapes MEMBER m_shapes NOTIFY changed)
    Q_PROPERTY(bool accentLandmark MEMBER m_accent NOTIFY changed)
    Q_PROPERTY(double skew MEMBER m_skew NOTIFY changed)
    Q_PROPERTY(QColor surface MEMBER m_surface NOTIFY changed)
    Q_PROPERTY(QColor surface2 MEMBER m_surface2 NOTIFY changed)
    Q_PROPERTY(QColor ink MEMBER m_ink NOTIFY changed)
    Q_PROPERTY(QColor muted MEMBER m_muted NOTIFY changed)
    Q_PROPERTY(QColor accent MEMBER m_accentColor NOTIFY changed)
    Q_PROPERTY(QColor success MEMBER m_success NOTIFY changed)

public:
    explicit EsimScenePainterItem(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QVariantList m_shapes;
    bool m_accent = false;
    double m_skew = 0;
    QColor m_surface, m_surface2, m_ink, m_muted, m_accentColor, m_success;
};

class EsimDashedBoxItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed)

public:
    explicit EsimDashedBoxItem(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QColor m_color;
};

class EsimSparklineItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QVariantList values MEMBER m_values NOTIFY changed)
    Q_PROPERTY(QColor lineColor MEMBER m_line NOTIFY changed)
    Q_PROPERTY(QColor fillColor MEMBER m_fill NOTIFY changed)
    Q_PROPERTY(QColor baselineColor MEMBER m_baseline NOTIFY changed)

public:
    explicit EsimSparklineItem(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QVariantList m_values;
    QColor m_line, m_fill, m_baseline;
};

}  // namespace ostrel::esim
