#include "ui/ostrel/primitives/ostrel_text.h"

#include <QFontDatabase>
#include <QHash>

// The toolkit's font resolution (exported by Qt GUI): turns a fractional pixel size into
// the point size that gives exactly that many pixels.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace ostrel::ui {

namespace {

struct LoadedFonts {
    bool ok = true;
    QHash<QString, QString> family;  // name asked for -> family in the file
};

const LoadedFonts &loadFonts()
{
    static const LoadedFonts loaded = [] {
        LoadedFonts fonts;
        struct File {
            const char *name;
            const char *path;
        };
        const File files[] = {
            {OstrelFonts::kSans, ":/ostrel/fonts/SpaceGrotesk_400Regular.ttf"},
            {OstrelFonts::kSans, ":/ostrel/fonts/SpaceGrotesk_500Medium.ttf"},
            {OstrelFonts::kSans, ":/ostrel/fonts/SpaceGrotesk_600SemiBold.ttf"},
            {OstrelFonts::kSans, ":/ostrel/fonts/SpaceGrotesk_700Bold.ttf"},
            {OstrelFonts::kMono, ":/ostrel/fonts/JetBrainsMono-Regular.ttf"},
            {OstrelFonts::kMono, ":/ostrel/fonts/JetBrainsMono-Medium.ttf"},
            {OstrelFonts::kMono, ":/ostrel/fonts/JetBrainsMono-SemiBold.ttf"},
            {OstrelFonts::kMono, ":/ostrel/fonts/JetBrainsMono-Bold.ttf"},
            {OstrelFonts::kMono, ":/ostrel/fonts/JetBrainsMono-ExtraBold.ttf"},
            {OstrelFonts::kFlags, ":/ostrel/fonts/TwemojiCountryFlags.ttf"},
        };
        for (const File &file : files) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file.path));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (id < 0 || families.isEmpty()) {
                qWarning("[ui] font %s could not be loaded", file.path);
                fonts.ok = false;
                continue;
            }
            fonts.family.insert(QString::fromLatin1(file.name), families.first());
        }
        // No free face of that name exists; the wordmark's initial falls back to the mono face.
        fonts.family.insert(QString::fromLatin1(OstrelFonts::kWordmarkInitial),
                            fonts.family.value(QString::fromLatin1(OstrelFonts::kMono)));
        for (auto it = fonts.family.cbegin(); it != fonts.family.cend(); ++it) {
            if (!it.value().isEmpty() && it.key() != it.value())
                QFont::insertSubstitution(it.key(), it.value());
        }
        // Flags inside sans and mono texts come from the flag font where the platform can
        // draw its colour glyphs.
        const QString flags = fonts.family.value(QString::fromLatin1(OstrelFonts::kFlags));
        if (!flags.isEmpty()) {
            for (const char *face : {OstrelFonts::kSans, OstrelFonts::kMono})
                QFont::insertSubstitution(fonts.family.value(QString::fromLatin1(face)), flags);
        }
        return fonts;
    }();
    return loaded;
}

QString familyFor(const char *name)
{
    const QString family = loadFonts().family.value(QString::fromLatin1(name));
    return family.isEmpty() ? QString::fromLatin1(name) : family;
}

void applySize(QFont &font, qreal size)
{
    if (size == qRound(size))
        font.setPixelSize(qMax(1, qRound(size)));
    else  // fractional sizes (8.5, 12.5) keep their fraction
        font.setPointSizeF(size * 72.0 / qt_defaultDpiY());
}

QFont makeFont(const QString &family, qreal size, qreal letter, int weight)
{
    QFont font(family);
    font.setFamilies(QStringList{family} + OstrelFonts::themeFallback());
    applySize(font, size);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letter * size);
    return font;
}

}  // namespace

QFont OstrelTextStyle::font() const
{
    QFont f = makeFont(family, size, 0, weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

namespace OstrelText {

OstrelTextStyle sans(const QColor &color, qreal size, std::optional<qreal> height, qreal letter, int weight)
{
    return {familyFor(OstrelFonts::kSans), color, size, height, letter * size, weight};
}

OstrelTextStyle mono(const QColor &color, qreal size, std::optional<qreal> height, qreal letter, int weight)
{
    return {familyFor(OstrelFonts::kMono), color, size, height, letter * size, weight};
}

}  // namespace OstrelText

namespace OstrelFonts {

QStringList themeFallback()
{
    return {QString::fromLatin1(kFlags),  QStringLiteral("SF Pro Text"),        QStringLiteral("SF Pro Display"),
            QStringLiteral("-apple-system"), QStringLiteral("BlinkMacSystemFont"), QStringLiteral("system-ui"),
            QStringLiteral("Roboto"),        QStringLiteral("sans-serif")};
}

bool registerOstrelFonts() { return loadFonts().ok; }
QString sansFamily() { return familyFor(kSans); }
QString monoFamily() { return familyFor(kMono); }
QString flagFamily() { return familyFor(kFlags); }

}  // namespace OstrelFonts

QFont OstrelTextQml::sans(qreal size, qreal letter, int weight) const
{
    return makeFont(OstrelFonts::sansFamily(), size, letter, weight);
}

QFont OstrelTextQml::mono(qreal size, qreal letter, int weight) const
{
    return makeFont(OstrelFonts::monoFamily(), size, letter, weight);
}

QFont OstrelTextQml::initial(qreal size) const
{
    QFont font = makeFont(familyFor(OstrelFonts::kWordmarkInitial), size, 0, 400);
    font.setFamilies({familyFor(OstrelFonts::kWordmarkInitial), OstrelFonts::monoFamily(), QStringLiteral("monospace")});
    return font;
}

}  // namespace ostrel::ui
