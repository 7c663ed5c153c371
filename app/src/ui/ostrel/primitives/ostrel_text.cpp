#include "ui/ostrel/primitives/ostrel_text.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QResource>

#include <future>

// The toolkit's font resolution (exported by Qt GUI): turns a fractional pixel size into
// the point size that gives exactly that many pixels.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace ostrel::ui {

namespace {

// The families inside the shipped files, by the names the faces are asked for.
struct Face {
    const char *name;
    const char *family;
};
constexpr Face kFaces[] = {
    {OstrelFonts::kSans, "Space Grotesk"},
    {OstrelFonts::kMono, "JetBrains Mono"},
    {OstrelFonts::kFlags, "Twemoji Mozilla"},
    // No free face of that name exists; the wordmark's initial uses the mono face.
    {OstrelFonts::kWordmarkInitial, "JetBrains Mono"},
};

QString familyFor(const char *name)
{
    for (const Face &face : kFaces) {
        if (qstrcmp(face.name, name) == 0)
            return QString::fromLatin1(face.family);
    }
    return QString::fromLatin1(name);
}

QFont makeFont(const QString &family, qreal size, qreal letter, int weight);

// Adds the shipped files to the font database. The database locks itself, so this may run
// off the GUI thread.
bool addFontFiles()
{
    // The system's faces are read first. A face added before them loses to a system copy of
    // the same family and style (fonts-jetbrains-mono, say), and the shipped file must win.
    QFontDatabase::families();
    bool ok = true;
    const char *files[] = {
        "SpaceGrotesk_400Regular.ttf", "SpaceGrotesk_500Medium.ttf", "SpaceGrotesk_600SemiBold.ttf",
        "SpaceGrotesk_700Bold.ttf",    "JetBrainsMono-Regular.ttf",  "JetBrainsMono-Medium.ttf",
        "JetBrainsMono-SemiBold.ttf",  "JetBrainsMono-Bold.ttf",     "JetBrainsMono-ExtraBold.ttf",
        "TwemojiCountryFlags.ttf",
    };
    for (const char *file : files) {
        // The files are stored uncompressed, so the database and every face made from it share
        // the resource's bytes: added by path, each file would be copied once here and again
        // for each face.
        const QResource resource(QStringLiteral(":/ostrel/fonts/") + QString::fromLatin1(file));
        const QByteArray bytes = resource.uncompressedData();
        if (bytes.isEmpty() || QFontDatabase::addApplicationFontFromData(bytes) < 0) {
            qWarning("[ui] font %s could not be loaded", file);
            ok = false;
        }
    }
    // The system's fallback faces of the two text faces, which fontconfig sorts slowly: found
    // here once, the database keeps them for every face made on the GUI thread.
    for (const char *name : {OstrelFonts::kSans, OstrelFonts::kMono})
        QFontMetricsF(makeFont(familyFor(name), 12, 0, 400)).height();
    return ok;
}

// Reading and scanning the files takes a good part of start-up: it runs in a thread of its
// own from the first call, while the caller goes on.
std::shared_future<bool> &fontFilesAdded()
{
    static std::shared_future<bool> added = std::async(std::launch::async, addFontFiles).share();
    return added;
}

bool loadFonts()
{
    static const bool loaded = [] {
        const bool ok = fontFilesAdded().get();
        for (const Face &face : kFaces) {
            if (qstrcmp(face.name, face.family) != 0)
                QFont::insertSubstitution(QString::fromLatin1(face.name), QString::fromLatin1(face.family));
        }
        // Flags inside sans and mono texts come from the flag font where the platform can
        // draw its colour glyphs.
        for (const char *text : {OstrelFonts::kSans, OstrelFonts::kMono})
            QFont::insertSubstitution(familyFor(text), familyFor(OstrelFonts::kFlags));
        // A text that names no face is set in the sans face too, not in the platform's default
        // face, which the interface never shows.
        QFont standard = QGuiApplication::font();
        standard.setFamily(familyFor(OstrelFonts::kSans));
        QGuiApplication::setFont(standard);
        return ok;
    }();
    return loaded;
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
    // The mono face sets labels and figures, where its coding ligatures have no place: without
    // the shaper its Latin text lays out in a fraction of the time. Scripts that need shaping are
    // still shaped, and the sans face keeps its kerning.
    static const QString mono = familyFor(OstrelFonts::kMono);
    if (family == mono)
        font.setStyleStrategy(QFont::PreferNoShaping);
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

void startRegisteringOstrelFonts() { fontFilesAdded(); }
bool ostrelFontFilesAdded(std::chrono::microseconds wait)
{
    return fontFilesAdded().wait_for(wait) == std::future_status::ready;
}
bool registerOstrelFonts() { return loadFonts(); }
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
