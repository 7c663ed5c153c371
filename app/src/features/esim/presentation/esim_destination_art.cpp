/*
 * Picks the picture for an eSIM destination and hands its shapes over as plain variant values. Two
 * fixed tables hold the drawings, one keyed by country code and one by region key.
 * esimDestinationArtChoice takes the region first, then the country's landmark, then the globe,
 * and returns a name with a pointer into a table. esimLandmarkShapes then turns the chosen entry
 * into a list of maps. The tables are built on first use and live until the program ends, so the
 * pointers stay valid and nobody has to free them.
 */
#include "features/esim/presentation/esim_destination_art.h"

#include <QHash>

#include <initializer_list>

namespace ostrel::esim {

namespace {

using K = EsimArtKind;
using I = EsimArtInk;

// The first four numbers are left, top, width and height, with y growing downwards: rect(139, 104,
// 56, 14) ends at y 118, the ground line of the drawings. The fifth is optional, so a call that
// sets the ink has to write it out, even as 0.
EsimArtShape rect(double a, double b, double c, double d, double e = 0, I ink = I::main)
{
    return {K::rect, a, b, c, d, e, {}, ink};
}
// The points are a flat list of x and y in turn, so their number must be even; {156, 84, 160, 52,
// 174, 52, 178, 84} has four corners. The five single numbers stay 0.
EsimArtShape poly(std::initializer_list<double> points, I ink = I::main) { return {K::poly, 0, 0, 0, 0, 0, points, ink}; }
// The numbers are the centre and the radius. The radius goes in the place where a rectangle has
// its width, and the last two places stay 0.
EsimArtShape circle(double a, double b, double c, I ink = I::main) { return {K::circle, a, b, c, 0, 0, {}, ink}; }
// Here the third and fourth numbers are the other end, not a size: line(167, 14, 167, 6, 1.5) runs
// up from y 14 to y 6.
EsimArtShape line(double a, double b, double c, double d, double e, I ink = I::main)
{
    return {K::line, a, b, c, d, e, {}, ink};
}
// The numbers give the centre and then half the width and half the height. On the globe, the
// oval's 34 equals the radius of the circle around the same centre, so the two meet at top and
// bottom.
EsimArtShape oval(double a, double b, double c, double d, double e, I ink = I::main)
{
    return {K::oval, a, b, c, d, e, {}, ink};
}
// The tables give it six numbers, that is three points as x and y pairs. Unlike curve, it has no
// extra number to pass on.
EsimArtShape quad(std::initializer_list<double> points, I ink = I::main) { return {K::quad, 0, 0, 0, 0, 0, points, ink}; }
// Takes three points, as quad does in the tables, and also a number that goes in the place line
// uses for its fifth.
EsimArtShape curve(std::initializer_list<double> points, double e, I ink = I::main)
{
    return {K::curve, 0, 0, 0, 0, e, points, ink};
}

// Ties a lookup key to its drawing. Both tables use it, and find compares the key exactly, so keys
// are written in capitals as the callers build them.
struct Entry {
    QString key;
    EsimLandmark landmark;
};

const QList<Entry> &landmarks()
{
    // The figures are centred near x 167 and stand on y 118, which a new one should match to sit
    // level with the rest. Parts are stacked by sums: the steps of "MX" have tops at 106, 94, 82,
    // 70 and 56, each top being the bottom of the step above. Hole shapes come after the solid
    // ones they lie over, and esimLandmarkShapes keeps that order. After the shapes come a flag
    // and the skew, which is 0 except for the leaning tower.
    static const QList<Entry> table{
        // A gate.
        {"JP",
         {{rect(127, 46, 80, 7), rect(120, 40, 94, 6, 3), rect(133, 62, 68, 5), rect(138, 53, 7, 65),
           rect(189, 53, 7, 65), rect(164, 53, 6, 14)},
          true,
          0}},
        // The statue on its pedestal.
        {"US",
         {{rect(139, 104, 56, 14), rect(145, 92, 44, 12), rect(150, 84, 34, 8), rect(151, 96, 4, 6, 0, I::hole),
           rect(160, 96, 4, 6, 0, I::hole), rect(170, 96, 4, 6, 0, I::hole), rect(179, 96, 4, 6, 0, I::hole),
           poly({156, 84, 160, 52, 174, 52, 178, 84}), circle(167, 46, 6), line(161, 40, 157, 34, 1.5),
           line(164, 38, 162, 31, 1.5), line(167, 37, 167, 30, 1.5), line(170, 38, 172, 31, 1.5),
           line(173, 40, 177, 34, 1.5), line(174, 56, 184, 28, 4), rect(181, 22, 6, 7, 1),
           poly({181, 22, 184, 12, 187, 22}, I::accent), rect(153, 58, 6, 12, 1, I::dim),
           line(160, 62, 174, 70, 1, I::dim), line(158, 74, 176, 78, 1, I::dim)},
          false,
          0}},
        // The clock tower.
        {"GB",
         {{rect(156, 44, 22, 74), rect(152, 40, 30, 6), poly({154, 40, 167, 14, 180, 40}), circle(167, 56, 8, I::hole),
           line(167, 56, 167, 51, 1.5), line(167, 56, 171, 56, 1.5), rect(161, 72, 4, 10, 0, I::hole),
           rect(169, 72, 4, 10, 0, I::hole), rect(161, 90, 4, 10, 0, I::hole), rect(169, 90, 4, 10, 0, I::hole),
           line(167, 14, 167, 6, 1.5)},
          false,
          0}},
        // The iron tower.
        {"FR",
         {{poly({136, 118, 160, 44, 174, 44, 198, 118, 186, 118, 167, 70, 148, 118}), rect(148, 82, 38, 5),
           poly({160, 44, 167, 6, 174, 44}), quad({152, 118, 167, 98, 182, 118}, I::hole)},
          true,
          0}},
        // The leaning tower, leaning through the skew.
        {"IT",
         {{rect(150, 100, 34, 18), rect(152, 84, 30, 16), rect(152, 68, 30, 16), rect(152, 52, 30, 16),
           rect(155, 40, 24, 12), rect(148, 98, 38, 3), rect(150, 82, 34, 3), rect(150, 66, 34, 3), rect(150, 50, 34, 3),
           rect(158, 88, 4, 8, 2, I::hole), rect(172, 88, 4, 8, 2, I::hole), rect(158, 72, 4, 8, 2, I::hole),
           rect(172, 72, 4, 8, 2, I::hole), rect(165, 104, 5, 14, 2, I::hole)},
          false,
          0.16}},
        // The basilica's spires.
        {"ES",
         {{rect(138, 84, 58, 34), poly({140, 84, 146, 30, 152, 84}), poly({154, 84, 161, 18, 168, 84}),
           poly({168, 84, 175, 18, 182, 84}), poly({182, 84, 188, 30, 194, 84}), quad({156, 118, 167, 94, 178, 118}, I::hole),
           circle(161, 18, 2.5, I::accent), circle(175, 18, 2.5, I::accent)},
          true,
          0}},
        // The gate with its columns and the chariot on top.
        {"DE",
         {{rect(126, 112, 82, 6), rect(130, 60, 6, 52), rect(144, 60, 6, 52), rect(158, 60, 6, 52), rect(170, 60, 6, 52),
           rect(184, 60, 6, 52), rect(198, 60, 6, 52), rect(124, 50, 86, 10), rect(150, 42, 34, 8),
           poly({158, 42, 162, 32, 172, 32, 176, 42}, I::dim)},
          false,
          0}},
        // The hilltop tower.
        {"KR",
         {{poly({110, 118, 167, 92, 224, 118}, I::dim), rect(164, 50, 6, 50), oval(167, 52, 12, 5, 3),
           rect(158, 40, 18, 10, 3), line(167, 40, 167, 14, 2), circle(167, 14, 2, I::accent)},
          true,
          0}},
        // The stupa.
        {"TH",
         {{rect(140, 106, 54, 12), rect(148, 94, 38, 12), poly({150, 94, 167, 52, 184, 94}), rect(162, 44, 10, 8, 2),
           line(167, 44, 167, 16, 2.5), circle(167, 70, 4, I::hole)},
          false,
          0}},
        // The round hall of three roofs.
        {"CN",
         {{rect(138, 110, 58, 8), rect(150, 94, 34, 16), poly({134, 96, 167, 82, 200, 96}), rect(154, 76, 26, 8),
           poly({142, 78, 167, 64, 192, 78}), rect(158, 58, 18, 8), poly({148, 60, 167, 44, 186, 60}),
           circle(167, 40, 3, I::accent), rect(163, 100, 8, 10, 0, I::hole)},
          true,
          0}},
        // The harbour towers.
        {"HK",
         {{rect(118, 70, 16, 48), rect(138, 50, 14, 68), poly({156, 118, 156, 30, 168, 18, 180, 30, 180, 118}),
           rect(184, 60, 16, 58), rect(204, 80, 14, 38), line(168, 18, 168, 6, 1.5), rect(162, 40, 12, 3, 0, I::hole),
           rect(162, 56, 12, 3, 0, I::hole), rect(162, 72, 12, 3, 0, I::hole)},
          false,
          0}},
        // Three towers under one deck.
        {"SG",
         {{poly({136, 118, 140, 46, 152, 46, 150, 118}), poly({160, 118, 162, 46, 174, 46, 174, 118}),
           poly({184, 118, 184, 46, 196, 46, 198, 118}), rect(130, 38, 74, 8, 4), rect(128, 114, 78, 4)},
          false,
          0}},
        // The stepped spire.
        {"AE",
         {{rect(150, 96, 34, 22), rect(154, 76, 26, 20), rect(158, 58, 18, 18), rect(161, 42, 12, 16),
           rect(164, 28, 6, 14), line(167, 28, 167, 4, 2), rect(162, 104, 10, 14, 0, I::hole)},
          false,
          0}},
        // The mosque: a dome between two minarets.
        {"TR",
         {{rect(140, 94, 54, 24), quad({144, 94, 167, 50, 190, 94}), line(167, 58, 167, 42, 1.5), rect(126, 46, 6, 72),
           poly({125, 46, 129, 26, 133, 46}), rect(202, 46, 6, 72), poly({201, 46, 205, 26, 209, 46}),
           rect(162, 104, 10, 14, 5, I::hole)},
          false,
          0}},
        // The pyramids.
        {"EG",
         {{poly({120, 118, 162, 62, 204, 118}), poly({188, 118, 216, 84, 244, 118}), poly({96, 118, 116, 94, 136, 118}),
           line(162, 62, 176, 118, 1.5, I::hole)},
          true,
          0}},
        // The shells of the opera house.
        {"AU",
         {{rect(116, 108, 112, 10), quad({124, 108, 136, 62, 160, 108}), quad({146, 108, 162, 50, 188, 108}),
           quad({174, 108, 190, 64, 212, 108}), curve({140, 108, 150, 80, 160, 108}, 1.5, I::hole),
           curve({164, 108, 176, 72, 188, 108}, 1.5, I::hole)},
          false,
          0}},
        // The needle tower.
        {"CA",
         {{poly({158, 118, 164, 50, 170, 50, 176, 118}), oval(167, 56, 14, 6, 4), circle(167, 46, 5),
           line(167, 40, 167, 6, 2), rect(162, 96, 10, 3, 0, I::hole)},
          true,
          0}},
        // The stepped pyramid.
        {"MX",
         {{rect(116, 106, 102, 12), rect(124, 94, 86, 12), rect(132, 82, 70, 12), rect(140, 70, 54, 12),
           rect(150, 56, 34, 14), rect(162, 60, 10, 10, 0, I::hole), rect(162, 70, 10, 48, 0, I::dim)},
          false,
          0}},
        // The statue with open arms on its hill.
        {"BR",
         {{poly({96, 118, 167, 84, 238, 118}, I::dim), poly({160, 88, 163, 50, 171, 50, 174, 88}), rect(136, 52, 62, 6, 3),
           circle(167, 44, 5), rect(158, 84, 18, 6)},
          false,
          0}},
        // The mausoleum: dome, finial and minarets.
        {"IN",
         {{rect(130, 110, 74, 8), rect(146, 76, 42, 34), quad({146, 78, 167, 34, 188, 78}), line(167, 42, 167, 26, 1.5),
           rect(128, 56, 5, 54), rect(201, 56, 5, 54), circle(130.5, 54, 4), circle(203.5, 54, 4),
           quad({158, 110, 167, 86, 176, 110}, I::hole)},
          true,
          0}},
        // The pagoda on one pillar, over its pond.
        {"VN",
         {{rect(110, 114, 114, 4, 2, I::dim), rect(164, 86, 6, 28), rect(150, 74, 34, 12), poly({140, 76, 167, 56, 194, 76}),
           line(140, 76, 136, 70, 2), line(194, 76, 198, 70, 2), circle(167, 54, 2.5, I::accent)},
          false,
          0}},
    };
    return table;
}

// Holds one drawing for each key that esimRegionArtKey can return, so a new key there needs an
// entry here to get its own picture.
const QList<Entry> &regions()
{
    // "GLOBAL" must stay in this table: it is the fallback of esimRegionArt and the picture for
    // countries without a landmark.
    static const QList<Entry> table{
        // A tower.
        {"EU",
         {{poly({134, 118, 160, 40, 174, 40, 200, 118, 188, 118, 167, 64, 146, 118}), rect(150, 84, 34, 5),
           rect(158, 58, 18, 4), poly({160, 40, 167, 8, 174, 40}), rect(166, 2, 2, 8, 0, I::accent),
           quad({152, 118, 167, 96, 182, 118}, I::hole)},
          false,
          0}},
        // A pagoda of three roofs.
        {"ASIA",
         {{rect(156, 96, 22, 22), poly({138, 98, 167, 84, 196, 98}), rect(158, 72, 18, 14), poly({142, 74, 167, 60, 192, 74}),
           rect(160, 50, 14, 12), poly({146, 52, 167, 36, 188, 52}), line(167, 36, 167, 22, 1.5)},
          false,
          0}},
        // A stepped pyramid beside a palm.
        {"LATAM",
         {{rect(130, 106, 74, 12), rect(138, 94, 58, 12), rect(146, 82, 42, 12), rect(154, 70, 26, 12),
           rect(162, 74, 10, 8, 0, I::hole), curve({222, 118, 226, 90, 220, 62}, 3),
           curve({220, 62, 206, 58, 198, 68}, 2.5), curve({220, 62, 234, 56, 244, 64}, 2.5),
           curve({220, 62, 212, 50, 204, 48}, 2.5), curve({220, 62, 230, 48, 238, 46}, 2.5)},
          false,
          0}},
        // The globe on its stand.
        {"GLOBAL",
         {{rect(150, 112, 34, 6, 2), rect(164, 104, 6, 8), circle(167, 68, 34), oval(167, 68, 14, 34, 1.5, I::hole),
           line(133, 68, 201, 68, 1.5, I::hole), curve({137, 50, 167, 42, 197, 50}, 1.5, I::hole)},
          false,
          0}},
    };
    return table;
}

// Walks the table in order, so the first of two equal keys would win, and gives null when none
// matches. The result points into the table itself, which is why the table has to outlive it; both
// callers pass static ones.
const EsimLandmark *find(const QList<Entry> &table, const QString &key)
{
    for (const Entry &entry : table) {
        if (entry.key == key)
            return &entry.landmark;
    }
    return nullptr;
}

}  // namespace

// Looks for parts of words in the lower-cased label, so "European Union" and "Europe" both give
// "EU". The tests run in order and the first hit decides: "Europe and Asia" gives "EU", while
// "Eurasia" lacks "europ" and gives "ASIA".
QString esimRegionArtKey(const QString &regionLabel)
{
    const QString lower = regionLabel.toLower();
    if (lower.contains(QLatin1String("europ")))
        return QStringLiteral("EU");
    if (lower.contains(QLatin1String("asia")) || lower.contains(QLatin1String("oceania")) ||
        lower.contains(QLatin1String("pacific")))
        return QStringLiteral("ASIA");
    if (lower.contains(QLatin1String("latin")) || lower.contains(QLatin1String("south america")) ||
        lower.contains(QLatin1String("caribbean")))
        return QStringLiteral("LATAM");
    // Labels that hit none of the words end here, an empty one or "North America" among them.
    return QStringLiteral("GLOBAL");
}

// The caller upper-cases the code first; "jp" would find nothing. Null means that the country has
// no drawing of its own.
const EsimLandmark *esimLandmarkFor(const QString &upperIso) { return find(landmarks(), upperIso); }

const EsimLandmark &esimRegionArt(const QString &key)
{
    const EsimLandmark *art = find(regions(), key);
    // An unknown key gets the globe, so callers always have a drawing to refer to. The second
    // lookup is dereferenced without a test and relies on the "GLOBAL" entry.
    return art ? *art : *find(regions(), QStringLiteral("GLOBAL"));
}

EsimArtChoice esimDestinationArtChoice(const QString &iso, const std::optional<QString> &region)
{
    // A region that is present wins over the country code, even when its text is empty, which
    // leads to the globe through "GLOBAL".
    if (region) {
        const QString key = esimRegionArtKey(*region);
        // The name carries the key and not the label, so different labels of one region share a
        // name: "Europe" and "European Union" both give "esim-art-region-EU".
        return {QStringLiteral("esim-art-region-") + key, &esimRegionArt(key)};
    }
    // "jp" becomes "JP" here, which serves both the exact lookup and the name,
    // "esim-art-landmark-JP".
    const QString code = iso.toUpper();
    if (const EsimLandmark *landmark = esimLandmarkFor(code))
        return {QStringLiteral("esim-art-landmark-") + code, landmark};
    // The code stays in the name although the picture is shared: "PL" has no landmark and gives
    // "esim-art-globe-PL", which tells it apart from other countries shown with the globe.
    return {QStringLiteral("esim-art-globe-") + code, &esimRegionArt(QStringLiteral("GLOBAL"))};
}

// Only the shapes are converted. The flag and the skew are not in the list, so a caller that needs
// them has to read them from the landmark.
QVariantList esimLandmarkShapes(const EsimLandmark &landmark)
{
    // Indexed by the numeric value of the shape's kind, so the names must stand in the order of
    // EsimArtKind. A kind added there needs its name at the same position, or the lookup gives a
    // wrong name or runs past the end.
    static const QStringList kinds{"rect", "poly", "circle", "ring", "line", "oval", "quad", "curve"};
    // Follows the order of EsimArtInk in the same way.
    static const QStringList inks{"main", "hole", "accent", "dim"};
    QVariantList shapes;
    for (const EsimArtShape &shape : landmark.shapes) {
        // Each number becomes an entry of its own, still x and y in turn; shapes without points
        // get an empty list.
        QVariantList points;
        for (double point : shape.points)
            points.append(point);
        // The same eight keys are set for every kind, so a reader can take any of them without
        // testing for it. Which ones matter depends on the kind: for a polygon, x, y, w, h and r
        // are 0 and the points carry the form.
        shapes.append(QVariantMap{{QStringLiteral("kind"), kinds[int(shape.kind)]},
                                  {QStringLiteral("x"), shape.x},
                                  {QStringLiteral("y"), shape.y},
                                  {QStringLiteral("w"), shape.w},
                                  {QStringLiteral("h"), shape.h},
                                  {QStringLiteral("r"), shape.r},
                                  {QStringLiteral("points"), points},
                                  {QStringLiteral("ink"), inks[int(shape.ink)]}});
    }
    return shapes;
}

}  // namespace ostrel::esim
