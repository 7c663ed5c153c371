/*
 * Paints one line of text centred in a box, filling the glyphs of a colour font layer by layer as
 * outlines and handing the others to the painter. OstrelEmoji::paint sets the clip and calls
 * paintColorText, which tries the globe art first, then lays the text out and looks each glyph up
 * in the layer table of its run's font. These tables are parsed on first use and kept in a static
 * cache. The implicit size depends on the same globe test, so measuring and painting take the same
 * branch.
 */
#include "ui/ostrel/primitives/ostrel_emoji.h"

#include "ui/ostrel/primitives/ostrel_globes.h"
#include "ui/ostrel/primitives/ostrel_text.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>

#include <algorithm>
#include <utility>
#include <vector>

namespace ostrel::ui {

namespace {

// One outline in one colour. A coloured glyph is a stack of these, painted first to last, so later
// layers cover earlier ones.
struct Layer {
    quint16 glyph;
    QColor color;
};

// The colour-layer table (COLR version 0) of one font with its first palette (CPAL).
class ColorLayers {
public:
    // Leaves the table empty when the font lacks COLR or CPAL, when either is too short for its
    // fixed fields, or when the version is not 0. layersOf then finds nothing and the glyphs are
    // drawn plainly.
    explicit ColorLayers(const QRawFont &font)
    {
        const QByteArray colr = font.fontTable("COLR");
        const QByteArray cpal = font.fontTable("CPAL");
        if (colr.size() < 14 || cpal.size() < 14 || u16(colr, 0) != 0)
            return;
        const int baseCount = u16(colr, 2);
        const quint32 baseOffset = u32(colr, 4);
        const quint32 layerOffset = u32(colr, 8);
        const int layerCount = u16(colr, 12);
        const int paletteEntries = u16(cpal, 2);
        const quint32 colorOffset = u32(cpal, 8);
        const int firstColor = u16(cpal, 12);
        // The sums are made in 64 bits, so a huge offset cannot wrap round and pass. After this
        // check both record arrays lie inside the table, which also keeps the int casts below in
        // range.
        if (baseOffset + quint64(baseCount) * 6 > quint64(colr.size()) ||
            layerOffset + quint64(layerCount) * 4 > quint64(colr.size()))
            return;
        for (int i = 0; i < baseCount; ++i) {
            const int o = int(baseOffset) + i * 6;
            Base base{u16(colr, o), {}};
            const int first = u16(colr, o + 2);
            const int count = u16(colr, o + 4);
            // A glyph's layers are a slice of the shared layer array, cut off at its end: first 10
            // and count 4 with a layerCount of 12 give layers 10 and 11.
            for (int l = first; l < first + count && l < layerCount; ++l) {
                const int lo = int(layerOffset) + l * 4;
                const int palette = u16(colr, lo + 2);
                QColor color = Qt::black;  // 0xFFFF means the text colour; flags never use it
                // Byte position of a 4-byte colour record: with colorOffset 14, firstColor 0 and
                // palette 3 it is 26. An index or position out of range leaves the layer black.
                const quint64 co = colorOffset + quint64(firstColor + palette) * 4;
                if (palette < paletteEntries && co + 4 <= quint64(cpal.size())) {
                    // The records hold blue, green, red, alpha in that order, hence the reversed
                    // indexes.
                    const auto *c = reinterpret_cast<const uchar *>(cpal.constData()) + co;
                    color = QColor(c[2], c[1], c[0], c[3]);
                }
                base.layers.push_back({u16(colr, lo), color});
            }
            m_bases.push_back(std::move(base));
        }
        // layersOf searches by bisection, which needs the glyphs in ascending order.
        std::sort(m_bases.begin(), m_bases.end(), [](const Base &a, const Base &b) { return a.glyph < b.glyph; });
    }

    // Null means the glyph has no layers of its own. The pointer stays valid as long as this
    // object, since m_bases does not change after construction.
    const std::vector<Layer> *layersOf(quint32 glyph) const
    {
        auto it = std::lower_bound(m_bases.begin(), m_bases.end(), glyph,
                                   [](const Base &b, quint32 g) { return b.glyph < g; });
        return it != m_bases.end() && it->glyph == glyph ? &it->layers : nullptr;
    }

private:
    struct Base {
        quint16 glyph;
        std::vector<Layer> layers;
    };
    // Reads big-endian, as font tables are stored; a read past the end gives 0.
    static quint16 u16(const QByteArray &b, int o)
    {
        return o + 2 <= b.size() ? qFromBigEndian<quint16>(b.constData() + o) : 0;
    }
    static quint32 u32(const QByteArray &b, int o)
    {
        return o + 4 <= b.size() ? qFromBigEndian<quint32>(b.constData() + o) : 0;
    }
    std::vector<Base> m_bases;
};

// The key leaves out the pixel size, because the layer table is the same at every size. Fonts
// without layers are cached too, as empty tables. The shared_ptr keeps the returned reference good
// when a later insert moves the hash's entries.
const ColorLayers &layersFor(const QRawFont &font)
{
    static QHash<QString, std::shared_ptr<ColorLayers>> cache;
    const QString key = font.familyName() + QLatin1Char('/') + font.styleName();
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, std::make_shared<ColorLayers>(font));
    return **it;
}

QFont emojiFont(qreal pixelSize)
{
    QFont font(OstrelFonts::flagFamily());
    // The flag face comes first; characters it lacks fall back to the sans face and end up in a
    // glyph run of their own.
    font.setFamilies({OstrelFonts::flagFamily(), OstrelFonts::sansFamily()});
    // Font pixel sizes are whole numbers of at least 1: 14.4 becomes 14 and 0 becomes 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    return font;
}

// The characters below U+1F000 that are shown as emoji by default.
bool emojiByDefault(char32_t c)
{
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615},
        {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE},
        {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
        {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C},
        {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    };
    for (const auto &[first, last] : kRanges) {
        if (c >= first && c <= last)
            return true;
    }
    return false;
}

}  // namespace

bool containsColorGlyph(QStringView text)
{
    // Decoding to UCS-4 joins surrogate pairs, so a regional indicator such as U+1F1EC is compared
    // as one value. U+2764 alone does not count, but followed by U+FE0F it does.
    for (const char32_t c : text.toUcs4()) {
        if ((c >= 0x1F000 && c <= 0x1FAFF) || c == 0xFE0F || emojiByDefault(c))
            return true;
    }
    return false;
}

void paintColorText(QPainter &painter, const QString &text, qreal pixelSize, const QRectF &box)
{
    if (text.isEmpty())
        return;
    const QRectF em(box.x() + (box.width() - pixelSize) / 2, box.y() + (box.height() - pixelSize) / 2, pixelSize,
                    pixelSize);
    if (paintGlobeEmoji(painter, text, em))
        return;
    QTextLayout layout(text, emojiFont(pixelSize));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the text never wraps, since only this one line is created.
    line.setLineWidth(1e6);
    layout.endLayout();
    // Line height 1.0: the glyphs' em box centred in the box.
    const qreal width = line.naturalTextWidth();
    const QPointF origin(box.x() + (box.width() - width) / 2, box.y() + (box.height() - pixelSize) / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const ColorLayers &layers = layersFor(raw);
        const QList<quint32> glyphs = run.glyphIndexes();
        // Only the x of these positions is used; the height comes from the baseline below.
        const QList<QPointF> positions = run.positions();
        // The line's ascent sits where a box of the em's height centres it.
        const qreal baseline = origin.y() + (pixelSize + raw.ascent() - raw.descent()) / 2;
        // With pixelSize 14, ascent 15 and descent 4 the baseline is 12.5 below the origin: the
        // 19-high line overhangs the em box by 2.5 above and below.
        for (int i = 0; i < glyphs.size(); ++i) {
            const QPointF at(origin.x() + positions[i].x(), baseline);
            if (const auto *colored = layers.layersOf(glyphs[i])) {
                for (const Layer &layer : *colored) {
                    QPainterPath path = raw.pathForGlyph(layer.glyph);
                    path.translate(at);
                    painter.fillPath(path, layer.color);
                }
            } else {
                QGlyphRun single;
                // The run's own raw font is reused, because glyph indexes mean something only in
                // the font that produced them. The colour is the painter's current pen.
                single.setRawFont(raw);
                single.setGlyphIndexes({glyphs[i]});
                single.setPositions({QPointF(0, 0)});
                painter.drawGlyphRun(at, single);
            }
        }
    }
    painter.restore();
}

OstrelEmoji::OstrelEmoji(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void OstrelEmoji::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The size is brought up to date before the signal, so handlers of textChanged read the new
    // one.
    updateImplicitSize();
    update();
    emit textChanged();
}

void OstrelEmoji::setPixelSize(qreal size)
{
    if (size == m_pixelSize)
        return;
    m_pixelSize = size;
    updateImplicitSize();
    update();
    emit pixelSizeChanged();
}

void OstrelEmoji::setClipRadius(qreal radius)
{
    if (radius == m_clipRadius)
        return;
    m_clipRadius = radius;
    update();
    emit clipRadiusChanged();
}

void OstrelEmoji::updateImplicitSize()
{
    // Globes are drawn as a square of the em, not from a font, so font metrics would give the
    // wrong width.
    if (isGlobeEmoji(m_text)) {
        setImplicitSize(m_pixelSize, m_pixelSize);
        return;
    }
    const QFontMetricsF metrics(emojiFont(m_pixelSize));
    setImplicitSize(metrics.horizontalAdvance(m_text), m_pixelSize);
}

void OstrelEmoji::paint(QPainter *painter)
{
    const QRectF box(QPointF(), size());
    if (m_clipRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, m_clipRadius, m_clipRadius);
        painter->setClipPath(clip);
    }
    paintColorText(*painter, m_text, m_pixelSize, box);
}

}  // namespace ostrel::ui
