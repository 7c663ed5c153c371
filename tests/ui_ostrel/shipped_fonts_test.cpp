// The shipped font files win over system copies of the same family and style. The program
// gives fontconfig a font directory of its own that holds a copy of every shipped file with
// another revision in its head table, standing in for a system package of the same faces.

#include "ui/ostrel/primitives/ostrel_text.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using ostrel::ui::OstrelTextQml;

struct ShippedFace {
    const char *file;
    bool mono;
    int weight;
};

constexpr ShippedFace kShippedFaces[] = {
    {"SpaceGrotesk_400Regular.ttf", false, 400}, {"SpaceGrotesk_500Medium.ttf", false, 500},
    {"SpaceGrotesk_600SemiBold.ttf", false, 600}, {"SpaceGrotesk_700Bold.ttf", false, 700},
    {"JetBrainsMono-Regular.ttf", true, 400},     {"JetBrainsMono-Medium.ttf", true, 500},
    {"JetBrainsMono-SemiBold.ttf", true, 600},    {"JetBrainsMono-Bold.ttf", true, 700},
    {"JetBrainsMono-ExtraBold.ttf", true, 800},
};

QByteArray shippedFile(const char *file)
{
    QFile f(QStringLiteral(":/ostrel/fonts/") + QString::fromLatin1(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The same file with fontRevision (bytes 4-7 of the head table) set to 99.0.
QByteArray withOtherRevision(QByteArray font)
{
    const int tables = qFromBigEndian<quint16>(font.constData() + 4);
    for (int i = 0; i < tables; ++i) {
        const char *entry = font.constData() + 12 + 16 * i;
        if (QByteArray(entry, 4) == "head") {
            const quint32 offset = qFromBigEndian<quint32>(entry + 8);
            qToBigEndian<quint32>(0x00630000, font.data() + offset + 4);
            return font;
        }
    }
    return {};
}

// Writes the copies and a fontconfig configuration that knows only them; false on failure.
bool prepareSystemCopies(const QString &dir)
{
    for (const ShippedFace &face : kShippedFaces) {
        QFile copy(dir + u'/' + QString::fromLatin1(face.file));
        const QByteArray bytes = withOtherRevision(shippedFile(face.file));
        if (bytes.isEmpty() || !copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
            return false;
    }
    QFile conf(dir + QStringLiteral("/fonts.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return false;
    conf.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><dir>" + dir.toUtf8() +
               "</dir><cachedir>" + dir.toUtf8() + "/cache</cachedir></fontconfig>\n");
    return true;
}

// fontRevision of a head table, 16.16 fixed point.
quint32 revisionOf(const QByteArray &head)
{
    return head.size() >= 8 ? qFromBigEndian<quint32>(head.constData() + 4) : 0;
}

TEST(ShippedFonts, EachWeightIsDrawnFromTheShippedFile)
{
    ASSERT_TRUE(ostrel::ui::OstrelFonts::registerOstrelFonts());
    OstrelTextQml text;
    for (const ShippedFace &face : kShippedFaces) {
        SCOPED_TRACE(face.file);
        const QByteArray shipped = shippedFile(face.file);
        ASSERT_FALSE(shipped.isEmpty());
        const quint32 shippedRevision = revisionOf(QRawFont(shipped, 14).fontTable("head"));
        ASSERT_NE(shippedRevision, 0u);
        ASSERT_NE(shippedRevision, 0x00630000u);
        const QFont font = face.mono ? text.mono(14, 0, face.weight) : text.sans(14, 0, face.weight);
        EXPECT_EQ(revisionOf(QRawFont::fromFont(font).fontTable("head")), shippedRevision);
    }
}

// The glyphs and the width of a line of text, as laid out.
struct Laid {
    QList<quint32> glyphs;
    qreal width = 0;
};

Laid layOut(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    Laid laid{{}, line.naturalTextWidth()};
    for (const QGlyphRun &run : layout.glyphRuns())
        laid.glyphs += run.glyphIndexes();
    return laid;
}

TEST(ShippedFonts, MonoTextKeepsItsCharactersAndSansTextKeepsItsKerning)
{
    ASSERT_TRUE(ostrel::ui::OstrelFonts::registerOstrelFonts());
    OstrelTextQml text;
    // The mono face's coding ligatures would join "->" into an arrow and "!=" into one sign.
    const QFont mono = text.mono(14, 0, 400);
    for (const QString &pair : {QStringLiteral("->"), QStringLiteral("!=")}) {
        SCOPED_TRACE(pair.toStdString());
        EXPECT_EQ(layOut(mono, pair).glyphs, layOut(mono, pair.left(1)).glyphs + layOut(mono, pair.mid(1)).glyphs);
    }
    const QFont sans = text.sans(28, 0, 700);
    EXPECT_LT(layOut(sans, QStringLiteral("AV")).width,
              layOut(sans, QStringLiteral("A")).width + layOut(sans, QStringLiteral("V")).width - 0.5);
}

TEST(ShippedFonts, TextWithoutAFaceOfItsOwnIsSetInTheSansFace)
{
    ASSERT_TRUE(ostrel::ui::OstrelFonts::registerOstrelFonts());
    const std::string sans = ostrel::ui::OstrelFonts::sansFamily().toStdString();
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family().toStdString(), sans);
    EXPECT_EQ(QFontInfo(QFont()).family().toStdString(), sans);
}

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !prepareSystemCopies(dir.path())) {
        std::fprintf(stderr, "could not write the font copies\n");
        return 1;
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(dir.filePath(QStringLiteral("fonts.conf"))));
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
