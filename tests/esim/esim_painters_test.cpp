/*
 * Paints scenes, a dashed box and a sparkline into off-screen images and compares them with golden
 * images. The geometry helpers behind them are also checked with exact numbers, so a wrong formula
 * shows up without reading pixels. All drawing goes through one helper that starts from a
 * transparent image.
 */
#include "esim_golden.h"

#include "features/esim/presentation/esim_painters.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace ostrel::esim {
namespace {

const EsimSceneColors kColors{QColor("#FFFFFF"), QColor("#F2F0EC"), QColor("#16140F"),
                              QColor("#8A857C"), QColor("#FF4200"), QColor("#1F9D55")};

// A small tower: a body with a door cut out, a roof, a flag line and a ring.
EsimLandmark tower(double skew, bool accent = false)
{
    EsimLandmark landmark;
    landmark.accent = accent;
    landmark.skew = skew;
    // Covers seven shape kinds and four inks. Body and door both end at y = 118 (60 + 58 and 96 +
    // 22), the height the skew leaves in place, so the tower leans without its foot moving. The
    // door is listed after the body it cuts into.
    landmark.shapes = {
        {EsimArtKind::rect, 150, 60, 34, 58, 3, {}, EsimArtInk::main},
        {EsimArtKind::rect, 161, 96, 12, 22, 0, {}, EsimArtInk::hole},
        {EsimArtKind::poly, 0, 0, 0, 0, 0, {146, 60, 167, 34, 188, 60}, EsimArtInk::main},
        {EsimArtKind::line, 167, 34, 167, 20, 2, {}, EsimArtInk::dim},
        {EsimArtKind::ring, 167, 76, 6, 0, 0, {}, EsimArtInk::accent},
        {EsimArtKind::oval, 120, 100, 10, 6, 1.5, {}, EsimArtInk::main},
        {EsimArtKind::quad, 0, 0, 0, 0, 0, {200, 118, 215, 80, 230, 118}, EsimArtInk::main},
        {EsimArtKind::curve, 0, 0, 0, 0, 1.5, {100, 118, 110, 95, 120, 118}, EsimArtInk::main},
    };
    return landmark;
}

QImage draw(const QSize &size, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without this the goldens and the alpha check below would
    // depend on leftover memory.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    // Painting has to end before the image is handed back, as the painter still refers to it.
    painter.end();
    return image;
}

using test::expectGolden;

TEST(EsimPainters, SceneGoldenUprightLeaningAndAccent)
{
    expectGolden(draw({334, 150}, [](QPainter &p) { paintEsimScene(p, {334, 150}, kColors, tower(0)); }),
                 QStringLiteral("scene_upright"));
    expectGolden(draw({334, 150}, [](QPainter &p) { paintEsimScene(p, {334, 150}, kColors, tower(0.3)); }),
                 QStringLiteral("scene_lean"));
    // Twice the size of the other scenes, so the pixel read below, (334, 210), is scene point
    // (167, 105), inside the door at x 161 to 173, y 96 to 118.
    const QImage accent = draw({668, 300}, [](QPainter &p) { paintEsimScene(p, {668, 300}, kColors, tower(0, true)); });
    expectGolden(accent, QStringLiteral("scene_accent_2x"));
    // The door (a hole) is drawn in the surface colour on the accent body.
    EXPECT_EQ(accent.pixelColor(334, 210).name(), kColors.surface.name());
}

TEST(EsimPainters, TheSkewMovesPointsByTheirHeightAboveTheHorizon)
{
    // The shift is skew × (118 − y): 0.5 × 40 = 20 to the right at y = 78, 0.5 × −10 = −5 at y =
    // 128, and none on the horizon.
    const QTransform skew = esimSceneSkew(0.5);
    EXPECT_EQ(skew.map(QPointF(167, 118)), QPointF(167, 118));
    EXPECT_EQ(skew.map(QPointF(100, 78)), QPointF(120, 78));   // 40 above: 20 right
    EXPECT_EQ(skew.map(QPointF(100, 128)), QPointF(95, 128));  // below: left
    EXPECT_TRUE(esimSceneSkew(0).isIdentity());
}

TEST(EsimPainters, DashesAndSparkline)
{
    // Dashes of 4 with gaps of 3; the second would run from 7 to 11 and is cut at the length, 10.
    EXPECT_EQ(esimDashes(10), (QList<QPair<double, double>>{{0, 4}, {7, 10}}));
    expectGolden(draw({60, 24}, [](QPainter &p) { paintEsimDashedBox(p, {60, 24}, QColor("#8A857C")); }),
                 QStringLiteral("dashed_box"));

    // Equal values have no range to scale by, so they lie on the bottom line, 1 above the edge: 64
    // − 1 = 63.
    const QList<QPointF> flat = esimSparklinePoints({5, 5, 5}, {100, 64});
    for (const QPointF &point : flat)
        EXPECT_DOUBLE_EQ(point.y(), 63);
    // A single value has no neighbour to spread towards, so it sits at half the width.
    const QList<QPointF> lone = esimSparklinePoints({7}, {100, 64});
    ASSERT_EQ(lone.size(), 1);
    EXPECT_EQ(lone[0], QPointF(50, 63));
    // The lowest value maps to 63 and the highest to 1, leaving 1 free at both edges, while x uses
    // the full width from 0 to 100.
    const QList<QPointF> rising = esimSparklinePoints({0, 50, 100}, {100, 64});
    EXPECT_EQ(rising[0], QPointF(0, 63));
    EXPECT_EQ(rising[2], QPointF(100, 1));
    QColor fill("#FF4200");
    fill.setAlpha(40);
    expectGolden(draw({160, 64},
                      [&](QPainter &p) {
                          paintEsimSparkline(p, {160, 64}, {3, 12, 9, 20, 34, 30, 41}, QColor("#FF4200"), fill,
                                             QColor("#E4E1DA"));
                      }),
                 QStringLiteral("sparkline"));
    // No values at all must be accepted and leave the centre untouched.
    EXPECT_TRUE(draw({10, 10}, [](QPainter &p) { paintEsimSparkline(p, {10, 10}, {}, Qt::red, Qt::red, Qt::red); })
                    .pixelColor(5, 5)
                    .alpha() == 0);
}

}  // namespace
}  // namespace ostrel::esim
